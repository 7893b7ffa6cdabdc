#pragma once
// The JSON report that `--report FILE` writes at exit.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace petshop {

// Writes `report` (a JSON object) to `path` through a temporary file; returns an error
// message, empty on success.
std::string writeReport(const std::string& path, const nlohmann::ordered_json& report);

}  // namespace petshop
