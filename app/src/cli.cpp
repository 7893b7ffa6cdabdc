/*
 * Turns the program's arguments into an Options value or a single error message, and answers two
 * questions the options leave open: whether the run counts as offline and how many frames it may
 * take. parseCommandLine walks the arguments once, left to right, passing numbers through strict
 * parsers that must consume the whole text, and stops at the first bad one. Conflicts between
 * options are judged only after the walk, so order on the command line does not matter. Callers
 * must look at ok() before using the options, since a failed parse leaves them partly filled.
 */
#include "app/cli.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace petshop {
namespace {

// Whole decimal text only: "12x" fails because the parse stops before the end, and
// 18446744073709551616 fails as out of range. On failure `out` may be left unset, so callers must
// not read it.
bool parseUnsigned(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// A finite number in [low, high]; strtod's whole text, nothing around it.
bool parseNumberIn(const std::string& s, double low, double high, double& out) {
  // strtod skips leading white space by itself, so " 5" has to be refused here.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The end check refuses trailing text, and isfinite refuses "inf", "nan" and overflowing input
  // such as 1e999. Both bounds are inclusive.
  return end == s.c_str() + s.size() && std::isfinite(out) && out >= low && out <= high;
}

bool sameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  // Both names must end together; otherwise "Esc" would match "Escape".
  return i == a.size() && !b[i];
}

}  // namespace

// A linear scan over the engine's own key names, so a key added to the enum is found here without
// a second table. Value 0 is not tried.
engine::Key KeyByName(const std::string& name) {
  for (int k = 1; k < int(engine::Key::Count); ++k)
    if (sameName(name, engine::keyName(engine::Key(k)))) return engine::Key(k);
  return engine::Key::Unknown;
}

