/*
 * Registers the buyer abilities and the world components of the main loop with the data system,
 * binding each text name to a type and its members. It has to run before anything looks these
 * names up.
 */
#include "game/world/loop_types.h"

#include "engine/data/data_asset.h"
#include "engine/data/registry.h"
#include "engine/data/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/world_label.h"
#include "game/units/ability_registration.h"
#include "game/units/buyer.h"
#include "game/units/buyer_abilities.h"
#include "game/world/animal_place.h"
#include "game/world/tomato_spawner.h"

namespace petshop {

void RegisterLoopTypes() {
  // The names are strings separate from the members, so renaming a member in code leaves the data
  // name as it was; changing the string is what affects data.
  registerAbility<AbilityData_BuyerMoveAviary>("AbilityData_BuyerMoveAviary", [](auto& t) {
    t.field("speed", &AbilityData_BuyerMoveAviary::speed)
        .field("waitTimeMin", &AbilityData_BuyerMoveAviary::waitTimeMin)
        .field("waitTimeMax", &AbilityData_BuyerMoveAviary::waitTimeMax);
  });
  // Has no fields to bind, but still needs registering so that its name is known.
  registerAbility<AbilityData_BuyerTakePet>("AbilityData_BuyerTakePet", [](auto&) {});
  registerAbility<AbilityData_BuyerMoveKassa>("AbilityData_BuyerMoveKassa", [](auto& t) {
    t.field("speed", &AbilityData_BuyerMoveKassa::speed);
  });
  registerAbility<AbilityData_BuyerGiveMoney>("AbilityData_BuyerGiveMoney", [](auto& t) {
    t.field("waitTime", &AbilityData_BuyerGiveMoney::waitTime);
  });
  registerAbility<AbilityData_BuyerMoveAway>("AbilityData_BuyerMoveAway", [](auto& t) {
    t.field("speed", &AbilityData_BuyerMoveAway::speed);
  });

  engine::registerComponent<Buyer>("Buyer", [](auto& t) {
    // animator and moveAgent are declared in Unit, so they are bound through that class and listed
    // here again for Buyer.
    t.field("animator", &Unit::animator)
        .field("moveAgent", &Unit::moveAgent)
        .field("startAbilities", &Buyer::startAbilities)
        .field("petHolder", &Buyer::petHolder)
        .field("emojiGroup", &Buyer::emojiGroup);
  });
  engine::registerComponent<AnimalPlace>("AnimalPlace", [](auto& t) {
    t.field("type", &AnimalPlace::type)
        .field("model", &AnimalPlace::model)
        .field("counterText", &AnimalPlace::counterText);
  });
  // tomatoTemplate is followed by rootComponent, which names the component expected on the
  // template's root.
  engine::registerComponent<TomatoSpawner>("TomatoSpawner", [](auto& t) {
    t.field("grownDelayMin", &TomatoSpawner::grownDelayMin)
        .field("grownDelayMax", &TomatoSpawner::grownDelayMax)
        .field("grownTimeMin", &TomatoSpawner::grownTimeMin)
        .field("grownTimeMax", &TomatoSpawner::grownTimeMax)
        .field("tomatoTemplate", &TomatoSpawner::tomatoTemplate)
        .rootComponent("Tomato");
  });
}

}  // namespace petshop
