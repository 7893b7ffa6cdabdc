#pragma once
// Templates: object trees stored as JSON that are instantiated by path.
//
//   auto pet = engine::Template::load("templates/Cat");
//   engine::SceneObject* cat = pet ? pet->instantiate() : nullptr;
//
// A template file is {"format": "template", "root": {object}}, with objects as in scene
// files (docs/asset-format.md). Each instance is built afresh from the file, so "#id"
// references inside the template point into the instance they belong to.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/core/types.h"
#include "engine/data/registry.h"

namespace engine {

class Template {
 public:
  // `path` is relative to the assets folder, with or without ".json"; cached like data
  // assets. Null, with the reason logged, when missing or broken.
  static std::shared_ptr<const Template> load(std::string_view path);
  // Like load() but quiet: the reason goes to `error`.
  static std::shared_ptr<const Template> tryLoad(std::string_view path, std::string* error);
  // Forgets every cached template (tests, or after the assets folder changed).
  static void clearCache();

  const std::string& path() const { return path_; }  // as references name it
  const std::string& file() const { return file_; }  // as messages show it
  const DataJson& root() const { return root_; }

  // A new copy under `parent` (or as a root of the active scene). Null, with the reason
  // logged, when the template cannot be built.
  SceneObject* instantiate(SceneObject* parent = nullptr) const;
  SceneObject* instantiate(const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr) const;
  // A template whose new objects instantiate templates when created (a TemplateInstance)
  // must not come back to itself: instantiate() then fails, logging the chain
  // ("templates/A -> templates/B -> templates/A"), as it does past this many nested levels.
  static constexpr size_t kMaxInstantiationDepth = 64;

  Template(std::string path, std::string file, DataJson root)
      : path_(std::move(path)), file_(std::move(file)), root_(std::move(root)) {}

 private:
  SceneObject* build(SceneObject* parent, const Vec3* position, const Quat* rotation) const;
  static std::string chainTo(const Template& again);

  std::string path_;
  std::string file_;
  DataJson root_;
};

}  // namespace engine
