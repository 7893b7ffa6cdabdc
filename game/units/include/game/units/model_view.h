#pragma once
// A look from a model file (Resources/Models/*.glb). Without `node`, the model's whole tree of
// parts is built under this object (each part a child named after it); with `node`, only that
// part's mesh is drawn on this object, which keeps its own place (templates that arrange the
// parts themselves, the buyers say). Materials are copied per object, so recolouring one
// object leaves the others alone. A missing or broken model leaves the object bare and logs
// one warning naming the file.
//
//   {"type": "ModelView", "fields": {"model": "Models/Cat"}}
//   {"type": "ModelView", "fields": {"model": "Models/Buyer", "node": "Shirt"}}

#include <cstdint>
#include <span>
#include <string>

#include "engine/core.h"

namespace engine {
class MeshRenderer;
}

namespace petshop {

class ModelView : public engine::Component {
 public:
  std::string model;
  std::string node;

  // Builds the parts (once; a copy of a built object keeps the copied parts). The part named
  // "Body", else the first one with a mesh, becomes a sibling Pet's main renderer.
  void onCreate() override;
  const char* typeName() const override { return "ModelView"; }

 private:
  bool built_ = false;
};

// The `.glb` check of --check-assets: "" for a model the game can show, else why not.
std::string CheckModelFile(std::span<const uint8_t> bytes);

}  // namespace petshop
