#pragma once
// A soft dark disc on the floor under a character or a pet, so it reads as standing
// on the ground. It follows its object over the floor without turning with it, and fades
// out as the object rises (a pet carried on the hero's back casts none). Only the picture
// needs it: without a display it is not moved.
//
//   {"type": "BlobShadow", "fields": {"size": 0.9, "alpha": 0.35}}

#include "engine/core.h"

namespace petshop {

class BlobShadow : public engine::Component {
 public:
  float size = 0.8f;          // metres across, > 0
  float alpha = 0.35f;        // darkness at the centre, 0..1
  float floorHeight = 0.05f;  // metres: drawn this high, over the floor and the pens' boards
  float fadeHeight = 0.6f;    // metres above the floor at which it is gone, > 0

  // The disc's object, made on creation (a copy of an object keeps the one it carries).
  engine::Ref<engine::SceneObject> disc;

  void onCreate() override;
  void lateUpdate() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "BlobShadow"; }

  // The disc's object name, so code that walks children can tell it apart.
  static constexpr const char* kDiscName = "BlobShadowDisc";
};

}  // namespace petshop
