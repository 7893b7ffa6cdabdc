/*
 * Keeps one process-wide JSON object of settings loaded from a file and answers typed lookups from
 * it. A reload replaces the whole object, and only once the file has opened, parsed and proved to
 * be a JSON object; until then the earlier values stay in force. The getters share one lookup and
 * return the caller's default when the key is absent or its value has the wrong type. Nothing here
 * takes a lock, so a reload must not overlap other calls from another thread.
 */
#include "engine/platform/remote_settings.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/platform/folders.h"

namespace engine {

using nlohmann::json;

namespace {

struct RemoteState {
  std::string path;
  json values = json::object();
  Event<> updated;
};

RemoteState& state() {
  static RemoteState s;
  return s;
}

// The pointer leads into the shared values, so it must not be kept across reload() or reset().
const json* lookup(const std::string& key) {
  const json& v = state().values;
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

}  // namespace

void RemoteSettings::setFile(std::string path) {
  state().path = std::move(path);
}
const std::string& RemoteSettings::file() {
  return state().path;
}

bool RemoteSettings::reload() {
  RemoteState& s = state();
  // The default is stored, so file() reports it from then on.
  if (s.path.empty()) s.path = Folders::persistentData() + "/" + kDefaultFileName;
  std::ifstream in(s.path, std::ios::binary);
  if (!in) {
    Log::warning("Remote settings: cannot open '" + s.path + "'; keeping the current values");
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  json doc;
  if (std::string why; !parseJsonText(buffer.str(), doc, why)) {
    Log::warning("Remote settings: '" + s.path + "' is not valid JSON (" + why +
                 "); keeping the current values");
    return false;
  }
  if (!doc.is_object()) {
    Log::warning("Remote settings: '" + s.path +
                 "' is not a JSON object; keeping the current values");
    return false;
  }
  // Replaced before the event fires, so handlers calling the getters see the new values.
  s.values = std::move(doc);
  s.updated.invoke();
  return true;
}

int RemoteSettings::getInt(const std::string& key, int defaultValue) {
  const json* v = lookup(key);
  if (!v || !v->is_number_integer()) return defaultValue;
  const int64_t i = v->get<int64_t>();
  // 3000000000 fits int64_t but exceeds 2147483647, so it yields the default instead of wrapping.
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
    return defaultValue;
  return int(i);
}

float RemoteSettings::getFloat(const std::string& key, float defaultValue) {
  const json* v = lookup(key);
  // Integers count as numbers too: 3 reads as 3.0f, while 1e39 is beyond float's range and gives
  // the default.
  if (!v || !v->is_number()) return defaultValue;
  const double d = v->get<double>();
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() ? float(d)
                                                                               : defaultValue;
}

bool RemoteSettings::getBool(const std::string& key, bool defaultValue) {
  const json* v = lookup(key);
  return v && v->is_boolean() ? v->get<bool>() : defaultValue;
}

std::string RemoteSettings::getString(const std::string& key, const std::string& defaultValue) {
  const json* v = lookup(key);
  return v && v->is_string() ? v->get<std::string>() : defaultValue;
}

bool RemoteSettings::hasKey(const std::string& key) {
  return lookup(key) != nullptr;
}

Event<>& RemoteSettings::updated() {
  return state().updated;
}

void RemoteSettings::reset() {
  RemoteState& s = state();
  // With the path empty, the next reload() picks the default file again.
  s.path.clear();
  s.values = json::object();
  s.updated.clear();
}

}  // namespace engine
