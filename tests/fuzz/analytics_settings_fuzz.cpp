// The analytics settings: any text gives settings the client can run with, and every problem
// is one line naming the source.

#include <cmath>

#include "fuzz_target.h"
#include "quarn/analytics/local_analytics_service.h"

PETSHOP_FUZZ_TARGET(analytics_settings) {
  fuzz::registerGameTypes();  // quiet logs
  std::vector<std::string> problems;
  const auto s =
      Quarn::LocalAnalyticsSettings::FromJson(fuzz::text(data, size), "fuzz.json", &problems);
  for (const std::string& p : problems)
    if (p.find("fuzz.json") == std::string::npos || p.find('\n') != std::string::npos)
      fuzz::fail("a problem line does not name the source in one line: " + p);
  if (s.batch_size == 0 || s.max_queue == 0) fuzz::fail("a zero batch or queue bound");
  for (double d : {s.flush_interval, s.retry_min, s.retry_max, s.timeout})
    if (!std::isfinite(d) || d < 0) fuzz::fail("a time that is negative or not finite");
  if (!(s.retry_min > 0)) fuzz::fail("a retry delay that does not grow");
  return 0;
}
