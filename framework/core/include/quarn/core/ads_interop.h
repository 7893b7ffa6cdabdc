#pragma once
// The advert state the rest of the framework reads without depending on the ads module: the
// enabled and supported formats, the ad-sound mute flag and the full-screen advert flag, each
// with a change event.

#include <cstdint>
#include <string>

#include "quarn/core/enum_names.h"
#include "quarn/core/safe_event.h"

namespace Quarn {

enum class AdTypeFlags : int32_t {
  None = 0,
  Small = 1,  // banner
  Interstitial = 2,
  Rewarded = 4,
  Native = 8,
  MediumRectangle = 16,
  Everything = 31,
};

constexpr AdTypeFlags operator|(AdTypeFlags a, AdTypeFlags b) {
  return AdTypeFlags(int32_t(a) | int32_t(b));
}
constexpr AdTypeFlags operator&(AdTypeFlags a, AdTypeFlags b) {
  return AdTypeFlags(int32_t(a) & int32_t(b));
}
constexpr AdTypeFlags operator~(AdTypeFlags a) {
  return AdTypeFlags(~int32_t(a) & 31);
}
// Every format of `wanted` is in `set` (so None is always contained).
constexpr bool HasAll(AdTypeFlags set, AdTypeFlags wanted) {
  return (set & wanted) == wanted;
}

template <>
struct EnumNames<AdTypeFlags> {
  using A = AdTypeFlags;
  static constexpr std::array<std::pair<AdTypeFlags, std::string_view>, 7> entries{{
      {A::None, "None"},
      {A::Small, "Small"},
      {A::Interstitial, "Interstitial"},
      {A::Rewarded, "Rewarded"},
      {A::Native, "Native"},
      {A::MediumRectangle, "MediumRectangle"},
      {A::Everything, "Everything"},
  }};
};

// "Small, Rewarded"; "None" and "Everything" for those two sets.
std::string FlagNames(AdTypeFlags flags);

class AdsInterop {
 public:
  static constexpr const char* deprecatedAdStateInPrefs = "AdmobDisabled";
  static constexpr const char* enabledAdTypesInPrefs = "typesadsavailable";

  // Decides the enabled set at start from the preferences; `minimumAds` is not used.
  static AdTypeFlags InitAndGetAd(AdTypeFlags supportedAds, AdTypeFlags minimumAds);

  static AdTypeFlags enabledAds();
  // Masked with the supported set; when it changes: stored, the old key deleted, a save
  // requested for the next frame, and OnEnabledAdsChanged raised.
  static void enabledAds(AdTypeFlags value);
  static AdTypeFlags supportedAds();
  static constexpr AdTypeFlags minimumAds() { return AdTypeFlags::None; }
  static bool muteSounds();
  static void muteSounds(bool value);  // raises OnMuteSoundsChanged when it changes
  static bool isFullscreenAdVisible();
  static void isFullscreenAdVisible(bool value);  // raises on every write
  // Formats are enabled and the application runs on a phone (or in the editor).
  static bool AllowAdditionalAd();

  static SafeEvent<AdTypeFlags>& OnEnabledAdsChanged();
  static SafeEvent<bool>& OnMuteSoundsChanged();
  static SafeEvent<bool>& OnFullscreenAdVisibilityChanged();

  // Back to the state before first use (tests).
  static void Reset();
};

}  // namespace Quarn
