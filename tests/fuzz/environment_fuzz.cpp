// The environment the desktop player reads: the locale (LC_ALL, LC_MESSAGES, LANG) for the
// device language, and XDG_DATA_HOME, XDG_CACHE_HOME and HOME for the data folders. The input
// is their values split at NUL bytes (a missing one is unset). Whatever they hold, the language
// is one the device numbering has and the folders are absolute, inside the base they name.
//
// Folders are made on disk, so absolute values are moved under a scratch folder, relative
// ones are taken from it, and ".." is defused: the fuzzer may not write outside it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/folders.h"
#include "fuzz_target.h"
#include "quarn/localization/languages.h"
#include "quarn/localization/localization_manager.h"

namespace {

const char* const kVariables[] = {"LC_ALL",        "LC_MESSAGES",    "LANG",
                                  "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"};

std::string contained(const std::filesystem::path& base, std::string value) {
  for (size_t at = value.find(".."); at != std::string::npos; at = value.find("..", at))
    value.replace(at, 2, "._");
  return !value.empty() && value[0] == '/' ? base.string() + value : value;
}

// The process's environment and working folder, as they were before the input, put back
// afterwards: the replay test runs the other targets in the same process.
class Restore {
 public:
  Restore() : cwd_(std::filesystem::current_path()) {
    for (const char* name : kVariables)
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
  }
  ~Restore() {
    for (const char* name : kVariables) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    std::error_code ec;
    std::filesystem::current_path(cwd_, ec);
  }

 private:
  std::filesystem::path cwd_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace

PETSHOP_FUZZ_TARGET(environment) {
  static const std::filesystem::path base = [] {
    fuzz::registerGameTypes();  // drops the log lines
    Quarn::RegisterLocaleStandIn();
    return std::filesystem::canonical(fuzz::scratch("environment"));
  }();
  const Restore restore;
  if (chdir(base.c_str()) != 0) fuzz::fail("cannot enter the scratch folder");
  std::vector<std::string> values(1);
  for (size_t i = 0; i < size; ++i)
    data[i] ? values.back() += char(data[i]) : values.emplace_back();
  for (size_t i = 0; i < std::size(kVariables); ++i) {
    if (i >= values.size()) {
      unsetenv(kVariables[i]);
      continue;
    }
    const std::string value = i < 3 ? values[i] : contained(base, values[i]);
    setenv(kVariables[i], value.c_str(), 1);
  }

  engine::Application::setDeviceLanguage(std::nullopt);
  const engine::DeviceLanguage device = engine::Application::deviceLanguage();
  if (engine::toString(device) == nullptr) fuzz::fail("a device language without a name");
  for (engine::RuntimePlatform platform :
       {engine::RuntimePlatform::Android, engine::RuntimePlatform::DesktopPlayer}) {
    engine::Application::setPlatform(platform);
    (void)Quarn::Languages::GetSystemLanguage();  // on Android, through the locale stand-in
  }
  engine::Folders::setDataDir({});
  for (const std::string& folder :
       {engine::Folders::persistentData(), engine::Folders::temporaryCache()}) {
    if (folder.empty() || folder[0] != '/') fuzz::fail("a folder that is not absolute: " + folder);
    if (folder.find('\0') != std::string::npos) fuzz::fail("a folder with a NUL byte");
    if (!folder.ends_with("/petshop")) fuzz::fail("a folder outside the petshop base: " + folder);
    const std::string temp = std::filesystem::temp_directory_path().string();
    if (folder.rfind(base.string() + "/", 0) != 0 && folder.rfind(temp, 0) != 0)
      fuzz::fail("a folder outside the base the environment names: " + folder);
  }
  return 0;
}
