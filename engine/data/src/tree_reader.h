#pragma once
// Builds object trees from scene and template JSON, and writes them back.

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/data/registry.h"

namespace engine::detail {

// How deep objects may nest in one scene or template file (a root is level 1). Each level
// takes two of the file's JSON levels (the object and its children list), so this stays well
// inside kMaxJsonDepth and a too-deep tree is reported with its object path.
constexpr size_t kMaxObjectDepth = 100;

// Builds the objects of one file. Everything is built inactive, so no component callback
// runs before all references are resolved; activate() then applies the file's flags.
class TreeReader {
 public:
  explicit TreeReader(std::string file) : ctx_(std::move(file)) {}

  ReadContext& context() { return ctx_; }
  const std::string& error() const { return ctx_.error(); }
  bool failed() const { return ctx_.failed(); }

  // Builds `in` and its subtree as a root of `scene` or a child of `parent`. `slot` names it
  // in messages until its name is read ("objects[2]"). Null after a failure.
  SceneObject* build(const DataJson& in, Scene& scene, SceneObject* parent,
                     const std::string& slot);
  // Resolves the "#id" references; false on the first dangling one.
  bool finish() { return ctx_.resolveReferences(); }
  // Gives every built root the active flag of its file (this runs onCreate and onEnable).
  void activate();
  // Destroys everything built so far.
  void discard();
  std::vector<SceneObject*> roots() const;

 private:
  SceneObject* buildObject(const DataJson& in, Scene& scene, SceneObject* parent,
                           const std::string& parentPath, const std::string& slot, size_t depth);
  bool buildComponent(const DataJson& in, SceneObject& object, const std::string& path);

  struct Root {
    Ref<SceneObject> object;
    bool active = true;
  };
  ReadContext ctx_;
  std::vector<Root> roots_;
};

// Writes objects with their registered components; "#id" only where something points.
DataJson writeTree(const std::vector<const SceneObject*>& roots);

// Checks the top level of an asset file: an object whose "format" is `format` and whose other
// keys are among `keys`. Fails through ctx.
bool checkTopLevel(const DataJson& doc, const char* format, std::initializer_list<const char*> keys,
                   ReadContext& ctx);

}  // namespace engine::detail
