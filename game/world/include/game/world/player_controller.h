#pragma once
// The hero: steered with the joystick, owns the coin balance, the carried tomatoes, the pets
// that follow him and the gun; delivers pets into aviaries, pays into build places and
// collects the coins at the cash desk.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core.h"
#include "game/save/isaveable.h"

namespace engine {
class Animator;
class CharacterController;
class Collider;
class ParticleBurst;
class Template;
namespace ui {
class Joystick;
}
}  // namespace engine

namespace petshop {

class Aviary;
class Pet;
class Tomato;
class TomatoHub;

class PlayerController : public engine::Component, public ISaveable {
 public:
  using WallTime = std::chrono::system_clock::time_point;

  // ---- authored ----
  int startMoney = 150;            // balance when nothing is saved
  int moneyTransferSpeed = 1;      // growth of the payment step per payment
  float playerMoveSpeed = 1;       // units per second at full deflection
  float playerGravity = 1;         // downward units per second while walking
  float playerRotationSpeed = 10;  // radians per second
  int petCapacity = 5;
  engine::Ref<engine::CharacterController> charController;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::SceneObject> maxText;  // "full" label over the hero
  engine::Ref<engine::ParticleBurst> pickupMoneyFX;
  engine::Ref<engine::SceneObject> tutorArrow;
  engine::Ref<engine::ui::Joystick> floatingJoystick;  // found on the first frame
  float pickupFlyTime = 0.25f;                         // seconds
  float pickupFlyH = 0.1f;
  int maxTomatos = 6;
  engine::Ref<engine::SceneObject> tomatoHolder;    // its children are the carried tomatoes
  engine::Vec3 tomatoHolderOffset{0.15f, 0.2f, 0};  // x: column offset, y: row height
  engine::Vec3 tomatoHolderScale{1, 1, 1};
  float tomatoFireH = 0.5f;
  engine::Ref<engine::SceneObject> gunGO;  // carries a GunMorpher
  engine::Ref<engine::SceneObject> gunFXgather;
  engine::Ref<engine::SceneObject> gunFXfireHolder;   // muzzle point
  std::shared_ptr<const engine::Template> gunFXfire;  // muzzle flash; may be empty

  // ---- events ----
  engine::Event<> OnCompleteBuyAviaryItem;
  engine::Event<> OnCompleteBuyGardenItem;
  engine::Event<> OnBalanceChange;  // only when the value really changes
  std::function<void(engine::Vec3)> OnPlayerMove;

  // ---- run time ----
  engine::Vec3 moveDir{0, 0, 0};
  bool isMove = false;
  int pickupCrts = 0;  // pickups still in flight
  engine::RoutineHandle fireCrt;
  std::vector<engine::Ref<Pet>> FollowPets;  // in taming order
  int coinTransfer = 1;                      // current payment step, coins
  WallTime lastCoinSpend = WallTime::min();
  engine::RoutineHandle gatherMorphCtr;

  static PlayerController* Instance();

  int Balance() const { return balance_; }
  void SetBalance(int v);
  int GatherCount() const { return gatherCount_; }
  void SetGatherCount(int v);
  int FireCount() const { return fireCount_; }
  void SetFireCount(int v);

  int Tomatos() const;
  bool CanPickupTomato() const { return Tomatos() + pickupCrts < maxTomatos; }
  bool CanTame() const;
  bool CanFireTomato() const;
  int PetCapacity() const { return petCapacity; }
  Aviary* NearAviary() const;
  engine::SceneObject* TutorArrow() const { return tutorArrow.get(); }
  bool Firing() const { return fireCrt.running(); }

  void PickupTomato(Tomato& tomato);
  void FireTomato(Pet& pet);
  void GatherStart() { SetGatherCount(gatherCount_ + 1); }
  void GatherStop() { SetGatherCount(gatherCount_ - 1); }
  void FireStart() { SetFireCount(fireCount_ + 1); }
  void FireStop() { SetFireCount(fireCount_ - 1); }

  // Local position of the n-th carried tomato (n from 1): two columns, a row every two.
  static engine::Vec3 TomatoStackPosition(int n, engine::Vec3 offset);

  void StoreData() override;
  void RestoreData() override;

  // Reads the stick and moves; `dt` is the frame time.
  void Move(float dt);
  // The three trigger reactions, by the trigger object's layer.
  void OnEnterTrigger(engine::SceneObject& trigger);
  void OnStayTrigger(engine::SceneObject& trigger);
  void OnExitTrigger() { coinTransfer = 1; }

  void onCreate() override;
  void onDestroy() override;
  void start() override;
  void update() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "PlayerController"; }

  static constexpr const char* kBalanceKey = "PlayerController.Balance";

 private:
  engine::Routine PickupTomatoCrt(engine::Ref<Tomato> tomato);
  engine::Routine FireTomatoCrt(engine::Ref<Pet> pet);
  engine::Routine GatherMorphCrt();
  // Shared by both build places: at most one payment per 0.1 s of wall-clock time, and the
  // growing step (capped by the balance and by what is still owed), taken off the balance.
  bool PaymentGate();
  int PayStep(int owed);
  void PayAviary(Aviary& av);
  void PayGarden(TomatoHub& hub);
  void CollectCoins();
  void PlayLayer1(const char* state);
  void ShowGun(bool on);

  int balance_ = 0;
  bool balanceSet_ = false;  // restored or set: from then on it may be stored
  int gatherCount_ = 0;
  int fireCount_ = 0;
  engine::Ref<Aviary> nearAviary_;
};

}  // namespace petshop
