#pragma once
// The hosted analytics client as the back end sees it: events by name, with or without
// typed parameters, and the standard screen-view event with its two parameter names.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Quarn {

struct AnalyticsParameter {
  std::string name;
  std::variant<int64_t, double, std::string> value;

  AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
  AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
  AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}

  friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

class AnalyticsService {
 public:
  static constexpr const char* kScreenViewEvent = "screen_view";
  static constexpr const char* kScreenClassParameter = "screen_class";
  static constexpr const char* kScreenNameParameter = "screen_name";

  virtual ~AnalyticsService() = default;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name,
                        const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace Quarn
