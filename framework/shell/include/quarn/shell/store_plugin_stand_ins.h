#pragma once
// Stand-ins for the phone's store plug-ins (in-app update and in-app review), registered on
// the native bridge under the plug-ins' class names. Like the real plug-ins they answer
// through the listener on a thread of their own, after the delays of a script, counted in
// the device's time (the engine's wall clock: real in a window, simulated when headless):
//
//   StorePluginStandIns::Register(StorePluginScript::FromJson(R"({
//     "update": {"steps": [{"after": 0.1, "call": "onBeginLoadAppUpdate", "bytes": 3407872},
//                          {"after": 0.5, "call": "onLoadProgressAppUpdated", "bytes": 1703936},
//                          {"after": 0.5, "call": "onSkippedAppUpdate"}]},
//     "review": {"steps": [{"after": 0.5, "call": "onComplete"}]}
//   })", "test"));
//
// "check" / "launch" (the plug-in call itself) is "ok", "fail" (the call reports a failure)
// or "throw" (the plug-in throws); an empty step list is a plug-in that never answers. The
// run's script is the resource "StorePluginStandIns"; without it, the update check is
// skipped at once and a review completes at once.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn {

struct StorePluginScript {
  struct Step {
    double after = 0;    // seconds after the previous step (or the call)
    std::string call;    // the listener method
    int64_t bytes = -1;  // its argument; -1: none
  };
  struct Plugin {
    std::string call = "ok";  // "ok", "fail" or "throw"
    std::vector<Step> steps;
  };
  Plugin update{"ok", {{0, "onSkippedAppUpdate", -1}}};
  Plugin review{"ok", {{0, "onComplete", -1}}};

  static constexpr const char* kResourceName = "StorePluginStandIns";
  // Problems are logged as warnings naming `source` and the member; the affected plug-in
  // keeps its default script.
  static StorePluginScript FromJson(std::string_view text, std::string_view source);
  // The resource's script, or the defaults.
  static StorePluginScript Load();
};

class StorePluginStandIns {
 public:
  // Registers (or replaces) both stand-ins. Answers still on their way when a stand-in is
  // replaced or unregistered are dropped, and its thread is joined.
  static void Register(StorePluginScript script);
  static void Register() { Register(StorePluginScript::Load()); }
  static void Unregister();
};

}  // namespace Quarn
