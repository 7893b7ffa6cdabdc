#pragma once
// A pet: a unit that appears wild in a spawn zone, is tamed by the hero, follows him in a
// trailing stack, lives in an aviary and is finally carried off by a buyer. Each of those
// situations runs its own ability list.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core.h"
#include "game/units/ability.h"
#include "game/units/pet_type.h"
#include "game/units/unit.h"
#include "game/world/ivision_check.h"

namespace engine {
class Material;
class MeshRenderer;
class Template;
}  // namespace engine

namespace petshop {

class Aviary;
class Buyer;
class SpawnZone;
class ConeVision;

class Pet : public Unit, public IVisionCheck {
 public:
  // ---- authored ----
  PetType type = PetType::Hamster;
  int cost = 5;                                      // coins a buyer pays
  std::vector<AbilityDataPtr> startAbilities;        // wild, in the spawn zone
  std::vector<AbilityDataPtr> waitAbilities;         // growing in, being tamed, jumping
  std::vector<AbilityDataPtr> followAbilities;       // after taming
  std::vector<AbilityDataPtr> aviaryAbilities;       // inside an aviary
  std::vector<AbilityDataPtr> buyerFollowAbilities;  // walking after a buyer
  float firePrepareTime = 1;                       // seconds in the fire cone before the hero fires
  std::shared_ptr<const engine::Template> tameFX;  // the taming effect; may be empty
  std::shared_ptr<engine::Material> tamedMaterial;  // added while tamed; may be empty
  engine::Ref<engine::MeshRenderer> mainRenderer;
  engine::Ref<engine::SceneObject>
      model;  // scaled while growing in (the pet's own object when empty)

  // ---- what the marker above the pet follows ----
  // Every frame: the aim 0..1 (0 once tamed) and whether the hero looks at a pet he cannot
  // tame yet.
  engine::Event<float, bool> OnCaptureChange;
  // Once grown in: the number of the aviary that unlocks this kind (1 for the first).
  engine::Event<int> OnUnlockLevel;

  // ---- run time ----
  bool IsTamed = false;
  bool inVision = false;
  float fireTimer = 0;  // seconds left before the hero fires

  PetType Type() const { return type; }
  int Cost() const { return cost; }
  SpawnZone* GetSpawnZone() const;
  void SetSpawnZone(SpawnZone* z);
  Buyer* BuyerFollow() const;
  engine::Vec3 BuyerFollowPosition() const;
  // An open aviary of this pet's kind exists in the level.
  bool CanTame() const;

  void TameStart();
  void TameEnd();
  void ToAviary(Aviary* av);
  void ToBuyer(Buyer* b, std::function<void()> onComplete);

  // IVisionCheck
  void OnVisionEnter(ConeVision& v) override;
  void OnVisionLeave(ConeVision& v) override;
  bool IsVisible(ConeVision& v) override;

  void start() override;
  void update() override;
  // Joins and leaves the level's live pets (LevelObjects).
  void onEnable() override;
  void onDisable() override;
  // A pet removed while the hero looks at it gives back its share of the counts.
  void onDestroy() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "Pet"; }

  // Index of the first aviary of kind `t` in the level's list, or -1.
  static int FirstAviaryIndex(PetType t);

 private:
  engine::Routine AppearCrt();
  engine::Routine JumpAviaryCrt(engine::Vec3 target);
  // Lets scripted motion move the object without the agent pulling it back.
  void setAgentFollowsObject(bool follows);
  engine::Routine JumpBuyerCrt(engine::Ref<Buyer> b, std::function<void()> onComplete);
  engine::SceneObject& modelObject();

  engine::Ref<SpawnZone> spawnZone_;
  engine::Ref<Buyer> buyerFollow_;
  engine::Ref<ConeVision> seenBy_;  // the cone that counts this pet
};

}  // namespace petshop
