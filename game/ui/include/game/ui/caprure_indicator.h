#pragma once
// The marker above each wild pet: a ring that fills while the hero aims at it, a lock sign
// while it cannot be tamed yet, and the number of the aviary that unlocks its kind. It follows
// the events of the pet it sits on (the nearest Pet at or above its object), from its first
// frame on.

#include "engine/core.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace petshop {

class Pet;

class CaprureIndicator : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> captureGO;  // the filling ring
  engine::Ref<engine::ui::Image> valueImg;     // filled by its fill amount
  engine::Ref<engine::SceneObject> lockGO;     // the lock sign
  engine::Ref<engine::ui::Text> levelText;

  // Fill 0..1; the ring shows only while partly filled.
  void SetValue(float value);
  void SetLock(bool locked);
  void SetUnlockLevel(int level);

  void start() override;
  void onDestroy() override;
  void remapReferences(const engine::CloneMap& map) override {
    captureGO = map.map(captureGO);
    valueImg = map.map(valueImg);
    lockGO = map.map(lockGO);
    levelText = map.map(levelText);
    pet_.reset();
  }

  const char* typeName() const override { return "CaprureIndicator"; }

 private:
  void OnCaptureChange(float value, bool locked);
  engine::Ref<Pet> pet_;  // whose events this marker follows
};

// Keeps its object turned the way the main camera faces, while anyone looks.
class Billboard : public engine::Component {
 public:
  void lateUpdate() override;
  const char* typeName() const override { return "Billboard"; }
};

}  // namespace petshop
