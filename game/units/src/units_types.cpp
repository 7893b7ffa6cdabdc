/*
 * Registers the enums, records, components and abilities of the units with the engine, each under
 * a text name. A field entry pairs such a name with a member pointer, so a C++ member can be
 * renamed freely while the string has to stay as the data spells it. The members listed are
 * settings; values worked out during play, such as a pet's fireTimer or a zone's checkTimer, are
 * left out.
 */
#include "game/units/units_types.h"

#include "engine/data/data_asset.h"
#include "engine/data/registry.h"
#include "engine/data/template.h"
#include "engine/render/mesh_renderer.h"
#include "game/units/ability_registration.h"
#include "game/units/ai_zone.h"
#include "game/units/blob_shadow.h"
#include "game/units/buyer_look.h"
#include "game/units/generic_abilities.h"
#include "game/units/model_view.h"
#include "game/units/part_motion.h"
#include "game/units/pet.h"
#include "game/units/pet_abilities.h"
#include "game/units/pet_model.h"
#include "game/units/polygon3d.h"
#include "game/units/spawn_zone.h"
#include "game/world/cone_vision.h"
#include "units_types_internal.h"

namespace petshop {

void RegisterUnitsTypes() {
  // The names follow the enumerators letter for letter, small initials included, as in Cat beside
  // dog. Tidying their case here would change what the data has to say.
  engine::registerEnum<PetType>({{"Hamster", PetType::Hamster},
                                 {"Cat", PetType::Cat},
                                 {"penguin", PetType::penguin},
                                 {"dog", PetType::dog},
                                 {"piggy", PetType::piggy},
                                 {"panda", PetType::panda},
                                 {"Parrot", PetType::Parrot},
                                 {"Kangaroo", PetType::Kangaroo}});
  engine::registerEnum<GridType>({{"Hex", GridType::Hex}, {"Border", GridType::Border}});

  // ---- abilities ----
  registerAbility<AbilityData_Wait>(
      "AbilityData_Wait", [](auto& t) { t.field("animation", &AbilityData_Wait::animation); });
  // Registers no speed, unlike the follow and walk abilities below, so data has no field for one
  // here.
  registerAbility<AbilityData_Move>("AbilityData_Move", [](auto& t) {
    t.field("moveCheckTime", &AbilityData_Move::moveCheckTime);
  });
  // The distance is given as two ends, playerDistMin and playerDistMax. The next two follow
  // abilities use dist with distDelta instead, so their settings cannot be copied across as they
  // stand.
  registerAbility<AbilityData_FollowHero>("AbilityData_FollowHero", [](auto& t) {
    t.field("playerDistMin", &AbilityData_FollowHero::playerDistMin)
        .field("playerDistMax", &AbilityData_FollowHero::playerDistMax)
        .field("speed", &AbilityData_FollowHero::speed)
        .field("moveCheckTime", &AbilityData_FollowHero::moveCheckTime);
  });
  registerAbility<AbilityData_FollowHeroStack>("AbilityData_FollowHeroStack", [](auto& t) {
    t.field("dist", &AbilityData_FollowHeroStack::dist)
        .field("distDelta", &AbilityData_FollowHeroStack::distDelta)
        .field("speed", &AbilityData_FollowHeroStack::speed)
        .field("moveCheckTime", &AbilityData_FollowHeroStack::moveCheckTime);
  });
  // Uses the same four names as AbilityData_FollowHeroStack but binds them to members of its own,
  // so a change to one ability does not reach the other.
  registerAbility<AbilityData_PetFollowBuyer>("AbilityData_PetFollowBuyer", [](auto& t) {
    t.field("dist", &AbilityData_PetFollowBuyer::dist)
        .field("distDelta", &AbilityData_PetFollowBuyer::distDelta)
        .field("speed", &AbilityData_PetFollowBuyer::speed)
        .field("moveCheckTime", &AbilityData_PetFollowBuyer::moveCheckTime);
  });
  registerAbility<AbilityData_PetRunAway>("AbilityData_PetRunAway", [](auto& t) {
    t.field("moveCheckTime", &AbilityData_PetRunAway::moveCheckTime)
        .field("speed", &AbilityData_PetRunAway::speed)
        .field("alarmDist", &AbilityData_PetRunAway::alarmDist);
  });
  // Has the same two fields as AbilityData_PetWalkZone and is registered apart from it, so each
  // keeps its own speed and check time.
  registerAbility<AbilityData_PetWalkAviary>("AbilityData_PetWalkAviary", [](auto& t) {
    t.field("moveCheckTime", &AbilityData_PetWalkAviary::moveCheckTime)
        .field("speed", &AbilityData_PetWalkAviary::speed);
  });
  registerAbility<AbilityData_PetWalkZone>("AbilityData_PetWalkZone", [](auto& t) {
    t.field("moveCheckTime", &AbilityData_PetWalkZone::moveCheckTime)
        .field("speed", &AbilityData_PetWalkZone::speed);
  });

  // ---- units ----
  engine::registerComponent<MoveAgent>("MoveAgent", [](auto& t) {
    t.field("agent", &MoveAgent::agent).field("checkDist", &MoveAgent::checkDist);
  });
  // SpawnZone::TemplateKind searches raw template data for a component named Pet with a field
  // named type. Renaming either string here without changing it there would make every template
  // count as the default kind.
  engine::registerComponent<Pet>("Pet", [](auto& t) {
    // The first two members belong to the base class Unit but are listed among Pet's own fields.
    // mainRenderer may stay empty, as ModelView fills it in when it finds none set, and without a
    // model the pet's own object is the one that grows. A firePrepareTime of 0 fires without a
    // wait.
    t.field("animator", &Unit::animator)
        .field("moveAgent", &Unit::moveAgent)
        .field("type", &Pet::type)
        .field("cost", &Pet::cost)
        .field("startAbilities", &Pet::startAbilities)
        .field("waitAbilities", &Pet::waitAbilities)
        .field("followAbilities", &Pet::followAbilities)
        .field("aviaryAbilities", &Pet::aviaryAbilities)
        .field("buyerFollowAbilities", &Pet::buyerFollowAbilities)
        .field("firePrepareTime", &Pet::firePrepareTime)
        .field("tameFX", &Pet::tameFX)
        .field("mainRenderer", &Pet::mainRenderer)
        .field("model", &Pet::model);
  });

  engine::registerRecord<ModelPart>("ModelPart", [](auto& t) {
    t.field("shape", &ModelPart::shape)
        .field("position", &ModelPart::position)
        .field("rotation", &ModelPart::rotation)
        .field("scale", &ModelPart::scale)
        .field("color", &ModelPart::color);
  });
  // An empty node builds the whole model below the object; a name puts just that node's mesh on
  // the object itself.
  engine::registerComponent<ModelView>("ModelView", [](auto& t) {
    t.field("model", &ModelView::model).field("node", &ModelView::node);
  });
  // stride, armSwing, tailWag and lookAround are angles in degrees, and fullSpeed is in units per
  // second. breath is a share of the size: 0.04 makes the body up to 4 percent taller and 2
  // percent wider. pose raises a stepLength below 0.05 and a fullSpeed below 0.01 to those values,
  // so 0 does not divide by zero.
  engine::registerComponent<PartMotion>("PartMotion", [](auto& t) {
    t.field("stride", &PartMotion::stride)
        .field("armSwing", &PartMotion::armSwing)
        .field("bob", &PartMotion::bob)
        .field("stepLength", &PartMotion::stepLength)
        .field("fullSpeed", &PartMotion::fullSpeed)
        .field("breath", &PartMotion::breath)
        .field("tailWag", &PartMotion::tailWag)
        .field("lookAround", &PartMotion::lookAround)
        .field("hop", &PartMotion::hop);
  });
  engine::registerComponent<PetModel>("PetModel",
                                      [](auto& t) { t.field("parts", &PetModel::parts); });
  engine::registerComponent<BlobShadow>("BlobShadow", [](auto& t) {
    t.field("size", &BlobShadow::size)
        .field("alpha", &BlobShadow::alpha)
        .field("floorHeight", &BlobShadow::floorHeight)
        .field("fadeHeight", &BlobShadow::fadeHeight);
  });
  // Each colour list goes with the parts list of its group, such as shirts with shirtParts, and an
  // empty colour list leaves its parts as they are. The picked values are results of Apply and so
  // have no field.
  engine::registerComponent<BuyerLook>("BuyerLook", [](auto& t) {
    t.field("shirts", &BuyerLook::shirts)
        .field("skins", &BuyerLook::skins)
        .field("hairs", &BuyerLook::hairs)
        .field("trousers", &BuyerLook::trousers)
        .field("shirtParts", &BuyerLook::shirtParts)
        .field("skinParts", &BuyerLook::skinParts)
        .field("hairParts", &BuyerLook::hairParts)
        .field("trouserParts", &BuyerLook::trouserParts)
        .field("hairStyles", &BuyerLook::hairStyles);
  });

  // ---- zones ----
  RegisterAIZoneType();  // beside the physics code it needs
  // The root component named here is the one Spawn looks for on each new instance; an instance
  // without it is logged and destroyed.
  engine::registerRecord<SpawnData>("SpawnData", [](auto& t) {
    t.field("petTemplate", &SpawnData::petTemplate)
        .rootComponent("Pet")
        .field("count", &SpawnData::count);
  });
  // The rows are called SpawnData in the data, like their record type, though the member is
  // spawnData. checkTime is the number of seconds between checks, and spawnCount is the most pets
  // one timed check may add.
  engine::registerComponent<SpawnZone>("SpawnZone", [](auto& t) {
    t.field("checkTime", &SpawnZone::checkTime)
        .field("spawnCount", &SpawnZone::spawnCount)
        .field("SpawnData", &SpawnZone::spawnData);
  });

  engine::registerComponent<Polygon3D>("Polygon3D", [](auto& t) {
    t.field("points", &Polygon3D::points).field("IsLoop", &Polygon3D::IsLoop);
  });
  // Materials have no file form yet: the line material is set in code.
  engine::registerComponent<Polygon3DHelper>("Polygon3DHelper", [](auto& t) {
    t.field("boxHeight", &Polygon3DHelper::boxHeight)
        .field("lineWidth", &Polygon3DHelper::lineWidth);
  });

  // ---- the hero's cones ----
  engine::registerComponent<ConeVision>("ConeVision", [](auto& t) {
    // In this component raycastMask is the one name that differs from its member,
    // raycastLayerNames, so a search for one will not turn up the other.
    t.field("visionDistance", &ConeVision::visionDistance)
        .field("fieldOfView", &ConeVision::fieldOfView)
        .field("raycastMask", &ConeVision::raycastLayerNames)
        .field("meshFilter", &ConeVision::meshFilter)
        .field("meshRenderer", &ConeVision::meshRenderer)
        .field("raycastCount", &ConeVision::raycastCount)
        .field("meshHeight", &ConeVision::meshHeight)
        .field("coneColor", &ConeVision::coneColor);
  });

  // The fly texts, pet indicators and billboards register with RegisterFeedbackTypes() of the
  // game's screens.
}

}  // namespace petshop
