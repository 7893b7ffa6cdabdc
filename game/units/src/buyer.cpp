#include "game/units/buyer.h"

#include "game/units/pet.h"

namespace petshop {

void Buyer::remapReferences(const engine::CloneMap& map) {
  Unit::remapReferences(map);
  petHolder = map.map(petHolder);
}

}  // namespace petshop
