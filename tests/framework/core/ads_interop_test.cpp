/*
 * Checks how AdsInterop keeps the set of enabled advert formats in step with the preferences, and
 * when its events fire. The set starts from the stored value, InitAndGetAd narrows it to the
 * supported formats, and the setter masks, stores and announces a new set. Getter and setter share
 * one name and differ by the argument. The state is held at class level, so the tests that loop
 * over cases call Reset before each row.
 */
#include "quarn_fixture.h"

namespace Quarn {
namespace {

using testing::QuarnTest;
using A = AdTypeFlags;

// A stored number acts as a switch: 0 gives None, any other tested value gives whatever is
// supported. With 5 stored, the first use yields Everything, and InitAndGetAd with Small and
// Interstitial cuts it to those two. The old key is consulted when the new one is absent, and
// there 1 means off.
TEST_F(QuarnTest, EnabledAdsAtStartFromThePreferences) {
  struct Case {
    const char* name;
    std::optional<int> types;
    std::optional<int> deprecated;
    A firstUse;  // the class's own start: every format supported
    A supported;
    A expected;
  };
  const Case cases[] = {
      {"no preferences", {}, {}, A::Everything, A::Everything, A::Everything},
      {"stored 0", 0, {}, A::None, A::Everything, A::None},
      {"stored 5 is a switch, not a set", 5, {}, A::Everything, A::Everything, A::Everything},
      {"stored 5 with fewer supported",
       5,
       {},
       A::Everything,
       A::Small | A::Interstitial,
       A::Small | A::Interstitial},
      {"only the old key = 1", {}, 1, A::None, A::Everything, A::None},
      {"the new key wins over the old", 1, 1, A::Everything, A::Everything, A::Everything},
  };
  for (const Case& c : cases) {
    // Returns the class to its state before first use, so the next enabledAds() reads the
    // preferences written for this row.
    AdsInterop::Reset();
    Host::prefs().deleteAll();
    if (c.types) Host::prefs().setInt("typesadsavailable", *c.types);
    if (c.deprecated) Host::prefs().setInt("AdmobDisabled", *c.deprecated);
    EXPECT_EQ(AdsInterop::enabledAds(), c.firstUse) << c.name;
    EXPECT_EQ(AdsInterop::InitAndGetAd(c.supported, A::None), c.expected) << c.name;
    EXPECT_EQ(AdsInterop::supportedAds(), c.supported) << c.name;
  }
}

TEST_F(QuarnTest, WritingTheEnabledSetStoresMasksAndAnnounces) {
  // Starting from the old key gives an empty set and lets the test see that the first write
  // removes that key.
  Host::prefs().setInt("AdmobDisabled", 1);
  ASSERT_EQ(AdsInterop::enabledAds(), A::None);
  std::vector<A> announced;
  AdsInterop::OnEnabledAdsChanged() += [&](A a) { announced.push_back(a); };
  // Nothing is enabled yet, so this sets the supported formats without raising the event; the
  // listener above would have recorded it.
  AdsInterop::InitAndGetAd(A::Small | A::Rewarded, A::None);

  AdsInterop::enabledAds(A::Everything);  // masked to the supported formats
  EXPECT_EQ(AdsInterop::enabledAds(), A::Small | A::Rewarded);
  EXPECT_EQ(Host::prefs().getInt("typesadsavailable", -1), int(A::Small | A::Rewarded));
  EXPECT_FALSE(Host::prefs().hasKey("AdmobDisabled"));
  // Native is not supported and is masked away, leaving the set already in force, so there is no
  // second event and no second save.
  AdsInterop::enabledAds(A::Small | A::Rewarded | A::Native);  // same after masking
  EXPECT_EQ(announced, (std::vector<A>{A::Small | A::Rewarded}));
  EXPECT_EQ(NextFrameCall::QueuedCount(), 1u);  // one save requested

  // Later starts write through the setter when something is enabled.
  AdsInterop::enabledAds(A::Small);
  // Written past the setter, so no event is raised here. InitAndGetAd then reads the 0, turns the
  // enabled Small off and announces None.
  Host::prefs().setInt("typesadsavailable", 0);
  EXPECT_EQ(AdsInterop::InitAndGetAd(A::Everything, A::None), A::None);
  EXPECT_EQ(announced.back(), A::None);
}

// The mute flag announces changes alone: writing true, true, false gives true, false. The
// fullscreen flag announces each write, repeated or not.
TEST_F(QuarnTest, MuteAndFullscreenFlagsAndTheirEvents) {
  std::vector<bool> mutes, visibility;
  AdsInterop::OnMuteSoundsChanged() += [&](bool m) { mutes.push_back(m); };
  AdsInterop::OnFullscreenAdVisibilityChanged() += [&](bool v) { visibility.push_back(v); };
  AdsInterop::muteSounds(true);
  AdsInterop::muteSounds(true);
  AdsInterop::muteSounds(false);
  AdsInterop::isFullscreenAdVisible(true);
  AdsInterop::isFullscreenAdVisible(true);
  AdsInterop::isFullscreenAdVisible(false);
  EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
  EXPECT_EQ(visibility, (std::vector<bool>{true, true, false}));  // every write
  EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
}

TEST_F(QuarnTest, AdditionalAdsOnlyOnPhonesWithFormatsEnabled) {
  struct Case {
    RuntimePlatform platform;
    A enabled;
    bool allowed;
  };
  for (const Case& c : {Case{RuntimePlatform::Android, A::Everything, true},
                        Case{RuntimePlatform::IPhonePlayer, A::Small, true},
                        Case{RuntimePlatform::DesktopPlayer, A::Everything, false},
                        Case{RuntimePlatform::Android, A::None, false}}) {
    AdsInterop::Reset();
    engine::Application::setPlatform(c.platform);
    // InitAndGetAd is not called here, so every format still counts as supported and the mask
    // removes nothing.
    AdsInterop::enabledAds(c.enabled);
    EXPECT_EQ(AdsInterop::AllowAdditionalAd(), c.allowed) << ToString(c.platform);
  }
  EXPECT_EQ(FlagNames(A::Small | A::Rewarded), "Small, Rewarded");
  // An empty set of required flags is contained in any value.
  EXPECT_TRUE(HasAll(A::Small, A::None));
}

}  // namespace
}  // namespace Quarn
