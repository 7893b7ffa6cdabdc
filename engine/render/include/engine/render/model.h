#pragma once
// Models from binary glTF files (.glb): a tree of named nodes, each with its place relative to
// its parent and, optionally, a mesh whose sub-meshes each have a material (base colour and
// blend mode). Files come from outside the program: a broken one is refused with one line
// saying why, never a crash.
//
//   std::string why;
//   auto model = engine::loadModel("Models/Cat", &why);  // Resources/Models/Cat.glb, cached
//   if (!model) engine::Log::warning(why);

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

// Limits of what a model file may ask for, checked before anything is built.
inline constexpr size_t kMaxModelFileBytes = 32u << 20;
inline constexpr size_t kMaxModelVertices = 1u << 20;  // in all meshes together
inline constexpr size_t kMaxModelNodes = 4096;
inline constexpr size_t kMaxModelDepth = 64;  // nodes nested in each other

struct ModelNode {
  std::string name;
  int parent = -1;  // index of the parent node, always before this one; -1 for a root
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  std::shared_ptr<Mesh> mesh;  // null for a node without a mesh; shared, never changed
  // One per sub-mesh of `mesh`; copy them before changing one.
  std::vector<std::shared_ptr<const Material>> materials;
};

class Model {
 public:
  std::vector<ModelNode> nodes;  // parents before their children

  // The first node of that name, or null.
  const ModelNode* find(std::string_view name) const;
};

// Reads a binary glTF file. Null on failure, with `error` saying why in one line.
std::shared_ptr<const Model> readModel(std::span<const uint8_t> bytes, std::string& error);

// The model `name` of the resource folder (".glb" added), read once and kept. Null when it is
// missing or broken; `error` (when given) then says why, naming the file.
std::shared_ptr<const Model> loadModel(std::string_view name, std::string* error = nullptr);
void clearModelCache();

}  // namespace engine
