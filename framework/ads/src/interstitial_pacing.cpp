/*
 * Tells whether an interstitial may be shown now and, if not, why. Start counts the run in the
 * stored preferences and asks for remote values, which replace the intervals in the network's
 * settings when they arrive. InterstitialHeldBack then weighs the game's hold, the first session's
 * delay and the network's interval.
 */
#include "interstitial_pacing.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "engine/core/engine.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/core/host.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/remoteconfig/remote_config.h"

namespace Quarn {

namespace {

constexpr QuarnDebug kChannel = QuarnDebug::ADS;
// The highest remote value accepted, one day or 86400 seconds.
constexpr int32_t kMaxPacingSeconds = 24 * 60 * 60;

struct Pacing {
  std::function<bool()> hold;
  bool firstSession = false;
};

Pacing& pacing() {
  static Pacing p;
  return p;
}

// A remote value of whole seconds; nothing when the key is unknown or the value is not one
// (logged by key, never by value).
std::optional<int32_t> RemoteSeconds(const char* key) {
  const std::string text = RemoteConfig::GetString(key);
  // An empty text is taken as no value set and passes without a warning.
  if (text.empty()) return std::nullopt;
  int32_t seconds = -1;
  // The whole text must be consumed: "30" gives 30, while "30s" stops at the 's' and is refused. A
  // number too large for 32 bits sets ec and is refused too.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size() || seconds < 0 ||
      seconds > kMaxPacingSeconds) {
    QuarnDebugExtensions::Warning(kChannel, std::string("Remote value ") + key +
                                                " is not whole seconds from 0 to " +
                                                std::to_string(kMaxPacingSeconds) + "; ignored");
    return std::nullopt;
  }
  return seconds;
}

void ReadRemotePacing() {
  Mediation::GlobalSettings& settings = Mediation::Service::settings();
  // Without a usable remote value the setting keeps what the network gave it.
  if (auto v = RemoteSeconds(AdsManager::kIntervalConfigKey)) settings.interstitialInterval = *v;
  if (auto v = RemoteSeconds(AdsManager::kFirstSessionDelayConfigKey))
    settings.firstSessionInterstitialDelay = *v;
}

// Unscaled seconds since the run started.
double SessionSeconds() {
  engine::Engine* e = engine::Engine::current();
  return e ? e->time().unscaledTime : 0.0;
}

}  // namespace

void InterstitialPacing::Start() {
  engine::Preferences& prefs = Host::prefs();
  // A stored count below zero is treated as none, which makes this the first session.
  const int sessions = std::max(0, prefs.getInt(AdsManager::kSessionsPref, 0));
  pacing().firstSession = sessions == 0;
  // The count stops at the largest int instead of overflowing.
  if (sessions < std::numeric_limits<int>::max())
    prefs.setInt(AdsManager::kSessionsPref, sessions + 1);
  prefs.saveInBackground();
  // The network's own values stay in force until this callback runs.
  RemoteConfig::Update([] { ReadRemotePacing(); });
}

void InterstitialPacing::Reset() {
  pacing() = Pacing{};
}

void AdsManager::SetInterstitialHold(std::function<bool()> hold) {
  pacing().hold = std::move(hold);
}

// Returns the first reason that applies, or an empty text when an interstitial is allowed. A hold
// that throws is logged and counts as not holding. At 12.7 seconds of a 60 second delay the reason
// reads "first session, 12 s of 60 s before the first interstitial".
std::string AdsManager::InterstitialHeldBack() {
  const Pacing& p = pacing();
  if (p.hold) {
    bool held = false;
    try {
      held = p.hold();
    } catch (const std::exception& e) {
      QuarnDebugExtensions::Exception(kChannel, "Interstitial hold", e);
    }
    if (held) return "held back by the game";
  }
  const Mediation::GlobalSettings& settings = Mediation::Service::settings();
  const double delay = settings.firstSessionInterstitialDelay;
  if (p.firstSession && SessionSeconds() < delay)
    return "first session, " + std::to_string(int(SessionSeconds())) + " s of " +
           std::to_string(int(delay)) + " s before the first interstitial";
  if (!settings.IsInterstitialIntervalPassed())
    return "less than " + std::to_string(settings.interstitialInterval) +
           " s since the last interstitial";
  return "";
}

bool AdsManager::IsFirstSession() {
  return pacing().firstSession;
}

}  // namespace Quarn
