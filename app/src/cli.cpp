#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace petshop {
namespace {

bool parseUnsigned(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool parsePositive(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out) && out > 0;
}

}  // namespace

const char* usage() {
  return "usage: petshop [--headless] [--frames N | --seconds S] [--dt SECONDS] [--seed N]\n"
         "               [--data-dir DIR] [--assets DIR] [--device desktop|android|ios]\n"
         "               [--offline] [--scene NAME] [--autoplay] [--report FILE.json]\n"
         "               [--screenshot FILE.png] [--check-assets] [--help]\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless")
      o.headless = true;
    else if (a == "--offline")
      o.offline = true;
    else if (a == "--autoplay")
      o.autoplay = true;
    else if (a == "--check-assets")
      o.checkAssets = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--frames") {
      if (!value(v)) return r;
      uint64_t n;
      if (!parseUnsigned(v, n))
        return r.error = "--frames needs a whole number, got '" + v + "'", r;
      o.frames = n;
    } else if (a == "--seconds") {
      if (!value(v)) return r;
      double s;
      if (!parsePositive(v, s))
        return r.error = "--seconds needs a positive number, got '" + v + "'", r;
      o.seconds = s;
    } else if (a == "--dt") {
      if (!value(v)) return r;
      double s;
      if (!parsePositive(v, s) || s > 1.0)
        return r.error = "--dt needs a number of seconds in (0, 1], got '" + v + "'", r;
      o.dt = float(s);
    } else if (a == "--seed") {
      if (!value(v)) return r;
      if (!parseUnsigned(v, o.seed))
        return r.error = "--seed needs a whole number, got '" + v + "'", r;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return r;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return r;
    } else if (a == "--device") {
      if (!value(o.device)) return r;
      if (o.device != "desktop" && o.device != "android" && o.device != "ios")
        return r.error = "--device must be desktop, android or ios, got '" + o.device + "'", r;
    } else if (a == "--scene") {
      if (!value(o.scene)) return r;
    } else if (a == "--report") {
      if (!value(o.reportFile)) return r;
    } else if (a == "--screenshot") {
      if (!value(o.screenshotFile)) return r;
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  if (o.frames && o.seconds) r.error = "--frames and --seconds cannot be combined";
  return r;
}

}  // namespace petshop