std::string quoted(const std::string& s) {
  std::string out = "'";
  // Reading bytes as unsigned keeps those from 0x80 up out of the control range, so UTF-8 text
  // passes through unchanged. The backslash is doubled so that a real one cannot be mistaken for
  // an escape.
  for (unsigned char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out + "'";
}

const char* usage() {
  return "usage: petshop [--headless] [--frames N | --seconds S] [--dt SECONDS] [--seed N]\n"
         "               [--data-dir DIR] [--assets DIR] [--device desktop|android|ios]\n"
         "               [--offline | --online] [--new-game] [--scene NAME] [--autoplay]\n"
         "               [--report FILE.json] [--screenshot FILE.png] [--check-assets]\n"
         "               [--press KEY@S[-E]]... [--tap NAME@S]... [--stress-pets N] [--help]\n";
}

// The limits are written out as text here and in the parser's messages; changing kMinDt, kMaxDt or
// kMaxSeconds means changing those too.
const char* helpText() {
  return "Plays the pet-shop game in a window; with no options until the window is closed.\n"
         "\n"
         "  --headless             no window, sound mixed unheard; fixed frame, at full speed\n"
         "  --frames N             stop after N frames\n"
         "  --seconds S            stop after S simulated seconds (0 < S <= 1e9; not with "
         "--frames)\n"
         "  --dt SECONDS           frame length of a headless run, 0.0001 to 1 (default 1/60)\n"
         "  --seed N               seed of the game's random numbers (default 1)\n"
         "  --data-dir DIR         keep preferences and saves in DIR/data, downloads in DIR/cache\n"
         "  --assets DIR           read scenes, templates and data assets from DIR\n"
         "  --device D             run as desktop, android or ios would (screen, back key, "
         "services)\n"
         "  --offline              report the internet as unreachable (android, ios: the default)\n"
         "  --online               let an emulated android or ios phone reach the internet\n"
         "  --new-game             start from a fresh save; the old prefs.json is kept as .old\n"
         "  --scene NAME           start in this scene: one of build.json, RenderTest or UiDemo\n"
         "  --autoplay             a built-in player drives the joystick and plays the shop\n"
         "  --report FILE.json     write run and game figures as JSON at exit\n"
         "  --screenshot FILE.png  write the last frame as PNG (needs a window)\n"
         "  --check-assets         check every asset, print one line per problem, exit 1 if any\n"
         "  --press KEY@S[-E]      press KEY (Escape, Space, A...) at S seconds; hold it to E\n"
         "  --tap NAME@S           tap the middle of the UI object NAME (or a path) at S seconds\n"
         "  --stress-pets N        with --scene ShopStress: keep N wild pets (default 1000)\n"
         "  --help                 print this text\n"
         "\n"
         "A bad command line prints the usage and exits with status 2; a problem with the assets\n"
         "or the data folder, or no display for a window, exits with status 1.\n";
}

// A repeated option overrides its earlier value, except --press and --tap, which add up.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves `i` past it, so "--frames
    // --headless" fails on the value "--headless". `a` still refers to the option itself, which
    // the messages rely on.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto fail = [&](const std::string& what, const std::string& v) {
      r.error = a + " needs " + what + ", got " + quoted(v);
      return r;
    };
    std::string v;
    if (a == "--headless")
      o.headless = true;
    else if (a == "--offline")
      o.offline = true;
    else if (a == "--online")
      o.online = true;
    else if (a == "--new-game")
      o.newGame = true;
    else if (a == "--autoplay")
      o.autoplay = true;
    else if (a == "--check-assets")
      o.checkAssets = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--frames") {
      if (!value(v)) return r;
      uint64_t n;
      if (!parseUnsigned(v, n)) return fail("a whole number from 0 to 18446744073709551615", v);
      o.frames = n;
    } else if (a == "--seconds") {
      if (!value(v)) return r;
      double s;
      // The range includes its lower bound, so zero is excluded separately.
      if (!parseNumberIn(v, 0, kMaxSeconds, s) || s == 0)
        return fail("a positive number of seconds, at most 1e9", v);
      o.seconds = s;
    } else if (a == "--dt") {
      if (!value(v)) return r;
      double s;
      if (!parseNumberIn(v, kMinDt, kMaxDt, s))
        return fail("a number of seconds from 0.0001 to 1", v);
      o.dt = float(s);
    } else if (a == "--seed") {
      if (!value(v)) return r;
      if (!parseUnsigned(v, o.seed))
        return fail("a whole number from 0 to 18446744073709551615", v);
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return r;
      // An empty folder name means "use the default" in Options, so an explicit empty value is
      // refused rather than silently taken as that.
      if (o.dataDir.empty()) return fail("a folder", o.dataDir);
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return r;
      if (o.assetsDir.empty()) return fail("a folder", o.assetsDir);
    } else if (a == "--device") {
      if (!value(o.device)) return r;
      if (o.device != "desktop" && o.device != "android" && o.device != "ios")
        return r.error = "--device must be desktop, android or ios, got " + quoted(o.device), r;
    } else if (a == "--scene") {
      // Not checked here: whether the scene exists is known only once the build list is read, in
      // startGame.
      if (!value(o.scene)) return r;
    } else if (a == "--stress-pets") {
      if (!value(v)) return r;
      uint64_t n;
      // Compared as 64-bit before the cast to int, so a huge count cannot wrap into the range.
      if (!parseUnsigned(v, n) || n > uint64_t(kMaxStressPets))
        return fail("a whole number of pets from 0 to 20000", v);
      o.stressPets = int(n);
    } else if (a == "--report") {
      if (!value(o.reportFile)) return r;
    } else if (a == "--screenshot") {
      if (!value(o.screenshotFile)) return r;
    } else if (a == "--press" || a == "--tap") {
      if (!value(v)) return r;
      // The last '@' splits the value, so an object name may contain one itself. Without any '@'
      // both parts stay empty and the target check below refuses the value.
      const size_t at = v.rfind('@');
      ScriptedAction act;
      act.kind = a == "--press" ? ScriptedAction::Kind::Press : ScriptedAction::Kind::Tap;
      act.target = at == std::string::npos ? std::string() : v.substr(0, at);
      std::string when = at == std::string::npos ? std::string() : v.substr(at + 1);
      // A key may be held: S-E. The '-' after a number's exponent mark belongs to the number.
      if (act.kind == ScriptedAction::Kind::Press) {
        // Finds the dash that separates START from END. In "Space@1e-1-2.5" the dash after 'e' is
        // skipped, the next one splits, and the key is held from 0.1 to 2.5 seconds. Starting at 1
        // leaves a leading minus in START, where the range check refuses it.
        for (size_t dash = 1; dash < when.size(); ++dash) {
          if (when[dash] != '-' || when[dash - 1] == 'e' || when[dash - 1] == 'E') continue;
          double end;
          if (!parseNumberIn(when.substr(dash + 1), 0, kMaxSeconds, end))
            return fail("KEY@START-END with END in seconds", v);
          act.until = end;
          when.resize(dash);
          break;
        }
      }
      double s;
      if (act.target.empty() || !parseNumberIn(when, 0, kMaxSeconds, s))
        return fail(a == "--press" ? "KEY@SECONDS or KEY@START-END" : "NAME@SECONDS", v);
      if (act.until && *act.until <= s) return fail("an END later than START in KEY@START-END", v);
      // Only key names can be checked this early; a tap's object is looked for by name during the
      // run.
      if (act.kind == ScriptedAction::Kind::Press && KeyByName(act.target) == engine::Key::Unknown)
        return fail("a key name such as Escape, Space or A before the @", v);
      act.seconds = s;
      o.script.push_back(std::move(act));
    } else {
      r.error = "unknown option " + quoted(a);
      return r;
    }
  }
  // These wait until all arguments are read, because --scene may follow --stress-pets. With
  // several conflicts the last one found is reported.
  if (o.frames && o.seconds) r.error = "--frames and --seconds cannot be combined";
  if (o.stressPets && o.scene != "ShopStress") r.error = "--stress-pets needs --scene ShopStress";
  if (o.offline && o.online) r.error = "--offline and --online cannot be combined";
  return r;
}

bool runsOffline(const Options& o) {
  if (o.offline) return true;
  return o.device != "desktop" && !o.online;
}

// An explicit frame count wins, and 0 is a real limit. Seconds are rounded up to whole frames:
// with a frame of 0.5, 1.1 seconds gives 3. The small subtraction keeps a quotient that rounding
// pushed barely above a whole number from costing an extra frame.
uint64_t frameLimit(const Options& o) {
  if (o.frames) return *o.frames;
  // Both ranges are checked, so the count fits: at most 1e9 / 1e-4 frames.
  if (o.seconds) return uint64_t(std::ceil(*o.seconds / double(o.dt) - 1e-9));
  return UINT64_MAX;
}

}  // namespace petshop
