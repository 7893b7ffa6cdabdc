// The analytics outbox left by an earlier run: any file is taken up without losing the new
// events, stays within its bound, and a restart finds the same events waiting.

#include "fuzz_target.h"
#include "quarn/analytics/local_analytics_service.h"

PETSHOP_FUZZ_TARGET(analytics_outbox) {
  fuzz::registerGameTypes();  // quiet logs
  const auto dir = fuzz::scratch("analytics_outbox");
  fuzz::writeFile(dir / Quarn::LocalAnalyticsService::kOutboxFileName, fuzz::text(data, size));
  Quarn::LocalAnalyticsSettings settings;
  settings.folder = dir.string();
  settings.endpoint = "http://127.0.0.1:9/events";  // never reached: nothing is sent here
  settings.max_queue = 64;
  size_t waiting = 0;
  {
    auto service = Quarn::LocalAnalyticsService::Create(settings);
    service->LogEvent("fuzz_event");
    service->LogEvent("fuzz_event", {Quarn::AnalyticsParameter("n", int64_t(1))});
    waiting = service->queued();
    if (waiting < 2 || waiting > settings.max_queue) fuzz::fail("the outbox lost or overran");
  }
  auto restarted = Quarn::LocalAnalyticsService::Create(settings);
  if (restarted->queued() != waiting) fuzz::fail("a restart found other events waiting");
  return 0;
}
