// The preferences file: whatever it holds, what is read back after a save is what was read.

#include <cstring>
#include <map>
#include <tuple>

#include "engine/platform/preferences.h"
#include "fuzz_target.h"

namespace {

// Each key's value as the three getters see it (floats by their bits).
using Snapshot = std::map<std::string, std::tuple<int, uint32_t, std::string, bool>>;

Snapshot snapshot(const engine::Preferences& p) {
  Snapshot out;
  for (const std::string& key : p.keys()) {
    const float f = p.getFloat(key, -1.5f);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    out[key] = {p.getInt(key, -7), bits, p.getString(key, "(none)"), p.hasKey(key)};
  }
  return out;
}

}  // namespace

PETSHOP_FUZZ_TARGET(preferences) {
  fuzz::registerGameTypes();  // quiet logs
  const auto dir = fuzz::scratch("preferences");
  const std::string path = (dir / engine::Preferences::kFileName).string();
  fuzz::writeFile(path, fuzz::text(data, size));
  Snapshot before;
  {
    engine::Preferences prefs(path);
    prefs.setString("fuzz.mark", "1");
    before = snapshot(prefs);
    if (!prefs.save()) fuzz::fail("the store could not be saved");
  }
  engine::Preferences again(path);
  if (snapshot(again) != before) fuzz::fail("a saved store reads back different");
  return 0;
}
