#pragma once
// What the framework needs to know about the process it runs in: the platform, the
// application's version and bundle identifier, the development flag, the folders, the
// preference store and the resource folder. Each fact can be replaced (tests choose the
// platform per case; the platform module plugs in its own services).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quarn {

enum class RuntimePlatform { DesktopPlayer, Android, IPhonePlayer };

const char* ToString(RuntimePlatform platform);

struct ApplicationFacts {
  RuntimePlatform platform = RuntimePlatform::DesktopPlayer;
  std::string version = "0.1.0";
  std::string bundleIdentifier = "com.quarn.petshop";
  bool developmentBuild = true;  // builds without NDEBUG; release builds set it false
  std::string persistentDataPath;  // empty: a "quarn-data" folder under the temp folder
  std::string assetsPath;          // root of the game's assets (holds Resources/)
};

// Key/value preferences: int, float and text values under text keys.
class IPrefsStore {
 public:
  virtual ~IPrefsStore() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Save() = 0;
};

// A preference store kept in memory only; the default until a persistent one is plugged in.
std::unique_ptr<IPrefsStore> MakeMemoryPrefsStore();

class Host {
 public:
  static ApplicationFacts& app();
  static RuntimePlatform platform() { return app().platform; }
  static bool isMobilePlatform() {
    return platform() == RuntimePlatform::Android || platform() == RuntimePlatform::IPhonePlayer;
  }
  static constexpr bool isEditor = false;
  // The persistent data folder (never empty; see ApplicationFacts).
  static std::string persistentDataPath();

  static IPrefsStore& prefs();
  static void setPrefs(std::unique_ptr<IPrefsStore> store);

  // Loads the text of a resource by name ("ProjectSettings"), or nothing when absent.
  using ResourceLoader = std::function<std::optional<std::string>(std::string_view name)>;
  static std::optional<std::string> loadResourceText(std::string_view name);
  static void setResourceLoader(ResourceLoader loader);  // empty: the default file loader

  // Back to the defaults: facts, an empty memory store, the default resource loader.
  static void reset();
};

}  // namespace Quarn
