#pragma once
// The command line of the petshop executable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace petshop {

inline constexpr double kMinDt = 1e-4, kMaxDt = 1;  // seconds
inline constexpr double kMaxSeconds = 1e9;          // about 31 years of play
inline constexpr int kMaxStressPets = 20000;        // --stress-pets

// A key press or a tap at a moment of the run (--press KEY@S, --press KEY@S-E, --tap NAME@S).
struct ScriptedAction {
  enum class Kind { Press, Tap };
  Kind kind = Kind::Press;
  std::string target;  // a key name, or the name (or path) of an object with a rectangle
  double seconds = 0;  // of unscaled time since the start
  // A key held from `seconds` until this moment (later than `seconds`); without it the key
  // is let go on the next frame.
  std::optional<double> until;
};

struct Options {
  bool headless = false;
  std::optional<uint64_t> frames;  // stop after this many frames
  std::optional<double> seconds;   // or after this much simulated time, (0, kMaxSeconds]
  float dt = 1.0f / 60.0f;         // headless fixed frame length, seconds, [kMinDt, kMaxDt]
  uint64_t seed = 1;
  std::string dataDir;             // empty: the XDG data folder
  std::string assetsDir;           // empty: the built-in assets folder
  std::string device = "desktop";  // desktop | android | ios
  bool offline = false;            // --offline
  bool online = false;             // --online: an emulated phone reaches the internet
  bool newGame = false;            // start from a fresh save, the old one kept aside
  std::string scene;               // start in this scene instead of the first one
  std::optional<int> stressPets;   // wild pets of ShopStress, [0, kMaxStressPets]
  bool autoplay = false;
  std::string reportFile;
  std::string screenshotFile;
  bool checkAssets = false;
  bool help = false;
  std::vector<ScriptedAction> script;  // in the order given
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is valid
  bool ok() const { return error.empty(); }
};

// Every value is range-checked; an error names the option and quotes the value.
ParseResult parseCommandLine(const std::vector<std::string>& args);
// The usage lines (printed with every command-line error), and --help: one line per option.
const char* usage();
const char* helpText();
// `s` in single quotes, with line breaks, tabs and other control characters escaped, so an
// error message stays on one line.
std::string quoted(const std::string& s);
// The key named `name` ("Escape", "A", "Space"; letter case ignored), or Unknown.
engine::Key KeyByName(const std::string& name);
// Whether the run reports the internet as unreachable: with --offline, and on an emulated
// phone unless --online asks for the internet (so that trying a phone never reaches the
// real store pages by accident).
bool runsOffline(const Options& options);
// The frames a headless run (or a windowed --frames run) stops after; UINT64_MAX for no limit.
uint64_t frameLimit(const Options& options);

}  // namespace petshop
