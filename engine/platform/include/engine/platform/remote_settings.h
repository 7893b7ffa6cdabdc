#pragma once
// The engine's remote settings: values by key, read from a JSON object file that a download
// (or a test) puts in place, with an event after each successful reload.
//
//   RemoteSettings::setFile(Folders::temporaryCache() + "/remote_settings.json");
//   RemoteSettings::updated().add([] { rate = RemoteSettings::getInt("sampling", 100); });
//   RemoteSettings::reload();
//
// A key that is missing or holds another kind (or a number no float holds, for getFloat)
// answers the caller's default. A file that is missing, broken or nested deeper than
// kMaxJsonDepth keeps the previous values and logs a warning naming the file and the place.
// Main thread.

#include <string>

#include "engine/core/action.h"

namespace engine {

class RemoteSettings {
 public:
  // Does not read it: call reload(). Without one, reload() reads kDefaultFileName in the
  // persistent data folder.
  static void setFile(std::string path);
  static constexpr const char* kDefaultFileName = "remote_settings.json";
  static const std::string& file();
  // Reads the file; on success replaces every value and raises updated(). Returns success.
  static bool reload();

  static int getInt(const std::string& key, int defaultValue = 0);
  static float getFloat(const std::string& key, float defaultValue = 0.0f);
  static bool getBool(const std::string& key, bool defaultValue = false);
  static std::string getString(const std::string& key, const std::string& defaultValue = {});
  static bool hasKey(const std::string& key);

  static Event<>& updated();
  static void reset();  // no file, no values, no listeners: for tests
};

}  // namespace engine
