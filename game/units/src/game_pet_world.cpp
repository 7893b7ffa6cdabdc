// The game's answers to what pets ask: the hero, the level's aviaries and buyers.

#include "game/units/pet.h"
#include "game/units/pet_world.h"

namespace petshop {

namespace {

// Until the world's scene components are in place, pets see no hero and no aviary: they
// wander, cannot be tamed, and nothing else reacts.
class GamePetWorld final : public PetWorld {
 public:
  bool HeroExists() const override { return false; }
  engine::Vec3 HeroPosition() const override { return engine::Vec3(0); }
  bool CanTame() const override { return false; }
  bool CanFireTomato() const override { return false; }
  void FireStart() override {}
  void FireStop() override {}
  void FireTomato(Pet&) override {}
  int FollowIndex(const Pet&) const override { return -1; }
  Pet* FollowPet(int) const override { return nullptr; }
  const AIZone* NearAviaryZone() const override { return nullptr; }
  int FirstAviaryIndex(PetType) const override { return -1; }
  bool HasOpenAviary(PetType) const override { return false; }
  engine::Vec3 AviaryPosition(Aviary&) const override { return engine::Vec3(0); }
  void RemoveFromAviary(Aviary&, Pet&) override {}
  Aviary* BuyerAviary(Buyer&) const override { return nullptr; }
  engine::SceneObject* BuyerPetHolder(Buyer&) const override { return nullptr; }
  engine::Vec3 BuyerPosition(Buyer&) const override { return engine::Vec3(0); }
};

PetWorld* g_installed = nullptr;

}  // namespace

PetWorld& PetWorld::Current() {
  static GamePetWorld game;
  return g_installed ? *g_installed : game;
}

void PetWorld::Install(PetWorld* w) { g_installed = w; }


}  // namespace petshop
