/*
 * Drives the ads manager through a local ad network on an emulated Android phone and checks what
 * it announces, on which frame, and whether the full-screen flag is up. Settings, stored
 * preferences and remote values have to be in place before the manager is created; after that ads
 * are shown and closed while step() advances the frames on which the outcomes arrive. Watch()
 * notes each announcement as frame and name, and EventsSince() counts the frames from a chosen
 * call, so "+1:interClosed" means one frame later. Ad state is static, so table cases run
 * TearDown() and SetUp() between rows.
 */
#include <algorithm>

#include "ads_fixture.h"
#include "engine/platform/screen.h"

namespace Quarn {
namespace {

using Mediation::AdFormat;
using Mediation::LocalAdNetwork;
using Mediation::LocalAdNetworkSettings;
using AdsManagerTest = testing::AdsTest;
using A = AdTypeFlags;
using Strings = std::vector<std::string>;
using engine::LogLevel;

// ---- showing ----------------------------------------------------------------------------------

TEST_F(AdsManagerTest, ShowInternalOutcomes) {
  // One row is one call of ShowInternal(): the fields down to enabled set the state up, the rest
  // are what must follow. taken and handed can differ: a request may be taken without the network
  // getting an ad to show, as when the reward is paid with rewarded ads disabled.
  struct Case {
    const char* name;
    AdFormat format;
    bool create;          // the manager exists
    bool ready;           // the format is loaded
    bool alreadyVisible;  // a full-screen ad is on screen
    A enabled;
    bool taken;
    bool handed;  // given to the network
    bool flagAfter;
    Strings events;  // frames counted from the call
    LogLevel level;
    const char* message;
  };
  // Clearing the flag is announced even when it was already down, which is why the disabled
  // rewarded row ends in flag=0 with no flag=1 before it.
  const Case cases[] = {
      {"a banner is never shown this way",
       AdFormat::Banner,
       true,
       true,
       false,
       A::Everything,
       false,
       false,
       false,
       {},
       LogLevel::Info,
       nullptr},
      {"already visible: taken, nothing follows",
       AdFormat::Interstitial,
       true,
       true,
       true,
       A::Everything,
       true,
       false,
       true,
       {},
       LogLevel::Error,
       "Show Interstitial failed: Fullscreen Ad already visible"},
      {"rewarded disabled: the reward without an ad",
       AdFormat::Rewarded,
       true,
       true,
       false,
       A::Small | A::Interstitial,
       true,
       false,
       false,
       {"+1:rewComplete", "+1:rewClosed", "+1:flag=0"},
       LogLevel::Info,
       "Callback Rewarded Ad Closed"},
      {"no manager",
       AdFormat::Interstitial,
       false,
       false,
       false,
       A::Everything,
       false,
       false,
       false,
       {},
       LogLevel::Error,
       "Show Interstitial failed: Ads Manager bridge not created"},
      {"ready",
       AdFormat::Rewarded,
       true,
       true,
       false,
       A::Everything,
       true,
       true,
       true,
       {"+0:flag=1", "+0:rewShown"},
       LogLevel::Info,
       "Call Show Rewarded"},
      {"not ready",
       AdFormat::Interstitial,
       true,
       false,
       false,
       A::Everything,
       false,
       false,
       false,
       {},
       LogLevel::Info,
       "Show Interstitial failed. Ad not ready."},
  };
  QuarnDebugExtensions::SetEnabled(QuarnDebug::ADS, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest has already run SetUp() once, so each row undoes the one before it; gtest's own
    // TearDown() matches the last SetUp().
    TearDown();
    SetUp();
    QuarnDebugExtensions::SetEnabled(QuarnDebug::ADS, true);
    // The fill has to be chosen before CreateReady(), since Create() hands the settings to the
    // network it makes.
    settings.of(AdFormat::Interstitial).fill = c.ready;
    settings.of(AdFormat::Rewarded).fill = c.ready;
    if (c.create) CreateReady();
    AdsInterop::enabledAds(c.enabled);
    if (c.alreadyVisible) AdsInterop::isFullscreenAdVisible(true);
    // Drops the flag=1 that raising the flag by hand above has just recorded.
    events.clear();
    engine::LogCapture log;
    const uint64_t at = Frame();
    // current() is empty in the row without a manager, and ShowInternal() has to cope with it.
    // Everything marked +0 is raised inside this call, the rest in the three steps after it.
    EXPECT_EQ(AdsManager::ShowInternal(c.format, AdsManager::current()), c.taken);
    step(3);
    EXPECT_EQ(EventsSince(at), c.events);
    if (c.message) {
      EXPECT_TRUE(log.contains(c.level, c.message));
    }
    if (network) {
      EXPECT_EQ(network->acceptedShows(), c.handed ? 1 : 0);
    }
    EXPECT_EQ(AdsInterop::isFullscreenAdVisible(), c.flagAfter);
  }
}

TEST_F(AdsManagerTest, RefusedShowsStillEndOnTheNextFrame) {
  // Before the manager exists: the interstitial's close, and the rewarded close handling
  // (which clears the flag and restarts the interval), each one frame later.
  uint64_t at = Frame();
  AdsManager::ShowInterstitial();
  EXPECT_TRUE(EventsSince(at).empty());  // not inside the call
  step();
  EXPECT_EQ(EventsSince(at), (Strings{"+1:interClosed"}));

  // The interstitial's close was recorded on the frame from which the next count starts and would
  // show up there as +0:interClosed.
  events.clear();
  at = Frame();
  EXPECT_FALSE(AdsManager::ShowRewardedVideoAd());
  EXPECT_TRUE(EventsSince(at).empty());
  step();
  EXPECT_EQ(EventsSince(at), (Strings{"+1:rewClosed", "+1:flag=0"}));
}

TEST_F(AdsManagerTest, CallbackOrderAndTheFullscreenFlag) {
  CreateReady();
  Mediation::GlobalSettings& global = Mediation::Service::settings();
  auto& net = *network;

  // A normal close: closed raised while the flag is still set, cleared after.
  uint64_t at = Frame();
  AdsManager::ShowInterstitial();
  step();
  // Close() presses the button; the manager announces the end on the following frame, which makes
  // it +2 from the show.
  ASSERT_TRUE(net.Close());
  step();
  EXPECT_EQ(EventsSince(at),
            (Strings{"+0:flag=1", "+0:interShown", "+2:interClosed(flag)", "+2:flag=0"}));

  // A failed show: the flag is cleared before closed is raised.
  step(2);
  // Shown is announced on handing the ad over, so it comes at +0 even though the failure is
  // handled a frame later; the close still has to follow it.
  net.FailNextShow(AdFormat::Interstitial, "NoFill");
  events.clear();
  at = Frame();
  AdsManager::ShowInterstitial();
  step();
  EXPECT_EQ(EventsSince(at),
            (Strings{"+0:flag=1", "+0:interShown", "+1:flag=0", "+1:interClosed"}));

  // A rewarded close restarts the interstitial interval.
  global.interstitialInterval = 1;
  stepSeconds(1.5);
  // Without this the last check on the interval would also hold for one that had never run out.
  // The 1.5 s waited exceed the 1 s interval, while after the rewarded close only a frame goes by.
  ASSERT_TRUE(global.IsInterstitialIntervalPassed());
  ASSERT_TRUE(AdsManager::ShowRewardedVideoAd());
  step();
  net.Close();
  step();
  EXPECT_FALSE(global.IsInterstitialIntervalPassed());
  EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
}

TEST_F(AdsManagerTest, AShowThatThrowsIsRefusedLoggedAndClosed) {
  struct Case {
    AdFormat format;
    Strings events;
  };
  // The flag goes up and down inside the call. The rewarded close handling clears it once more a
  // frame later, hence the second flag=0 in that row.
  const Case cases[] = {
      {AdFormat::Interstitial, {"+0:flag=1", "+0:interShown", "+0:flag=0", "+1:interClosed"}},
      {AdFormat::Rewarded, {"+0:flag=1", "+0:rewShown", "+0:flag=0", "+1:rewClosed", "+1:flag=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.format));
    TearDown();
    SetUp();
    CreateReady();
    network->ThrowOnNextShow();
    events.clear();
    engine::LogCapture log;
    const uint64_t at = Frame();
    if (c.format == AdFormat::Interstitial)
      AdsManager::ShowInterstitial();
    else
      EXPECT_FALSE(AdsManager::ShowRewardedVideoAd());
    step(2);
    EXPECT_EQ(EventsSince(at), c.events);
    EXPECT_TRUE(log.contains(LogLevel::Exception, "show refused by the test driver"));
    // Nothing is left waiting for an ad that never came: the next one shows.
    ASSERT_TRUE(AdsManager::ShowInternal(c.format, AdsManager::current()));
    EXPECT_EQ(network->visibleAd(), c.format);
  }
}

// The rewarded close handling runs a frame after the call, and by then another ad may be up. It
// clears the flag only if none is; otherwise the game would take the screen as free while the
// interstitial covers it.
TEST_F(AdsManagerTest, ARewardedCloseWithoutAnAdLeavesTheFlagToTheInterstitialOnScreen) {
  struct Case {
    const char* name;
    bool rewardedFills;
    A enabled;
    Strings events;
  };
  const Case cases[] = {
      {"refused: not ready",
       false,
       A::Everything,
       {"+0:flag=1", "+0:interShown", "+1:rewClosed(flag)"}},
      {"rewarded disabled: paid without an ad",
       true,
       A::Small | A::Interstitial,
       {"+0:flag=1", "+0:interShown", "+1:rewComplete", "+1:rewClosed(flag)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    settings.of(AdFormat::Rewarded).fill = c.rewardedFills;
    CreateReady();
    AdsInterop::enabledAds(c.enabled);
    events.clear();
    const uint64_t at = Frame();
    AdsManager::ShowRewardedVideoAd();
    AdsManager::ShowInterstitial();  // in the same frame, before the rewarded handling
    ASSERT_EQ(network->visibleAd(), AdFormat::Interstitial);
    step(2);
    EXPECT_EQ(EventsSince(at), c.events);
    EXPECT_TRUE(AdsInterop::isFullscreenAdVisible());
    ASSERT_TRUE(network->Close());
    step();
    EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
  }
}

// The second show starts inside the first ad's close event. The first close handling must then
// leave the flag alone, so no flag=0 appears between the two ads.
TEST_F(AdsManagerTest, ARequestFromACloseEventIsAnswered) {
  struct Case {
    AdFormat first, next;
    Strings events;  // frames counted from the close button of the first ad
  };
  // The flag stays up from the first ad to the second and goes down after the second's close.
  const Case cases[] = {
      {AdFormat::Rewarded,
       AdFormat::Rewarded,
       {"+1:rewComplete", "+1:rewClosed(flag)", "+1:flag=1", "+1:rewShown", "+2:rewComplete",
        "+2:rewClosed(flag)", "+2:flag=0"}},
      {AdFormat::Interstitial,
       AdFormat::Interstitial,
       {"+1:interClosed(flag)", "+1:flag=1", "+1:interShown", "+2:interClosed(flag)", "+2:flag=0"}},
      {AdFormat::Interstitial,
       AdFormat::Rewarded,
       {"+1:interClosed(flag)", "+1:flag=1", "+1:rewShown", "+2:rewComplete", "+2:rewClosed(flag)",
        "+2:flag=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.first) + " then " + EnumName(c.next));
    TearDown();
    SetUp();
    CreateReady();
    bool asked = false, taken = false;
    // Watch() subscribed earlier, in SetUp(), so the first close is recorded before the show it
    // triggers. The asked guard matters because this handler stays subscribed: where both ads are
    // of one format, the second close would otherwise request a third.
    auto again = [&] {
      if (asked) return;
      asked = true;
      network->SetReady(c.next, true);
      if (c.next == AdFormat::Rewarded)
        taken = AdsManager::ShowRewardedVideoAd();
      else
        AdsManager::ShowInterstitial(), taken = true;
    };
    (c.first == AdFormat::Rewarded ? AdsManager::OnRewardedClosed()
                                   : AdsManager::OnInterstitialClosed()) += again;
    ASSERT_TRUE(AdsManager::ShowInternal(c.first, AdsManager::current()));
    step();
    // Leaves out the first show, so the counts start at its close button and +1 holds both its end
    // and the second show.
    events.clear();
    const uint64_t at = Frame();
    ASSERT_TRUE(network->Close());
    step();
    EXPECT_TRUE(taken);
    EXPECT_EQ(network->visibleAd(), c.next);
    EXPECT_EQ(network->acceptedShows(), 2);
    ASSERT_TRUE(network->Close());
    step();
    EXPECT_EQ(EventsSince(at), c.events);
    EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
  }
}

// A show entitles to one reward. Reports repeated before or after the close add nothing until the
// next show, so two ads give 2 however many reports come in.
TEST_F(AdsManagerTest, OneRewardPerShownAdHoweverOftenTheNetworkReportsIt) {
  CreateReady();
  int rewards = 0;
  AdsManager::OnRewardedComplete() += [&] { ++rewards; };
  Mediation::MediationManager& m = *AdsManager::current();
  ASSERT_TRUE(AdsManager::ShowRewardedVideoAd());
  step();
  ASSERT_TRUE(network->CompleteReward());
  step();
  m.OnRewardedAdCompleted.Invoke();  // reported once more
  network->Close();
  step();
  m.OnRewardedAdCompleted.Invoke();  // and after the close
  EXPECT_EQ(rewards, 1);

  step(2);
  ASSERT_TRUE(AdsManager::ShowRewardedVideoAd());
  step();
  network->Close();  // earns on the close
  step();
  m.OnRewardedAdCompleted.Invoke();
  EXPECT_EQ(rewards, 2);
}

// ---- pacing -----------------------------------------------------------------------------------

TEST_F(AdsManagerTest, InterstitialsWaitForTheGameTheFirstSessionAndTheInterval) {
  settings.interstitial_interval = 2;
  settings.first_session_delay = 5;
  bool tutorial = true;
  // The hold is asked anew at each request, so changing tutorial later takes effect without
  // setting it again.
  AdsManager::SetInterstitialHold([&] { return tutorial; });
  CreateReady();
  ASSERT_TRUE(AdsManager::IsFirstSession());
  QuarnDebugExtensions::SetEnabled(QuarnDebug::ADS, true);
  engine::LogCapture log;
  // Refused like any refusal: the close follows and the transition would not wait.
  auto refused = [&](const char* why) {
    events.clear();
    const uint64_t at = Frame();
    AdsManager::ShowInterstitial();
    step();
    EXPECT_EQ(EventsSince(at), (Strings{"+1:interClosed"})) << why;
    EXPECT_TRUE(log.contains(LogLevel::Info, std::string("Show Interstitial failed: ") + why));
  };
  // The first-session delay has not passed either, so this text also shows that the game's hold is
  // checked first.
  refused("held back by the game");
  tutorial = false;
  stepSeconds(3);
  refused("first session, 3 s of 5 s before the first interstitial");
  // 3 s and 2.5 s make 5.5 s, past the 5 s delay and past the 2 s interval that has run since the
  // manager was made.
  stepSeconds(2.5);
  AdsManager::ShowInterstitial();
  EXPECT_EQ(network->visibleAd(), AdFormat::Interstitial);
  step();
  ASSERT_TRUE(network->Close());
  step();
  refused("less than 2 s since the last interstitial");
  stepSeconds(2.1);
  AdsManager::ShowInterstitial();
  EXPECT_EQ(network->acceptedShows(), 2);

  // The next run of the installation waits only for the interval, which starts with the
  // manager.
  TearDown();
  SetUp();
  // Has to be stored before creation: the manager takes a session on record as a sign that this is
  // not the first and raises the count from 1 to 2.
  Host::prefs().setInt(AdsManager::kSessionsPref, 1);
  settings.interstitial_interval = 2;
  settings.first_session_delay = 5;
  CreateReady();
  EXPECT_FALSE(AdsManager::IsFirstSession());
  EXPECT_EQ(Host::prefs().getInt(AdsManager::kSessionsPref), 2);
  // 2.1 s are past the interval of 2 s but well short of the 5 s delay, so the ad can show only if
  // that delay is not applied.
  stepSeconds(2.1);
  AdsManager::ShowInterstitial();
  EXPECT_EQ(network->acceptedShows(), 1);
}

// A remote text replaces the network's value only when it is a whole number of seconds in an
// accepted range. The rows with -5, 1.5, 90000 and ten keep 60 and 180 and log a warning; a value
// that is not configured also leaves the network's own in place, but without a warning.
TEST_F(AdsManagerTest, RemotePacingReplacesTheNetworksOwnWhenItIsWholeSeconds) {
  struct Case {
    const char* interval;  // remote texts; nullptr: not configured
    const char* delay;
    int32_t wantInterval, wantDelay;
    bool warned;
  };
  const Case cases[] = {
      {"0", "0", 0, 0, false},
      {nullptr, "30", 60, 30, false},
      {"-5", "1.5", 60, 180, true},
      {"90000", "ten", 60, 180, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.interval ? c.interval : "-") << " / " << (c.delay ? c.delay : "-"));
    TearDown();
    SetUp();
    std::map<std::string, std::string> values;
    if (c.interval) values[AdsManager::kIntervalConfigKey] = c.interval;
    if (c.delay) values[AdsManager::kFirstSessionDelayConfigKey] = c.delay;
    UseRemoteValues(values);
    settings.interstitial_interval = 60;
    settings.first_session_delay = 180;
    engine::LogCapture log;
    // No step follows: the pacing is settled during creation itself.
    Create();
    const Mediation::GlobalSettings& global = Mediation::Service::settings();
    EXPECT_EQ(global.interstitialInterval, c.wantInterval);
    EXPECT_EQ(global.firstSessionInterstitialDelay, c.wantDelay);
    EXPECT_EQ(log.contains(LogLevel::Warning, "Remote value QuarnAds"), c.warned);
  }
  // Both at 0: the first interstitial of a first session shows at once.
  TearDown();
  SetUp();
  UseRemoteValues(
      {{AdsManager::kIntervalConfigKey, "0"}, {AdsManager::kFirstSessionDelayConfigKey, "0"}});
  settings.interstitial_interval = 60;
  settings.first_session_delay = 180;
  CreateReady();
  AdsManager::ShowInterstitial();
  EXPECT_EQ(network->visibleAd(), AdFormat::Interstitial);
}

// ---- creation ---------------------------------------------------------------------------------

// A desktop has no ad network: that is said once as information, and the adverts that the
// game asks for later are refused without an error each.
TEST_F(AdsManagerTest, CreationOnADesktopIsRefusedAsNotSupportedQuietly) {
  engine::Application::setPlatform(engine::RuntimePlatform::DesktopPlayer);
  engine::LogCapture log;
  Create();
  EXPECT_FALSE(AdsManager::current());
  EXPECT_FALSE(AdsManager::bannerView());
  EXPECT_TRUE(log.contains(LogLevel::Info, "platform not supported"));
  EXPECT_EQ(AdsManager::GetBannerSizeInPX(), engine::Vec2(0, 0));
  AdsManager::ShowInterstitial();
  step();
  // The log was opened before creation, so this covers both the creation and the show. On the
  // phone a show without a manager does log an error, as the table in ShowInternalOutcomes has it.
  EXPECT_EQ(log.count(LogLevel::Error), 0u) << "an expected state, not an error";
  EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

TEST_F(AdsManagerTest, PromoManagerOnlyWithNothingEnabledAndTwoManagers) {
  struct Case {
    int managers;
    std::optional<int> stored;  // "typesadsavailable"
    bool promo;
  };
  // Empty and 0 are different: nothing stored means the default formats, while a stored 0 means
  // none are enabled. The promo manager needs that 0 and a second manager from the network.
  for (const Case c : {Case{2, 0, true}, Case{2, {}, false}, Case{1, 0, false}}) {
    SCOPED_TRACE(::testing::Message() << c.managers << " managers, stored "
                                      << (c.stored ? std::to_string(*c.stored) : "nothing"));
    TearDown();
    SetUp();
    if (c.stored) Host::prefs().setInt("typesadsavailable", *c.stored);
    settings.manager_count = c.managers;
    CreateReady();
    EXPECT_EQ(bool(AdsManager::promo()), c.promo);
    if (!c.promo) continue;
    // Manager 1 is the promo one; it is limited to interstitials and gets none of the main
    // manager's extras.
    EXPECT_EQ(network->optionsOf(1)->enabledFormats, A::Interstitial);
    EXPECT_TRUE(network->optionsOf(1)->extras.empty());
    // Its ends reach the same handlers as the main manager's.
    AdsManager::ShowInternal(AdFormat::Interstitial, AdsManager::promo());
    step();
    network->Close();
    step();
    EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
  }
}

TEST_F(AdsManagerTest, LastPageAdOnlyWhenEnabledOutsideTestMode) {
  struct Case {
    bool testMode;
    std::optional<int> stored;
    bool called;
  };
  for (const Case c : {Case{false, {}, true}, Case{true, {}, false}, Case{false, 0, false}}) {
    TearDown();
    SetUp();
    int calls = 0;
    AdsManager::SetLastPageAdInit([&] { ++calls; });
    if (c.stored) Host::prefs().setInt("typesadsavailable", *c.stored);
    settings.test_mode = c.testMode;
    Create();
    EXPECT_EQ(calls, c.called ? 1 : 0) << "test mode " << c.testMode;
  }
}

TEST_F(AdsManagerTest, MuteReachesTheNetworkOnlyOnLaterChanges) {
  AdsInterop::muteSounds(true);  // before creation: not pushed
  Create();
  Mediation::GlobalSettings& global = Mediation::Service::settings();
  EXPECT_FALSE(global.mutedAdSounds);
  QuarnDebugExtensions::SetEnabled(QuarnDebug::ADS, true);
  engine::LogCapture log;
  // The value is already true, so no change is raised and the network stays unmuted. It takes a
  // real change, to false and back to true, to reach it.
  AdsInterop::muteSounds(true);  // no change
  EXPECT_FALSE(global.mutedAdSounds);
  AdsInterop::muteSounds(false);
  AdsInterop::muteSounds(true);
  EXPECT_TRUE(global.mutedAdSounds);
  const Strings lines = log.messages(LogLevel::Info);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const auto& l) {
                            return l.find("Call Mute Sounds Changed") != std::string::npos;
                          }),
            2);
  EXPECT_TRUE(log.contains(LogLevel::Info, "Call Mute Sounds Changed to True"));
}

TEST_F(AdsManagerTest, AFailureAfterTheManagerWasMadeLeavesNothingHalfMade) {
  network = std::make_shared<LocalAdNetwork>(settings);
  Mediation::Service::Install(network);
  // The network is installed by hand here instead of through Create(), to arm the exception
  // between installing it and creating the manager. The banner view is made after the manager, so
  // the manager already exists when this throws and has to be undone.
  network->ThrowOnNextBannerView();
  engine::LogCapture log;
  AdsManager::CreateManager();
  EXPECT_TRUE(log.contains(LogLevel::Exception, "Initialization"));
  EXPECT_FALSE(AdsManager::current());
  EXPECT_FALSE(AdsManager::bannerView());
  // No handler is left on the interop events, and a show is refused with its close.
  uint64_t at = Frame();
  AdsInterop::enabledAds(A::Small);
  AdsManager::ShowInterstitial();
  step(3);
  EXPECT_EQ(EventsSince(at), (Strings{"+1:interClosed"}));
  EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
}

TEST_F(AdsManagerTest, CreationExtrasAndTheEnabledSet) {
  struct Case {
    Mediation::ConsentStatus consent;
    std::optional<int> stored;
    const char* tracking;
    A enabled;
  };
  const A defaults = A::Small | A::Interstitial | A::Rewarded;
  // Only an accepted consent turns advertiser tracking on; undefined counts like denied. A stored
  // 0 switches all the formats off.
  const Case cases[] = {
      {Mediation::ConsentStatus::Accepted, {}, "1", defaults},
      {Mediation::ConsentStatus::Undefined, {}, "0", defaults},
      {Mediation::ConsentStatus::Denied, {}, "0", defaults},
      // The stored set is a switch: 2 (interstitials only) still enables every default format.
      {Mediation::ConsentStatus::Accepted, 2, "1", defaults},
      {Mediation::ConsentStatus::Accepted, 0, "1", A::None},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    settings.consent = c.consent;
    if (c.stored) Host::prefs().setInt("typesadsavailable", *c.stored);
    Create();
    const Mediation::ManagerOptions* o = network->optionsOf(0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->extras.at(AdsManager::kDataProcessingExtra), "LDU");
    EXPECT_EQ(o->extras.at(AdsManager::kAdvertiserTrackingExtra), c.tracking)
        << EnumName(c.consent);
    EXPECT_EQ(o->enabledFormats, c.enabled);
    EXPECT_EQ(o->bannerSize, Mediation::AdSize::None);  // the network makes no banner itself
  }
}

TEST_F(AdsManagerTest, AwakeManagerCreatesFiveScaledSecondsLater) {
  settings.debug_mode = true;
  network = std::make_shared<LocalAdNetwork>(settings);
  Mediation::Service::Install(network);
  AdsManager::AwakeManager();
  EXPECT_TRUE(QuarnDebugExtensions::IsEnabled(QuarnDebug::ADS));
  // 4.9 s fall short of the five seconds, and a further 0.2 s makes 5.1. The debug switch above is
  // on already, before there is a manager.
  stepSeconds(4.9);
  EXPECT_FALSE(AdsManager::current());
  stepSeconds(0.2);
  EXPECT_TRUE(AdsManager::current());
}

// ---- impressions and the banner ----------------------------------------------------------------

TEST_F(AdsManagerTest, ImpressionsStoreTheServingNetwork) {
  settings.of(AdFormat::Interstitial).network = "HouseAds";
  settings.of(AdFormat::Interstitial).creative_id = "shop-7";
  settings.of(AdFormat::Banner).network = "Strip";
  CreateReady();
  AdsManager::ShowInterstitial();
  step();
  network->BannerImpression();
  step();
  // The text joins the network with the creative in brackets; a format without an impression gives
  // an empty text.
  EXPECT_EQ(AdsManager::GetInfoLastActiveAd(AdFormat::Interstitial), "HouseAds(shop-7)");
  EXPECT_EQ(Host::prefs().getString("LastActiveNetworkBanner"), "Strip");
  EXPECT_EQ(AdsManager::GetInfoLastActiveAd(AdFormat::Rewarded), "");
}

TEST_F(AdsManagerTest, AnImpressionsNetworkAndMilestoneReachTheDiskWithIt) {
  // Depth 1 is the banner's impression at creation; the interstitial's is the second.
  UseRemoteValues({{"QuarnAdsDepthLevel", R"({"second": 2})"}});
  settings.of(AdFormat::Interstitial).network = "HouseAds";
  CreateReady();
  step(2);
  int sent = 0;
  // Subscribed only after the banner's impression, so sent counts what the interstitial causes:
  // the depth goes from 1 to 2, which reaches the milestone named second.
  AnalyticsManager::OnLogEvent += [&](const std::string&, const AnalyticsFields*) { ++sent; };
  AdsManager::ShowInterstitial();
  step();
  ASSERT_EQ(sent, 1);
  // What is on the disk now, as a run that ends here would find it next time.
  ASSERT_TRUE(Host::prefs().flush());
  // A separate Preferences object reads the file itself, so values held only in the memory of
  // Host::prefs() would not pass.
  const engine::Preferences disk(Host::prefs().path());
  EXPECT_EQ(disk.getString("LastActiveNetworkInterstitial"), "HouseAds");
  EXPECT_EQ(disk.getInt("quarnAdsAnalyticsecond"), 1);
}

TEST_F(AdsManagerTest, BannerSwitchPositionAndSize) {
  engine::Screen::setSize(1080, 1920);
  engine::Screen::setDpi(480);
  EXPECT_EQ(AdsManager::GetAdPos(), Mediation::AdPosition::BottomCenter);
  EXPECT_EQ(AdsManager::GetBannerSizeInPX(), engine::Vec2(0, 0));
  CreateReady();
  // 480 dpi is 3 times the Android base of 160, so a banner of 320 x 50 units measures 960 x 150
  // pixels.
  EXPECT_EQ(AdsManager::GetBannerSizeInPX(), engine::Vec2(960, 150));
  int shown = 0, hidden = 0;
  AdsManager::OnBannerShown() += [&] { ++shown; };
  AdsManager::OnBannerHidden() += [&] { ++hidden; };
  AdsManager::SetBannerActiveInternal(true);
  EXPECT_TRUE(AdsManager::bannerView()->isActive());
  AdsManager::SetBannerPosition(Mediation::AdPosition::TopLeft);
  EXPECT_EQ(AdsManager::GetAdPos(), Mediation::AdPosition::TopLeft);
  AdsManager::SetBannerActiveInternal(false);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(AdsManager::bannerView()->isActive());
}

}  // namespace
}  // namespace Quarn
