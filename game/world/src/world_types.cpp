/*
 * Tells the engine's registry which enums, data assets and components the game world has, pairing
 * a text name with each value or member that data may use. One call does it all: render and shell
 * types first, then the enums, the settings asset and the components. The registered names are the
 * contract with scene files: a C++ member can be renamed freely, but a changed string no longer
 * matches the data that uses it.
 */
#include "game/world/world_types.h"

#include "world_types_internal.h"

#include "engine/anim/animator.h"
#include "engine/data/data_asset.h"
#include "engine/data/registry.h"
#include "engine/data/template.h"
#include "engine/physics/character_controller.h"
#include "engine/render/particles.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "engine/ui/world_label.h"
#include "game/save/guid.h"
#include "game/save/save_load_agent.h"
#include "game/units/ai_zone.h"
#include "game/units/buyer.h"
#include "game/world/aviary.h"
#include "game/world/camera_follow.h"
#include "game/world/coin.h"
#include "game/world/coin_pile.h"
#include "game/world/game_manager.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/player_controller.h"
#include "game/world/settings.h"
#include "game/world/template_instance.h"
#include "game/world/tomato.h"
#include "game/world/tomato_hub.h"
#include "quarn/shell/shell_types.h"

namespace petshop {

void RegisterWorldTypes() {
  RegisterWorldRenderTypes();
  // The play screen keeps its panels inside the device's safe area with the shell's container.
  Quarn::RegisterShellTypes();

  // PlayerController acts on two of these stages: it pays coins in during Build and hands over
  // pets during Open.
  engine::registerEnum<AviaryStage>({{"None", AviaryStage::None},
                                     {"Open", AviaryStage::Open},
                                     {"Build", AviaryStage::Build},
                                     {"Closed", AviaryStage::Closed}});
  // Registered ahead of TomatoHub, whose startMode field holds one of these values.
  engine::registerEnum<TomatoHubMode>(
      {{"Open", TomatoHubMode::Open}, {"Build", TomatoHubMode::Build}});
  engine::registerEnum<Tomato::Mode>({{"grown", Tomato::Mode::grown},
                                      {"readyForPickup", Tomato::Mode::readyForPickup},
                                      {"pickup", Tomato::Mode::pickup}});

  engine::registerDataAsset<DATA::Settings>("Settings", [](auto& t) {
    using S = DATA::Settings;
    // The three player values exist under the same names on PlayerController, and the three camera
    // values on CameraFollow. PlayerController::Move reads the controller's own members, so a
    // value set here affects the hero only once it has been copied there.
    t.field("playerMoveSpeed", &S::playerMoveSpeed)
        .field("playerGravity", &S::playerGravity)
        .field("playerRotationSpeed", &S::playerRotationSpeed)
        .field("mapCameraOffset", &S::mapCameraOffset)
        .field("mapCameraAngle", &S::mapCameraAngle)
        .field("mapCameraFollowSpeed", &S::mapCameraFollowSpeed)
        .field("battleStartDistance", &S::battleStartDistance)
        .field("battleEndDistance", &S::battleEndDistance)
        .field("battleStateCheckTime", &S::battleStateCheckTime)
        .field("dropDist", &S::dropDist)
        .field("dropPickupDist", &S::dropPickupDist);
  });

  engine::registerComponent<Level>("Level", [](auto& t) {
    // rootComponent belongs to the field named just before it, so it has to stay directly behind
    // buyerTemplate when the chain is edited. Note that navMeshLayers in data fills the member
    // navMeshLayerNames; the two spellings differ.
    t.field("buyerSpawnPoint", &Level::buyerSpawnPoint)
        .field("kassaMovePoint", &Level::kassaMovePoint)
        .field("buyerTemplate", &Level::buyerTemplate)
        .rootComponent("Buyer")
        .field("buyerSpawnTime", &Level::buyerSpawnTime)
        .field("buyerPerAviaryBonus", &Level::buyerPerAviaryBonus)
        .field("aviaries", &Level::aviaries)
        .field("navMeshLayers", &Level::navMeshLayerNames)
        .field("maxBuyers", &Level::maxBuyers)
        .field("crowdCapacity", &Level::crowdCapacity)
        .field("kassaQueueSpacing", &Level::kassaQueueSpacing);
  });
  engine::registerComponent<GameManager>(
      "GameManager", [](auto& t) { t.field("settings", &GameManager::settings); });

  engine::registerComponent<PlayerController>("PlayerController", [](auto& t) {
    using P = PlayerController;
    // Some names need care when tuning. moneyTransferSpeed is the number of coins by which each
    // instalment exceeds the one before, not a rate per second. playerRotationSpeed is in radians
    // per second, so about 3.14 gives half a turn each second. Of tomatoHolderOffset only x and y
    // are used: x is the distance of each column from the middle, y the height of one layer.
    t.field("startMoney", &P::startMoney)
        .field("moneyTransferSpeed", &P::moneyTransferSpeed)
        .field("playerMoveSpeed", &P::playerMoveSpeed)
        .field("playerGravity", &P::playerGravity)
        .field("playerRotationSpeed", &P::playerRotationSpeed)
        .field("petCapacity", &P::petCapacity)
        .field("charController", &P::charController)
        .field("maxText", &P::maxText)
        .field("pickupMoneyFX", &P::pickupMoneyFX)
        .field("tutorArrow", &P::tutorArrow)
        .field("floatingJoystick", &P::floatingJoystick)
        .field("pickupFlyTime", &P::pickupFlyTime)
        .field("pickupFlyH", &P::pickupFlyH)
        .field("maxTomatos", &P::maxTomatos)
        .field("tomatoHolder", &P::tomatoHolder)
        .field("tomatoHolderOffset", &P::tomatoHolderOffset)
        .field("tomatoHolderScale", &P::tomatoHolderScale)
        .field("tomatoFireH", &P::tomatoFireH)
        .field("gunGO", &P::gunGO)
        .field("gunFXgather", &P::gunFXgather)
        .field("gunFXfireHolder", &P::gunFXfireHolder)
        .field("gunFXfire", &P::gunFXfire);
  });
  engine::registerComponent<CameraFollow>("CameraFollow", [](auto& t) {
    t.field("mapCameraOffset", &CameraFollow::mapCameraOffset)
        .field("mapCameraAngle", &CameraFollow::mapCameraAngle)
        .field("mapCameraFollowSpeed", &CameraFollow::mapCameraFollowSpeed)
        .field("referenceAspect", &CameraFollow::referenceAspect)
        .field("maxFieldOfView", &CameraFollow::maxFieldOfView)
        .field("narrowWidthShare", &CameraFollow::narrowWidthShare);
  });

  engine::registerComponent<Kassa>("Kassa", [](auto& t) {
    // Kassa::CreateCoin hands out a Coin, which is why the template's root is tied to that
    // component.
    t.field("coinTemplate", &Kassa::coinTemplate)
        .rootComponent("Coin")
        .field("coinTarget", &Kassa::coinTarget)
        .field("pile", &Kassa::pile);
  });
  // The amount added to the balance when this coin is collected, and also counted by StoreData
  // while the coin lies on the desk.
  engine::registerComponent<Coin>("Coin", [](auto& t) { t.field("Value", &Coin::Value); });
  engine::registerComponent<CoinPile>("CoinPile",
                                      [](auto& t) { t.field("height", &CoinPile::height); });

  engine::registerComponent<Aviary>("Aviary", [](auto& t) {
    // buildCost is the whole price; PayAviary opens the aviary once SpendToBuild reaches it. The
    // sum already paid is progress, not level design, and has no entry here.
    t.field("type", &Aviary::type)
        .field("capacity", &Aviary::capacity)
        .field("buildCost", &Aviary::buildCost)
        .field("prevAviary", &Aviary::prevAviary)
        .field("aiZone", &Aviary::aiZone)
        .field("aroundZone", &Aviary::aroundZone)
        .field("model", &Aviary::model)
        .field("buildPlace", &Aviary::buildPlace)
        .field("lockPlace", &Aviary::lockPlace)
        .field("iconPlace", &Aviary::iconPlace)
        .field("costText", &Aviary::costText)
        .field("costFill", &Aviary::costFill);
  });
  engine::registerComponent<TomatoHub>("TomatoHub", [](auto& t) {
    // startMode is only the starting point: a bed set to Build still opens at start if the
    // restored payments cover buildCost. A bed set to Open ignores the price.
    t.field("startMode", &TomatoHub::startMode)
        .field("buildCost", &TomatoHub::buildCost)
        .field("model", &TomatoHub::model)
        .field("buildPlace", &TomatoHub::buildPlace)
        .field("costText", &TomatoHub::costText)
        .field("costFill", &TomatoHub::costFill);
  });
  engine::registerComponent<Tomato>("Tomato", [](auto& t) {
    t.field("pickupDisplaceMod", &Tomato::pickupDisplaceMod)
        .field("pickupPrepareTime", &Tomato::pickupPrepareTime)
        .field("splashFX", &Tomato::splashFX);
  });
  engine::registerComponent<TemplateInstance>("TemplateInstance", [](auto& t) {
    // The marks match what TemplateInstance::onCreate does: it copies source under its own object
    // at once, and without a source it logs an error and creates nothing.
    t.field("source", &TemplateInstance::source).required().instantiatedOnCreate();
  });

  engine::registerComponent<Buyer>("Buyer",
                                   [](auto& t) { t.field("petHolder", &Buyer::petHolder); });

  // TomatoHub uses this value as its save key. Changing it on a bed in the scene cuts the bed off
  // from the payments stored under the old one, and two beds with the same value would overwrite
  // each other.
  engine::registerComponent<GUID>("GUID", [](auto& t) { t.field("_guid", &GUID::_guid); });
  // Has no fields to fill, so the name alone is registered.
  engine::registerComponent<SaveLoadAgent>("SaveLoadAgent");

  // The screens, the fly texts, the pet indicators and the analytics component register
  // with RegisterGameUiTypes().
}

}  // namespace petshop
