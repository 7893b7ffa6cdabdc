/*
 * Creates the wait and move abilities from their data, binding each to one unit, and plays the
 * wait's animation.
 */
#include "game/units/generic_abilities.h"

#include "game/units/unit.h"

namespace petshop {

std::unique_ptr<Ability> AbilityData_Wait::CreateImplementation(AbilityDataPtr data,
                                                                Unit& u) const {
  return std::make_unique<Ability_Wait>(std::move(data), u);
}

void Ability_Wait::Play() {
  Ability::Play();
  // Without data or an animator the wait still plays, just with no animation.
  if (dataExt && unit->Animator()) unit->Animator()->Play(dataExt->animation);
}

std::unique_ptr<Ability> AbilityData_Move::CreateImplementation(AbilityDataPtr data,
                                                                Unit& u) const {
  return std::make_unique<Ability_Move>(std::move(data), u);
}

}  // namespace petshop
