#pragma once
// Data assets: typed JSON files loaded once and shared read-only.
//
//   struct PetData : engine::DataAsset { float speed = 1; std::string title; };
//   engine::registerDataAsset<PetData>("PetData", [](auto& t) {
//     t.field("speed", &PetData::speed).field("title", &PetData::title);
//   });
//   std::shared_ptr<const PetData> cat = engine::DataAssets::load<PetData>("data/Cat");
//
// A data asset file is {"format": "data", "type": "PetData", "fields": {...}}. Every load of
// the same file returns the same instance.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace engine {

class DataAsset {
 public:
  virtual ~DataAsset() = default;
  // The path it was loaded from, as a reference names it ("data/Cat"); "" when made in code.
  const std::string& assetPath() const { return assetPath_; }
  // The registered type name.
  const std::string& assetType() const { return assetType_; }

 private:
  friend class DataAssets;
  std::string assetPath_;
  std::string assetType_;
};

class DataAssets {
 public:
  // `path` is relative to the assets folder, with or without ".json". Null, with the reason
  // logged, when the file is missing, broken or of another type.
  template <class T>
  static std::shared_ptr<const T> load(std::string_view path) {
    std::string error;
    auto asset = loadAny(path, &error);
    if (!asset) {
      Log::error(error);
      return nullptr;
    }
    auto typed = std::dynamic_pointer_cast<const T>(asset);
    if (!typed)
      Log::error("data asset " + std::string(path) + " is a " + asset->assetType() + ", not " +
                 registeredName(typeid(T), "the requested type"));
    return typed;
  }
  // Any type; on failure `error` gets the one-line reason and nothing is logged.
  static std::shared_ptr<const DataAsset> loadAny(std::string_view path,
                                                  std::string* error = nullptr);
  // Forgets every cached asset (tests, or after the assets folder changed).
  static void clearCache();
};

// Where an "@path" reference points: `<assets>/<path>[.json]`; nullopt for paths that leave
// the assets folder.
std::optional<std::filesystem::path> resolveAssetPath(std::string_view path);
// The path as it is shown in messages, relative to the assets folder ("scenes/Shop.json").
std::string displayPath(const std::filesystem::path& file);

}  // namespace engine
