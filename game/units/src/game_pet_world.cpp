// The game's answers to what pets ask: the hero, the level's aviaries and buyers.

#include <algorithm>

#include "game/units/ai_zone.h"
#include "game/units/buyer.h"
#include "game/units/pet.h"
#include "game/units/pet_world.h"
#include "game/world/aviary.h"
#include "game/world/level.h"
#include "game/world/player_controller.h"

namespace petshop {

namespace {

// Keeps no state of its own: the hero and the level are looked up again on each call, so either
// may appear or vanish between calls. With no hero, questions get false, -1, null or a zero
// vector, and the fire commands do nothing.
class GamePetWorld final : public PetWorld {
 public:
  bool HeroExists() const override { return PlayerController::Instance() != nullptr; }
  engine::Vec3 HeroPosition() const override {
    const PlayerController* pc = PlayerController::Instance();
    // The zero vector also stands for a missing hero, so callers who need to tell the two apart
    // ask HeroExists first.
    return pc ? pc->transform().position() : engine::Vec3(0);
  }
  bool CanTame() const override {
    const PlayerController* pc = PlayerController::Instance();
    return pc && pc->CanTame();
  }
  bool CanFireTomato() const override {
    const PlayerController* pc = PlayerController::Instance();
    return pc && pc->CanFireTomato();
  }
  void FireStart() override {
    if (PlayerController* pc = PlayerController::Instance()) pc->FireStart();
  }
  void FireStop() override {
    if (PlayerController* pc = PlayerController::Instance()) pc->FireStop();
  }
  void FireTomato(Pet& pet) override {
    if (PlayerController* pc = PlayerController::Instance()) pc->FireTomato(pet);
  }
  // Matches by address. Index 0 is the front of the line; -1 means there is no hero or the pet is
  // not in it.
  int FollowIndex(const Pet& pet) const override {
    const PlayerController* pc = PlayerController::Instance();
    if (!pc) return -1;
    const auto& line = pc->FollowPets;
    auto it = std::find_if(line.begin(), line.end(),
                           [&](const engine::Ref<Pet>& p) { return p.get() == &pet; });
    return it == line.end() ? -1 : int(it - line.begin());
  }
  Pet* FollowPet(int i) const override {
    const PlayerController* pc = PlayerController::Instance();
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (!pc || i < 0 || size_t(i) >= pc->FollowPets.size()) return nullptr;
    return pc->FollowPets[size_t(i)].get();
  }
  const AIZone* NearAviaryZone() const override {
    const PlayerController* pc = PlayerController::Instance();
    Aviary* av = pc ? pc->NearAviary() : nullptr;
    return av ? av->GetAIZone() : nullptr;
  }
  // Counts aviaries in any stage, unlike HasOpenAviary. The result is a position in the level's
  // list, and the first match wins.
  int FirstAviaryIndex(PetType t) const override {
    const Level* level = Level::Instance();
    if (!level) return -1;
    const auto& list = level->Aviaries();
    for (size_t i = 0; i < list.size(); ++i)
      if (const Aviary* av = list[i].get(); av && av->Type() == t) return int(i);
    return -1;
  }
  bool HasOpenAviary(PetType t) const override {
    const Level* level = Level::Instance();
    if (!level) return false;
    for (const auto& ref : level->Aviaries())
      if (const Aviary* av = ref.get(); av && av->Stage() == AviaryStage::Open && av->Type() == t)
        return true;
    return false;
  }
  engine::Vec3 AviaryPosition(Aviary& av) const override { return av.transform().position(); }
  void RemoveFromAviary(Aviary& av, Pet& pet) override {
    // Removes each entry that refers to this pet; a pet not in the list changes nothing.
    std::erase_if(av.Pets, [&](const engine::Ref<Pet>& p) { return p.get() == &pet; });
  }
  Aviary* BuyerAviary(Buyer& b) const override { return b.Aviary.get(); }
  engine::SceneObject* BuyerPetHolder(Buyer& b) const override { return b.PetHolder(); }
  engine::Vec3 BuyerPosition(Buyer& b) const override { return b.transform().position(); }
};

// Not owned. Null selects the built-in game world.
PetWorld* g_installed = nullptr;

}  // namespace

PetWorld& PetWorld::Current() {
  // Built on the first call and kept, so the returned reference stays usable after another world
  // is installed.
  static GamePetWorld game;
  return g_installed ? *g_installed : game;
}

// The caller keeps ownership and must keep the object alive until another is installed. Passing
// null goes back to the game's own world.
void PetWorld::Install(PetWorld* w) {
  g_installed = w;
}

}  // namespace petshop
