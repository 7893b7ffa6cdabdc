/*
 * Runs the hero: each frame the joystick becomes a turn and a step, while contact with a place
 * decides, by the layer of the touched object, whether following pets are handed over, coins are
 * paid in or the desk is emptied. Coins go through SetBalance, and payments to aviaries and
 * gardens share one time gate and one growing instalment. Tomatoes in hand are the children of
 * tomatoHolder, so picking up and throwing work by changing parents inside coroutines. start() has
 * to restore the balance before StoreData will write one.
 */
#include "game/world/player_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/anim/animator.h"
#include "engine/data/template.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/particles.h"
#include "engine/ui/joystick.h"
#include "game/save/player_data.h"
#include "game/save/save_load_agent.h"
#include "game/units/helper.h"
#include "game/units/pet.h"
#include "game/world/aviary.h"
#include "game/world/coin.h"
#include "game/world/coin_pile.h"
#include "game/world/facade.h"
#include "game/world/feel.h"
#include "game/world/gun_morpher.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/messenger.h"
#include "game/world/tomato.h"
#include "game/world/tomato_hub.h"
#include "game/world/world_events.h"

namespace petshop {

namespace {

engine::Ref<PlayerController> g_instance;

constexpr float kPi = std::numbers::pi_v<float>;
// Shortest time between two payments. Aviaries and gardens are measured against the same
// lastCoinSpend, so together they take at most ten instalments a second.
constexpr auto kPaymentGate = std::chrono::milliseconds(100);

// `from` turned toward `to` by at most maxRadians, keeping its length.
engine::Vec3 rotateTowards(engine::Vec3 from, engine::Vec3 to, float maxRadians) {
  const float len = glm::length(from);
  // A zero vector has no direction, and dividing by its length would give NaN.
  if (len <= 0 || glm::length(to) <= 0) return from;
  const engine::Vec3 a = from / len, b = glm::normalize(to);
  // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN.
  const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
  // Within reach the result is exactly the target direction, so the turn never overshoots and
  // swings back.
  if (angle <= maxRadians) return b * len;
  engine::Vec3 axis = glm::cross(a, b);
  // Opposite vectors have a zero cross product and so no axis of their own; a hero told to turn
  // right round does it about the vertical.
  if (glm::length(axis) < 1e-6f) axis = engine::kUp;
  return glm::angleAxis(maxRadians, glm::normalize(axis)) * a * len;
}

}  // namespace

PlayerController* PlayerController::Instance() {
  return g_instance.get();
}

Aviary* PlayerController::NearAviary() const {
  return nearAviary_.get();
}

void PlayerController::onCreate() {
  g_instance = this;
}

void PlayerController::onDestroy() {
  // Clears the pointer only if it is still this object, so a controller created before the old one
  // is destroyed stays registered.
  if (g_instance.get() == this) g_instance = nullptr;
}

// ---- balance and counters --------------------------------------------------------------------

void PlayerController::SetBalance(int v) {
  // Set before the equality test, because a restored balance that equals the current one must
  // still unlock StoreData.
  balanceSet_ = true;
  if (v == balance_) return;
  balance_ = v;
  OnBalanceChange();
}

// Counts what hangs on the holder. A tomato still flying to the hero is not included until
// PickupTomatoCrt parents it, and a thrown one drops out as soon as it is detached.
int PlayerController::Tomatos() const {
  return tomatoHolder ? int(tomatoHolder->childCount()) : 0;
}

bool PlayerController::CanTame() const {
  return Tomatos() > 0 && int(FollowPets.size()) < petCapacity;
}

// FollowPets grows only when a throw has landed, so the Firing() test matters: with room for 3 and
// 2 following, the size stays 2 during the flight and a second throw would pass the capacity test
// too.
bool PlayerController::CanFireTomato() const {
  return Tomatos() > 0 && !Firing() && int(FollowPets.size()) < petCapacity;
}

void PlayerController::ShowGun(bool on) {
  if (gunGO) gunGO->setActive(on);
}

void PlayerController::PlayLayer1(const char* state) {
  if (engine::Animator* a = animator.get(); a && a->layerCount() > 1) a->play(state, 1);
}

// Zero ends the gathering look and resets the gun. A positive count starts the morph loop only if
// none is running, so going from 1 to 2 does not start a second one.
void PlayerController::SetGatherCount(int v) {
  gatherCount_ = v;
  ShowGun(v > 0);
  if (gunFXgather) gunFXgather->setActive(v > 0);
  PlayLayer1(v > 0 ? "Gather" : "Idle");
  if (v <= 0) {
    gatherMorphCtr.stop();
    gatherMorphCtr = {};
    if (GunMorpher* m = gunGO ? gunGO->getComponent<GunMorpher>() : nullptr) m->Reset();
  } else if (!gatherMorphCtr.running()) {
    gatherMorphCtr = startRoutine(GatherMorphCrt(), "GatherMorphCrt");
  }
}

void PlayerController::SetFireCount(int v) {
  fireCount_ = v;
  // A throw in progress keeps the gun out even at count 0. FireTomatoCrt calls this again with the
  // same count when it ends, and that call puts the gun away.
  const bool on = v > 0 || Firing();
  ShowGun(on);
  PlayLayer1(on ? "Gather" : "Idle");
}

// Has no end of its own: it repeats the morph until SetGatherCount stops the routine. The gun is
// looked up again on each round, so it may appear, vanish or be disabled meanwhile. The one-frame
// wait is needed then, as a loop without a suspension would never give control back.
engine::Routine PlayerController::GatherMorphCrt() {
  for (;;) {
    GunMorpher* m = gunGO ? gunGO->getComponent<GunMorpher>() : nullptr;
    if (m && m->isActiveAndEnabled())
      co_await m->MorphGather();
    else
      co_await engine::nextFrame();
  }
}

// ---- frame ----------------------------------------------------------------------------------

void PlayerController::start() {
  if (!floatingJoystick) floatingJoystick = Facade::GameJoystick();
  if (!floatingJoystick)
    engine::Log::warning("PlayerController '" + object().name() +
                         "': no joystick on the play screen; the hero stands still");
  RestoreData();
}

void PlayerController::update() {
  Move(engine::gameTime().deltaTime);
  if (maxText) {
    // Full means either no room for another follower, or the gather effect showing while the hero
    // already carries maxTomatos.
    const bool full = int(FollowPets.size()) == petCapacity ||
                      (gunFXgather && gunFXgather->activeInHierarchy() && Tomatos() == maxTomatos);
    if (maxText->activeSelf() != full) maxText->setActive(full);
  }
}

void PlayerController::Move(float dt) {
  engine::ui::Joystick* stick = floatingJoystick.get();
  if (stick && stick->object().activeInHierarchy())
    moveDir = engine::kForward * stick->vertical() + engine::kRight * stick->horizontal();
  else
    moveDir = engine::Vec3(0);

  bool moving = false;
  const float amount = glm::length(moveDir);
  // A centred stick skips the whole step, gravity included, so a hero at rest is not moved at all.
  if (amount > 0) {
    engine::Transform& t = transform();
    // The speed is in radians per second. How far the stick is pushed has no effect on the turn,
    // since rotateTowards uses only its direction.
    const engine::Vec3 forward = rotateTowards(t.forward(), moveDir, playerRotationSpeed * dt);
    t.setForward(forward);
    // The step follows the new facing, not the stick, so a sharp change of direction is walked as
    // a curve. Stick deflection scales the speed: at 0.5 with playerMoveSpeed 6 the hero covers 3
    // units a second. Gravity is a constant sinking speed and does not build up.
    const engine::Vec3 motion =
        (glm::normalize(forward) * playerMoveSpeed * amount - engine::kUp * playerGravity) * dt;
    if (engine::CharacterController* cc = charController.get(); cc && cc->isActiveAndEnabled())
      cc->move(motion);
    else
      t.setPosition(t.position() + motion);
    if (OnPlayerMove) OnPlayerMove(t.position());
    moving = true;
  }
  // The clip is started only when the state changes; playing it each frame would keep restarting
  // it.
  if (moving != isMove) {
    isMove = moving;
    if (engine::Animator* a = animator.get(); a && a->layerCount() > 0)
      a->play(moving ? "Run" : "Idle", 0);
  }
}

// ---- tomatoes -------------------------------------------------------------------------------

engine::Vec3 PlayerController::TomatoStackPosition(int n, engine::Vec3 offset) {
  // Two columns filled from the bottom, with n counted from 1: tomato 1 sits at -x and 2 at +x,
  // both at height 0, then 3 at -x one offset.y higher.
  const float x = (n % 2 == 1) ? -offset.x : offset.x;
  return {x, float((n - 1) / 2) * offset.y, 0};
}

void PlayerController::PickupTomato(Tomato& tomato) {
  startRoutine(PickupTomatoCrt(tomato.ref<Tomato>()), "PickupTomatoCrt");
}

engine::Routine PlayerController::PickupTomatoCrt(engine::Ref<Tomato> tomato) {
  // Counts tomatoes on their way to the hero. It is lowered right after the flight, ahead of the
  // early exits, so a tomato destroyed in the air does not leave it raised.
  ++pickupCrts;
  engine::Ref<engine::SceneObject> obj = tomato ? tomato->object().ref() : nullptr;
  if (obj) obj->setParent(nullptr, true);
  const engine::Vec3 start = obj ? obj->transform().position() : engine::Vec3(0);
  engine::Transform* hero = &transform();
  const float h = pickupFlyH;
  co_await Helper::Crt(pickupFlyTime, [obj, hero, start, h](float t) {
    engine::SceneObject* o = obj.get();
    if (!o) return;
    // Worked out anew on each step, so the tomato still arrives when the hero walks on. The sine
    // adds nothing at both ends and the full h halfway.
    const engine::Vec3 end = hero->transformPoint(engine::kUp);
    o->transform().setPosition(start + (end - start) * std::clamp(t, 0.0f, 1.0f) +
                               engine::kUp * (std::sin(kPi * t) * h));
  });
  --pickupCrts;
  engine::SceneObject* o = obj.get();
  if (!o || o->destroying()) co_return;
  if (!tomatoHolder) {
    engine::Log::error("PlayerController '" + object().name() + "': no tomatoHolder");
    co_return;
  }
  o->setParent(tomatoHolder.get(), false);
  // Read after parenting, so the count includes this tomato and is the 1-based place that
  // TomatoStackPosition expects.
  const int n = int(tomatoHolder->childCount());
  o->transform().setLocalPosition(TomatoStackPosition(n, tomatoHolderOffset));
  o->transform().setLocalScale(tomatoHolderScale);
  Feel::Pop(*o, 0.35f, 0.22f);
}

void PlayerController::FireTomato(Pet& pet) {
  fireCrt = startRoutine(FireTomatoCrt(pet.ref<Pet>()), "FireTomatoCrt");
}

// Order of a throw: the pet is told, the gun morphs, the last tomato leaves the stack and flies,
// then it bursts and the pet joins FollowPets. Pet and tomato are held as references and tested
// again after each wait, because either can be destroyed meanwhile.
engine::Routine PlayerController::FireTomatoCrt(engine::Ref<Pet> pet) {
  if (pet) pet->TameStart();
  if (GunMorpher* m = gunGO ? gunGO->getComponent<GunMorpher>() : nullptr;
      m && m->isActiveAndEnabled())
    co_await m->MorphFire();

  engine::SceneObject* muzzle = gunFXfireHolder ? gunFXfireHolder.get() : &object();
  if (gunFXfire) gunFXfire->instantiate(muzzle);
  engine::Ref<engine::SceneObject> tomato;
  if (tomatoHolder && tomatoHolder->childCount() > 0) {
    tomato = tomatoHolder->child(tomatoHolder->childCount() - 1)->ref();
    tomato->setParent(nullptr, true);
  }
  const engine::Vec3 start = muzzle->transform().position();
  const float h = tomatoFireH;
  // Kept outside the lambda so that the last known position remains the goal if the pet disappears
  // during the flight.
  engine::Vec3 target = pet ? pet->transform().position() : start;
  co_await Helper::Crt(0.35f, [tomato, pet, start, h, &target](float t) {
    if (pet) target = pet->transform().position();
    engine::SceneObject* o = tomato.get();
    if (!o) return;
    // The way across is done in the first half and the rest is a drop: at t = 0.25 the tomato is
    // halfway, at 0.5 it is above the pet at full height h, and from there it falls straight down.
    const float k = std::clamp(std::min(1.0f, 2 * t), 0.0f, 1.0f);
    o->transform().setPosition(start + (target - start) * k +
                               engine::kUp * (h * std::sin(kPi * t)));
  });

  if (engine::SceneObject* o = tomato.get()) {
    if (Tomato* tc = o->getComponent<Tomato>()) tc->FireSplashFX();
    engine::Engine::get().destroy(o);
  }
  if (Pet* p = pet.get()) {
    p->TameEnd();
    FollowPets.push_back(pet);
  }
  co_await engine::nextFrame();
  // Must be cleared before SetFireCount, which asks Firing(); otherwise the gun would stay out
  // after the last throw.
  fireCrt = {};
  SetFireCount(fireCount_);
}

// ---- places ---------------------------------------------------------------------------------

void PlayerController::onTriggerEnter(engine::Collider& other) {
  OnEnterTrigger(other.object());
}
void PlayerController::onTriggerStay(engine::Collider& other) {
  OnStayTrigger(other.object());
}
void PlayerController::onTriggerExit(engine::Collider&) {
  OnExitTrigger();
}

void PlayerController::OnEnterTrigger(engine::SceneObject& trigger) {
  if (engine::Layers::name(trigger.layer()) != "Aviary") return;
  Aviary* av = Helper::GetComponentInParentRecursive<Aviary>(&trigger);
  if (!av || av->Stage() != AviaryStage::Open) return;
  nearAviary_ = av;
  // The loop erases from FollowPets, so it walks a copy.
  const std::vector<engine::Ref<Pet>> snapshot = FollowPets;
  for (const auto& ref : snapshot) {
    Pet* pet = ref.get();
    if (!pet || pet->Type() != av->Type()) continue;
    // Asked again for each matching pet, because every delivery adds one to the aviary. Pets that
    // find no room go on following.
    if (av->IsFull()) break;
    pet->ToAviary(av);
    std::erase(FollowPets, ref);
    av->Pets.push_back(ref);
    if (engine::SceneObject* model = av->model.get()) Feel::Pop(*model, 0.12f, 0.3f);
    Messenger::Send(PetGainData{pet->Type()});
    SaveLoadAgent::RequestSave();  // the collection displays have counted it
  }
}

// The time is noted only when a payment passes, so refused calls do not postpone the next one:
// with calls at 0, 40, 80 and 120 ms, those at 0 and 120 pay.
bool PlayerController::PaymentGate() {
  const WallTime now = engine::Engine::get().clock().now();
  // The minimum time point cannot be subtracted from: it only means "never paid".
  if (lastCoinSpend != WallTime::min() && now - lastCoinSpend < kPaymentGate) return false;
  lastCoinSpend = now;
  return true;
}

// Each payment is larger than the last by moneyTransferSpeed, but never more than the hero has or
// the place still needs. With 50 coins, 20 owed, coinTransfer 1 and moneyTransferSpeed 2, the
// steps are 1, 3, 5, 7 and 4, which leaves 30 coins.
int PlayerController::PayStep(int owed) {
  const int d = std::min({balance_, coinTransfer, owed});
  SetBalance(balance_ - d);
  coinTransfer += moneyTransferSpeed;
  return d;
}

void PlayerController::OnStayTrigger(engine::SceneObject& trigger) {
  const std::string& layer = engine::Layers::name(trigger.layer());
  if (layer == "Aviary") {
    // The aviary may sit on a parent of the touched object, while a TomatoHub has to be on that
    // very object.
    if (Aviary* av = Helper::GetComponentInParentRecursive<Aviary>(&trigger)) PayAviary(*av);
  } else if (layer == "TomatoHub") {
    if (TomatoHub* hub = trigger.getComponent<TomatoHub>()) PayGarden(*hub);
  } else if (layer == "Kassa") {
    CollectCoins();
  }
}

namespace {

// A coin for show, from the hero into the place; it is gone on arrival.
void flyShowCoin(engine::Vec3 from, engine::Vec3 to) {
  // The payment is already booked when this runs, so without a desk or a coin only the show is
  // lost.
  Kassa* kassa = Kassa::Instance();
  Coin* coin = kassa ? kassa->CreateCoin(from) : nullptr;
  if (!coin) return;
  engine::Ref<engine::SceneObject> o = coin->object().ref();
  coin->Fly(from, to, 0.15f, [o] {
    if (o) engine::Engine::get().destroy(o.get());
  });
}

}  // namespace

void PlayerController::PayAviary(Aviary& av) {
  if (av.Stage() != AviaryStage::Build || balance_ <= 0) return;
  // Tested last, so that contact with a place that cannot be paid does not use up the gate.
  if (!PaymentGate()) return;
  const int d = PayStep(av.BuildCost() - av.SpendToBuild);
  av.SpendToBuild += d;
  av.UpdateCostText();
  flyShowCoin(transform().position(), av.transform().position());
  if (av.SpendToBuild >= av.BuildCost()) {
    // Opening also ends the payments, since the stage test at the top then turns further calls
    // away. It comes before the level check and the save request, so both find the aviary open.
    av.SetStage(AviaryStage::Open);
    if (engine::SceneObject* model = av.model.get()) Feel::Pop(*model, 0.3f, 0.45f);
    if (Level* level = Level::Instance()) level->CheckAviaryStages();
    WorldEvents::get().OnCompleteBuyAviaryItem(std::string(PetTypeName(av.Type())));
    SaveLoadAgent::RequestSave();
    OnCompleteBuyAviaryItem();
  }
}

void PlayerController::PayGarden(TomatoHub& hub) {
  if (hub.Mode() != TomatoHubMode::Build || balance_ <= 0) return;
  if (!PaymentGate()) return;
  const int d = PayStep(hub.BuildCost() - hub.SpendToBuild);
  hub.SpendToBuild += d;
  hub.UpdateCostText();
  flyShowCoin(transform().position(), hub.transform().position());
  if (hub.SpendToBuild >= hub.BuildCost()) {
    hub.SetMode(TomatoHubMode::Open);
    if (engine::SceneObject* model = hub.model.get()) Feel::Pop(*model, 0.3f, 0.45f);
    WorldEvents::get().OnCompleteBuyGardenItem(hub.object().name());
    SaveLoadAgent::RequestSave();
    OnCompleteBuyGardenItem();
  }
}

void PlayerController::CollectCoins() {
  Kassa* kassa = Kassa::Instance();
  CoinPile* pile = kassa ? kassa->GetCoinPile() : nullptr;
  if (!pile) return;
  const engine::Vec3 above = transform().position() + engine::kUp;
  int sum = 0, count = 0;
  for (engine::SceneObject* item : pile->AllItems()) {
    Coin* coin = item->getComponent<Coin>();
    // Contact repeats while the coins are still in the air; skipping those keeps them from being
    // credited twice.
    if (!coin || coin->InFly()) continue;
    engine::Ref<engine::SceneObject> o = item->ref();
    coin->Fly(item->transform().position(), above, engine::gameRandom().range(0.1f, 0.25f), [o] {
      if (o) engine::Engine::get().destroy(o.get());
    });
    sum += coin->Value;
    ++count;
  }
  if (count == 0) return;
  SetBalance(balance_ + sum);
  WorldEvents::get().OnCoinsCollected(pile->transform().position(), sum);
  WorldEvents::get().OnFlyText(above, "+" + std::to_string(sum) + "<sprite index=0>",
                               engine::Color(0, 1, 0, 1));
  if (engine::ParticleBurst* fx = pickupMoneyFX.get()) {
    fx->transform().setPosition(transform().position());
    fx->play();
  }
}

// ---- saving ---------------------------------------------------------------------------------

void PlayerController::StoreData() {
  // A save before the first frame (a focus change while the level loads) must not overwrite
  // the balance that has not been read yet.
  if (!balanceSet_) return;
  // Coins lying on the desk belong to the hero once the game is closed: the stored balance
  // counts them. Coins already flying to him were credited when they took off.
  int onDesk = 0;
  // With a balance of 40, three coins of value 5 lying on the desk and one in flight, 55 is
  // stored.
  if (Kassa* kassa = Kassa::Instance())
    if (CoinPile* pile = kassa->GetCoinPile())
      for (engine::SceneObject* item : pile->AllItems())
        if (Coin* c = item->getComponent<Coin>(); c && !c->InFly()) onDesk += c->Value;
  PlayerData::Instance().Vars.Set(kBalanceKey, std::to_string(balance_ + onDesk));
}

void PlayerController::RestoreData() {
  // Going through SetBalance also marks the balance as read, which is what lets StoreData write.
  SetBalance(
      PlayerData::Instance().RestoreInt(kBalanceKey, startMoney, 0, PlayerData::kMaxStoredCount));
}

// Points a copied hero at the objects of its own copy. gunFXfire is not in the list because it is
// a template to instantiate from, not an object in the scene.
void PlayerController::remapReferences(const engine::CloneMap& map) {
  charController = map.map(charController);
  animator = map.map(animator);
  maxText = map.map(maxText);
  pickupMoneyFX = map.map(pickupMoneyFX);
  tutorArrow = map.map(tutorArrow);
  floatingJoystick = map.map(floatingJoystick);
  tomatoHolder = map.map(tomatoHolder);
  gunGO = map.map(gunGO);
  gunFXgather = map.map(gunFXgather);
  gunFXfireHolder = map.map(gunFXfireHolder);
}

}  // namespace petshop
