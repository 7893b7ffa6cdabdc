/*
 * Writes a JSON report to a temporary file beside the target, then renames it into place,
 * returning an empty string on success.
 */
#include "app/report.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/cli.h"

namespace petshop {

std::string writeReport(const std::string& path, const nlohmann::ordered_json& report) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path temp = target.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write report " + quoted(path);
    out << report.dump(2) << '\n';
    // Buffered write errors surface here, so the check below stops them before the rename.
    out.flush();
    if (!out) return "cannot write report " + quoted(path);
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) return "cannot write report '" + path + "': " + ec.message();
  return {};
}

}  // namespace petshop
