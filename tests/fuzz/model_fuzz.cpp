// Model files (binary glTF): any bytes make a model whose tree and meshes hold together, or
// are refused with a one-line reason.

#include "engine/render/model.h"
#include "fuzz_target.h"

PETSHOP_FUZZ_TARGET(model) {
  std::string error;
  const auto model = engine::readModel({data, size}, error);
  if (!model) {
    if (error.empty()) fuzz::fail("a model was refused without a reason");
    if (error.find('\n') != std::string::npos) fuzz::fail("a reason of more than one line");
    return 0;
  }
  if (model->nodes.size() > engine::kMaxModelNodes) fuzz::fail("more nodes than the limit");
  for (size_t i = 0; i < model->nodes.size(); ++i) {
    const engine::ModelNode& n = model->nodes[i];
    if (n.parent >= int(i)) fuzz::fail("a node before its parent");
    if (!n.mesh) continue;
    if (!n.mesh->indicesInRange()) fuzz::fail("an index past the vertices");
    if (n.materials.size() != n.mesh->subMeshCount()) fuzz::fail("a sub-mesh without material");
    if (!n.mesh->colors().empty() && n.mesh->colors().size() != n.mesh->vertexCount())
      fuzz::fail("colours that do not match the vertices");
  }
  return 0;
}
