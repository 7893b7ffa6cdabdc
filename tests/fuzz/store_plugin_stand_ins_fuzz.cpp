// The plug-in stand-ins' script (Resources/StorePluginStandIns.json): any bytes give a script
// whose answers are ones the stand-ins know, at times and sizes they can use.

#include <string>

#include "fuzz_target.h"
#include "quarn/shell/store_plugin_stand_ins.h"

PETSHOP_FUZZ_TARGET(store_plugin_stand_ins) {
  fuzz::registerGameTypes();  // drops the warnings
  const Quarn::StorePluginScript script =
      Quarn::StorePluginScript::FromJson(fuzz::text(data, size), "StorePluginStandIns.json");
  for (const Quarn::StorePluginScript::Plugin* plugin : {&script.update, &script.review}) {
    if (plugin->call != "ok" && plugin->call != "fail" && plugin->call != "throw")
      fuzz::fail("a plug-in answers '" + plugin->call + "'");
    for (const Quarn::StorePluginScript::Step& step : plugin->steps) {
      if (!(step.after >= 0 && step.after <= 3600)) fuzz::fail("a step at no usable time");
      if (step.bytes < -1) fuzz::fail("a step with a negative byte count");  // -1: none
    }
  }
  return 0;
}
