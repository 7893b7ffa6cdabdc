#pragma once
// The back end that forwards the manager's events to the hosted analytics client. It is
// attached once the first scene has loaded (a start-up routine), converts parameter values to
// the client's integer, double and text parameters, and samples screen views so that only a
// share of sessions report them: the remote setting "СuttingScreenViewEvent" (its first
// letter is the Cyrillic Es, U+0421) gives the factor, default screenViewReduceFactor.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "quarn/analytics/analytics_fields.h"
#include "quarn/analytics/analytics_service.h"

namespace Quarn {

class AnalyticsFirebase {
 public:
  static constexpr const char* kRoutineName = "AnalyticsFirebase.Subscribe";
  static constexpr const char* kSamplingKey = "\u0421uttingScreenViewEvent";
  static constexpr const char* kScreenClass = "game.scene";
  static constexpr size_t kTextLimit = 100;  // characters of a text parameter

  static int32_t screenViewReduceFactor;  // default 10: one session in ten
  static bool collectScreenView;          // the decision of the last refresh

  // The start-up routine: logs "Initialize Quarn Firebase Services", attaches Log to the
  // manager's OnLogEvent (once) and refreshes the sampling now and on every remote-settings
  // update. Installs the local client from the settings when none was set.
  static void Subscribe();
  // The back end attached to AnalyticsManager::OnLogEvent.
  static void Log(const std::string& event, const AnalyticsFields* fields);

  // Draws the screen-view decision again from the remote factor.
  static void RefreshScreenViewSampling();
  // A uniform integer in [1, factor]; replaceable so tests can choose the draw.
  using RandomDraw = std::function<int32_t(int32_t factor)>;
  static void SetRandomDraw(RandomDraw draw);

  // The client events go to; null until set or until Subscribe installs the local one.
  static void SetService(std::shared_ptr<AnalyticsService> service);
  static std::shared_ptr<AnalyticsService> Service();

  // One client parameter for one value: absent gives the integer 0, integers stay integers
  // (64 bits kept), floating numbers become doubles, anything else its trimmed text cut to
  // kTextLimit characters.
  static AnalyticsParameter GetParameter(const std::string& name, const AnalyticsValue* value);

  // Detaches and forgets the client, the draw and the factors (tests).
  static void Reset();
};

// Registers this module's start-up routine (after the first scene). Idempotent.
void RegisterAnalyticsStartupRoutines();

}  // namespace Quarn
