/*
 * Holds the ad switches of the whole program in one shared state object and tells subscribers when
 * they change. Accessors go through state(), which on first use fills the enabled set from the
 * preferences; a later InitAndGetAd call sets which formats are supported. The setters update the
 * field before they invoke the event, so a handler that reads the value back sees the new one. The
 * enabled set is also written to the preferences, while muting and ad visibility live in memory.
 */
#include "quarn/core/ads_interop.h"

#include "quarn/core/host.h"
#include "quarn/core/next_frame_call.h"

namespace Quarn {

std::string FlagNames(AdTypeFlags flags) {
  if (flags == AdTypeFlags::None) return "None";
  if (flags == AdTypeFlags::Everything) return "Everything";
  std::string out;
  for (const auto& [value, name] : EnumNames<AdTypeFlags>::entries) {
    if (value == AdTypeFlags::None || value == AdTypeFlags::Everything) continue;
    if (HasAll(flags, value)) out += (out.empty() ? "" : ", ") + std::string(name);
  }
  // Bits that Everything does not cover are appended as one decimal number, so an unexpected value
  // still shows up in the text.
  const int32_t unnamed = int32_t(flags) & ~int32_t(AdTypeFlags::Everything);
  if (unnamed) out += (out.empty() ? "" : ", ") + std::to_string(unnamed);
  return out;
}

namespace {
struct InteropState {
  SafeEvent<AdTypeFlags> enabledAdsChange;
  SafeEvent<bool> mutedSoundsChange;
  SafeEvent<bool> fullscreenAdVisibilityChanged;
  AdTypeFlags enabledAdsFlags = AdTypeFlags::None;
  bool muteSoundsField = false;
  bool fullscreenAdVisibleField = false;
  AdTypeFlags supportedAds = AdTypeFlags::None;
  bool initialised = false;
};

InteropState& raw() {
  static InteropState s;
  return s;
}

// The first use of the class decides the enabled set from the preferences.
InteropState& state() {
  InteropState& s = raw();
  if (!s.initialised) {
    // The flag goes up before the call so that a nested state() returns at once instead of
    // initialising again.
    s.initialised = true;
    AdsInterop::InitAndGetAd(AdTypeFlags::Everything, AdTypeFlags::None);
  }
  return s;
}
}  // namespace

AdTypeFlags AdsInterop::InitAndGetAd(AdTypeFlags supported, AdTypeFlags /*minimumAds*/) {
  // Uses raw() because state() would first run the default initialisation with Everything as the
  // supported set.
  InteropState& s = raw();
  s.initialised = true;
  s.supportedAds = supported;
  AdTypeFlags candidate = s.enabledAdsFlags != AdTypeFlags::None ? s.enabledAdsFlags : supported;
  engine::Preferences& prefs = Host::prefs();
  if (prefs.hasKey(enabledAdTypesInPrefs)) {
    // The stored value is a switch: 0 is "no ads", anything else "the supported formats".
    candidate = prefs.getInt(enabledAdTypesInPrefs, 0) == 0 ? AdTypeFlags::None : supported;
  } else if (prefs.getInt(deprecatedAdStateInPrefs, 0) != 0) {
    candidate = AdTypeFlags::None;
  }
  // A set already in use changes through the setter, which masks, saves and notifies. From None
  // the value is assigned directly, so a first initialisation writes no preference and raises no
  // event.
  if (s.enabledAdsFlags != AdTypeFlags::None)
    enabledAds(candidate);
  else
    s.enabledAdsFlags = candidate;
  return candidate;
}

AdTypeFlags AdsInterop::enabledAds() {
  return state().enabledAdsFlags;
}

void AdsInterop::enabledAds(AdTypeFlags value) {
  InteropState& s = state();
  // Unsupported formats are dropped first; if the result equals the present set, nothing is saved
  // and no event is raised.
  const AdTypeFlags masked = value & s.supportedAds;
  if (masked == s.enabledAdsFlags) return;
  engine::Preferences& prefs = Host::prefs();
  prefs.setInt(enabledAdTypesInPrefs, int32_t(masked));
  prefs.deleteKey(deprecatedAdStateInPrefs);
  NextFrameCall::SavePrefs();
  s.enabledAdsFlags = masked;
  s.enabledAdsChange.Invoke(masked);
}

AdTypeFlags AdsInterop::supportedAds() {
  return state().supportedAds;
}

bool AdsInterop::muteSounds() {
  return state().muteSoundsField;
}

void AdsInterop::muteSounds(bool value) {
  InteropState& s = state();
  if (s.muteSoundsField == value) return;
  s.muteSoundsField = value;
  s.mutedSoundsChange.Invoke(value);
}

bool AdsInterop::isFullscreenAdVisible() {
  return state().fullscreenAdVisibleField;
}

// Unlike muteSounds, this raises the event on every call, even when the value stays the same.
void AdsInterop::isFullscreenAdVisible(bool value) {
  InteropState& s = state();
  s.fullscreenAdVisibleField = value;
  s.fullscreenAdVisibilityChanged.Invoke(value);
}

bool AdsInterop::AllowAdditionalAd() {
  return enabledAds() != AdTypeFlags::None && (Host::isEditor || Host::isMobilePlatform());
}

SafeEvent<AdTypeFlags>& AdsInterop::OnEnabledAdsChanged() {
  return state().enabledAdsChange;
}
SafeEvent<bool>& AdsInterop::OnMuteSoundsChanged() {
  return state().mutedSoundsChange;
}
SafeEvent<bool>& AdsInterop::OnFullscreenAdVisibilityChanged() {
  return state().fullscreenAdVisibilityChanged;
}

// Drops the subscribers along with the values but leaves the preferences alone, so the next access
// reads the enabled set from them again.
void AdsInterop::Reset() {
  raw() = InteropState{};
}

}  // namespace Quarn
