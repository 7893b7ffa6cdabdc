#pragma once
// The command line of the petshop executable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace petshop {

struct Options {
  bool headless = false;
  std::optional<uint64_t> frames;  // stop after this many frames
  std::optional<double> seconds;   // or after this much simulated time
  float dt = 1.0f / 60.0f;         // headless fixed frame length, seconds, > 0
  uint64_t seed = 1;
  std::string dataDir;             // empty: the XDG data folder
  std::string assetsDir;           // empty: the built-in assets folder
  std::string device = "desktop";  // desktop | android | ios
  bool offline = false;
  std::string scene;  // start in this scene instead of the first one
  bool autoplay = false;
  std::string reportFile;
  std::string screenshotFile;
  bool checkAssets = false;
  bool help = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is valid
  bool ok() const { return error.empty(); }
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
const char* usage();

}  // namespace petshop
