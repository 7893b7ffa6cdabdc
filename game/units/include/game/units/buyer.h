#pragma once
// A buyer: a unit that the level spawns with the pet kind it wants; it takes a pet from an
// aviary of that kind, pays at the cash desk and leaves.

#include "engine/core.h"
#include "game/units/pet_type.h"
#include "game/units/unit.h"

namespace petshop {

class Aviary;
class Pet;

class Buyer : public Unit {
 public:
  engine::Ref<engine::SceneObject> petHolder;  // where a taken pet sits

  PetType Type = PetType::Hamster;  // the wanted kind; set by the level before the buyer starts
  engine::Ref<petshop::Aviary> Aviary;  // the aviary it last arrived at
  engine::Ref<petshop::Pet> Pet;        // the pet it took

  bool HasPet() const { return Pet.get() != nullptr; }
  engine::SceneObject* PetHolder() const { return petHolder.get(); }

  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "Buyer"; }
};

}  // namespace petshop
