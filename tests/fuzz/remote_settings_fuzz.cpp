// The engine's remote settings file, as a download leaves it: a reload takes an object or
// keeps the values it had, and every value answers its kind or the caller's default.

#include <cmath>
#include <string>

#include "engine/platform/remote_settings.h"
#include "fuzz_target.h"

PETSHOP_FUZZ_TARGET(remote_settings) {
  fuzz::registerGameTypes();  // drops the warnings
  static const std::filesystem::path dir = fuzz::scratch("remote_settings");
  const std::filesystem::path file = dir / "remote_settings.json";
  engine::RemoteSettings::reset();
  engine::RemoteSettings::setFile(file.string());
  fuzz::writeFile(file, R"({"kept": 7})");
  if (!engine::RemoteSettings::reload()) fuzz::fail("the known file was refused");

  fuzz::writeFile(file, fuzz::text(data, size));
  int updates = 0;
  engine::RemoteSettings::updated().add([&updates] { ++updates; });
  const bool took = engine::RemoteSettings::reload();
  if (took != (updates == 1)) fuzz::fail("the updated event does not follow the reload");
  if (!took && engine::RemoteSettings::getInt("kept") != 7)
    fuzz::fail("a refused file changed the values");
  // Whatever the keys hold, each getter answers something of its kind.
  for (const std::string key : {"kept", "a", "", "sampling", "ratio"}) {
    (void)engine::RemoteSettings::getInt(key, 1);
    if (!std::isfinite(engine::RemoteSettings::getFloat(key, 1.0f)))
      fuzz::fail("a float setting that is no number");
    (void)engine::RemoteSettings::getBool(key);
    (void)engine::RemoteSettings::getString(key);
  }
  engine::RemoteSettings::reset();
  return 0;
}
