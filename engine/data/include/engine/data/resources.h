#pragma once
// Loading by name from the resource folder, `<assets>/Resources/`.
//
//   if (auto text = engine::Resources::loadText("ProjectSettings")) parse(*text);
//
// A name is a path inside the resource folder with '/' separators and usually without its
// extension: "ProjectSettings" finds "ProjectSettings.json", "Sounds/Click" finds
// "Sounds/Click.ogg". A name that is not there gives an empty result and no log line; a file
// that is there but cannot be read or parsed logs an error naming the file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/data_asset.h"
#include "engine/data/template.h"

namespace engine {

class Resources {
 public:
  // The assets folder (default: the one the build was made from, or what --assets gave).
  static void setRoot(const std::filesystem::path& assetsDir);
  static const std::filesystem::path& root();
  // `<root>/Resources`.
  static std::filesystem::path resourceFolder();

  // The file a name resolves to, if any. Names that climb out of the folder ("..") or are
  // absolute resolve to nothing.
  static std::optional<std::filesystem::path> find(std::string_view name);

  static std::optional<std::string> loadText(std::string_view name);
  static std::optional<std::vector<uint8_t>> loadBytes(std::string_view name);
  // Member order as in the file.
  static std::optional<nlohmann::ordered_json> loadJson(std::string_view name);

  // A template or data asset stored in the resource folder ("Pets/Cat" is
  // `<root>/Resources/Pets/Cat.json`). Null when missing; an error is logged only when the
  // file is there but broken.
  static std::shared_ptr<const Template> loadTemplate(std::string_view name);
  template <class T>
  static std::shared_ptr<const T> loadData(std::string_view name) {
    if (!find(name)) return nullptr;
    return DataAssets::load<T>("Resources/" + std::string(name));
  }
};

// Reads a whole file; nullopt when it cannot be opened.
std::optional<std::string> readFileText(const std::filesystem::path& file);
// Reads at most `limit` + 1 bytes of a file, so that a file past the limit is told from one at
// it; nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& file, size_t limit);

// A relative '/'-separated path that stays inside its folder: no "..", no root, no empty
// or "." components, no backslashes.
bool isSafeRelativePath(std::string_view path);

}  // namespace engine
