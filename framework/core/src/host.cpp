#include "quarn/core/host.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace Quarn {

namespace {

class MemoryPrefsStore final : public IPrefsStore {
 public:
  bool HasKey(std::string_view key) const override { return values_.count(std::string(key)) > 0; }
  int GetInt(std::string_view key, int defaultValue) const override {
    auto it = values_.find(std::string(key));
    return it != values_.end() && it->second.kind == Kind::Int ? it->second.i : defaultValue;
  }
  float GetFloat(std::string_view key, float defaultValue) const override {
    auto it = values_.find(std::string(key));
    return it != values_.end() && it->second.kind == Kind::Float ? it->second.f : defaultValue;
  }
  std::string GetString(std::string_view key, std::string_view defaultValue) const override {
    auto it = values_.find(std::string(key));
    return it != values_.end() && it->second.kind == Kind::Text ? it->second.s
                                                                 : std::string(defaultValue);
  }
  void SetInt(std::string_view key, int value) override {
    values_[std::string(key)] = Value{Kind::Int, value, 0, {}};
  }
  void SetFloat(std::string_view key, float value) override {
    values_[std::string(key)] = Value{Kind::Float, 0, value, {}};
  }
  void SetString(std::string_view key, std::string_view value) override {
    values_[std::string(key)] = Value{Kind::Text, 0, 0, std::string(value)};
  }
  void DeleteKey(std::string_view key) override { values_.erase(std::string(key)); }
  void DeleteAll() override { values_.clear(); }
  void Save() override {}

 private:
  enum class Kind { Int, Float, Text };
  struct Value {
    Kind kind;
    int i;
    float f;
    std::string s;
  };
  std::map<std::string, Value, std::less<>> values_;
};

struct HostState {
  ApplicationFacts facts;
  std::unique_ptr<IPrefsStore> prefs = MakeMemoryPrefsStore();
  Host::ResourceLoader loader;
};

HostState& state() {
  static HostState s;
  return s;
}

ApplicationFacts defaultFacts() {
  ApplicationFacts f;
#ifdef NDEBUG
  f.developmentBuild = false;
#endif
  f.assetsPath = QUARN_DEFAULT_ASSET_DIR;
  return f;
}

// Resource names come from code, but a name must still stay inside the resource folder.
bool safeResourceName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
    return false;
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

std::optional<std::string> loadFromResourceFolder(std::string_view name) {
  if (!safeResourceName(name)) return std::nullopt;
  std::filesystem::path file = std::filesystem::path(Host::app().assetsPath) / "Resources" /
                               (std::string(name) + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

const char* ToString(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::DesktopPlayer: return "DesktopPlayer";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
  }
  return "?";
}

std::unique_ptr<IPrefsStore> MakeMemoryPrefsStore() { return std::make_unique<MemoryPrefsStore>(); }

ApplicationFacts& Host::app() {
  static bool initialised = [] {
    state().facts = defaultFacts();
    return true;
  }();
  (void)initialised;
  return state().facts;
}

std::string Host::persistentDataPath() {
  const std::string& dir = app().persistentDataPath;
  if (!dir.empty()) return dir;
  return (std::filesystem::temp_directory_path() / "quarn-data").string();
}

IPrefsStore& Host::prefs() { return *state().prefs; }

void Host::setPrefs(std::unique_ptr<IPrefsStore> store) {
  state().prefs = store ? std::move(store) : MakeMemoryPrefsStore();
}

std::optional<std::string> Host::loadResourceText(std::string_view name) {
  if (state().loader) return state().loader(name);
  return loadFromResourceFolder(name);
}

void Host::setResourceLoader(ResourceLoader loader) { state().loader = std::move(loader); }

void Host::reset() {
  app() = defaultFacts();
  state().prefs = MakeMemoryPrefsStore();
  state().loader = nullptr;
}

}  // namespace Quarn
