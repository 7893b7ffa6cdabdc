#include "game/autoplay/auto_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/ui/joystick.h"
#include "engine/ui/selectable.h"
#include "game/ui/ui_main.h"
#include "game/ui/well_done_panel.h"
#include "game/units/pet.h"
#include "game/world/aviary.h"
#include "game/world/facade.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/level_objects.h"
#include "game/world/player_controller.h"
#include "game/world/tomato.h"
#include "game/world/tomato_hub.h"

namespace petshop {

namespace {

engine::Ref<AutoPlayer> g_instance;

float flatDistance(const engine::Vec3& a, const engine::Vec3& b) {
  return glm::length(engine::Vec2(a.x - b.x, a.z - b.z));
}

// Where to stand to be inside a pen's trigger without walking into the pen: just in front of
// its open side (the pen's local +z), where buyers and the hero come in.
// The trigger reaches 2 units out and the fence stands at 1.5; the hero's capsule (radius 0.3)
// still touches the trigger from 2.05 without touching the fence.
engine::Vec3 penFront(const Aviary& a) {
  return a.transform().transformPoint({0, 0, 2.05f});
}

// An open pen the hero stands in (he can only leave through its open side).
const Aviary* penAround(const Level& level, const engine::Vec3& p) {
  for (const auto& r : level.Aviaries())
    if (const Aviary* a = r.get(); a && a->Stage() == AviaryStage::Open) {
      const engine::Vec3 local = a->transform().inverseTransformPoint(p);
      if (std::abs(local.x) < 1.5f && std::abs(local.z) < 1.5f) return a;
    }
  return nullptr;
}

// The cash desk's trigger lies on the desk's customer-free side (its local -z).
engine::Vec3 deskSpot(const Kassa& k) {
  return k.transform().transformPoint({0, 0, -1.6f});
}

int liveFollowers(const PlayerController& hero) {
  return int(std::count_if(hero.FollowPets.begin(), hero.FollowPets.end(),
                           [](const engine::Ref<Pet>& p) { return p.alive(); }));
}

}  // namespace

const char* AutoPlayer::GoalName(Goal g) {
  switch (g) {
    case Goal::Idle:
      return "idle";
    case Goal::Build:
      return "build";
    case Goal::Collect:
      return "collect";
    case Goal::Deliver:
      return "deliver";
    case Goal::Gather:
      return "gather";
    case Goal::Tame:
      return "tame";
  }
  return "?";
}

AutoPlayer* AutoPlayer::Install() {
  if (AutoPlayer* p = g_instance.get()) return p;
  engine::Engine& eng = engine::Engine::get();
  engine::SceneObject* o = eng.createObject("AutoPlayer");
  eng.markPersistent(*o);
  AutoPlayer* p = o->addComponent<AutoPlayer>();
  // PETSHOP_AUTOPLAY_TRACE=1 logs every change of plan, to see where a run loses time.
  const char* trace = std::getenv("PETSHOP_AUTOPLAY_TRACE");
  p->trace_ = trace && *trace && *trace != '0';
  g_instance = p;
  return p;
}

void AutoPlayer::onDisable() {
  Hold({0, 0});
}

void AutoPlayer::Hold(engine::Vec2 stick) {
  // Looked up by the screen's name only until found, not every frame.
  if (!joystick_) joystick_ = Facade::GameJoystick();
  if (engine::ui::Joystick* j = joystick_.get()) j->setOverride(stick);
}

void AutoPlayer::update() {
  const float dt = engine::gameTime().deltaTime;
  // A pop-up panel waits for its button: read it for a moment, then press it.
  if (UIMain* ui = UIMain::main()) {
    WellDonePanel* panel = ui->wellDonePanel.get();
    if (panel && panel->object().activeInHierarchy()) {
      Hold({0, 0});
      panelTimer_ += dt;
      if (panelTimer_ >= panelReadTime)
        if (engine::ui::Button* b = panel->confirmButton.get()) b->click();
      return;
    }
  }
  panelTimer_ = 0;
  thinkTimer_ -= dt;
  if (thinkTimer_ <= 0) {
    thinkTimer_ = thinkInterval;
    Think();
  }
  Steer(dt);
}

// ---- deciding ----------------------------------------------------------------------------------

void AutoPlayer::Think() {
  PlayerController* hero = PlayerController::Instance();
  Level* level = Level::Instance();
  if (!hero || !level) {
    goal_ = Goal::Idle;
    return;
  }
  const engine::Vec3 me = hero->transform().position();
  const int balance = hero->Balance();
  const int followers = liveFollowers(*hero);
  const int tomatoes = hero->Tomatos();

  Goal goal = Goal::Idle;
  engine::Vec3 target = me;
  float stop = 0.2f;
  float best = std::numeric_limits<float>::max();
  auto consider = [&](Goal g, const engine::Vec3& where, float stopAt, float score) {
    if (score < best) best = score, goal = g, target = where, stop = stopAt;
  };

  // 1. A price sign that the balance covers: go and stand on it until it opens. Only whole
  //    prices: the payment steps grow, and a balance smaller than the step pays nothing.
  for (const auto& r : level->Aviaries()) {
    Aviary* a = r.get();
    if (!a || a->Stage() != AviaryStage::Build) continue;
    const int owed = a->BuildCost() - a->SpendToBuild;
    if (owed <= balance)
      consider(Goal::Build, penFront(*a), 0.15f, flatDistance(me, a->transform().position()));
  }
  const LevelObjects& live = LevelObjects::get();
  for (TomatoHub* h : live.beds.items()) {
    if (h->Mode() != TomatoHubMode::Build) continue;
    const int owed = h->BuildCost() - h->SpendToBuild;
    if (owed <= balance)
      consider(Goal::Build, h->transform().position(), 0.15f,
               flatDistance(me, h->transform().position()));
  }

  // The nearest open pen of a kind with room left (a full pen takes no pet; its buyers make
  // room again).
  auto penFor = [&](PetType t) -> Aviary* {
    Aviary* found = nullptr;
    float d = std::numeric_limits<float>::max();
    for (const auto& r : level->Aviaries())
      if (Aviary* a = r.get();
          a && a->Stage() == AviaryStage::Open && a->Type() == t && a->PetCount() < a->capacity)
        if (float da = flatDistance(me, a->transform().position()); da < d) d = da, found = a;
    return found;
  };

  if (goal == Goal::Idle) {
    Kassa* kassa = Kassa::Instance();
    const int onDesk = kassa ? kassa->Balance() : 0;

    // Wild pets the gun can tame now, nearest first.
    Pet* wild = nullptr;
    float wildDist = std::numeric_limits<float>::max();
    if (hero->CanTame() || tomatoes > 0)
      for (Pet* p : live.pets.items()) {
        if (p->IsTamed || !p->CanTame()) continue;
        float d = flatDistance(me, p->transform().position());
        if (p == chase_.get())
          d -= 1.5f;  // keep after the pet already chased unless one is much nearer
        if (d < wildDist) wildDist = d, wild = p;
      }
    chase_ = wild;
    // Ripe tomatoes, nearest first.
    Tomato* ripe = nullptr;
    float ripeDist = std::numeric_limits<float>::max();
    for (Tomato* t : live.tomatoes.items()) {
      if (t->mode != Tomato::Mode::readyForPickup) continue;
      if (float d = flatDistance(me, t->transform().position()); d < ripeDist)
        ripeDist = d, ripe = t;
    }
    Aviary* home = nullptr;
    for (const auto& f : hero->FollowPets)
      if (Pet* p = f.get())
        if ((home = penFor(p->type))) break;

    // A round: stock up on tomatoes, tame as many pets as there are tomatoes and room, lead
    // them home, collect the desk on the way when it is worth it.
    const bool full = followers >= hero->PetCapacity();
    const int room = hero->PetCapacity() - followers;
    const int wanted = std::min(hero->maxTomatos, std::max(room, 1));
    const bool stockingUp = ripe && hero->CanPickupTomato() && tomatoes < wanted &&
                            (goal_ == Goal::Gather || tomatoes == 0);
    if (home && (full || (followers > 0 && ((tomatoes == 0 && !ripe) || !wild)))) {
      consider(Goal::Deliver, penFront(*home), 0.2f, 0);
    } else if (kassa && onDesk >= collectAt && followers == 0 && tomatoes == 0) {
      consider(Goal::Collect, deskSpot(*kassa), 0.2f, 0);
    } else if (stockingUp) {
      consider(Goal::Gather, ripe->transform().position(), gatherDistance, 0);
    } else if (wild && tomatoes > 0 && !full) {
      consider(Goal::Tame, wild->transform().position(), tameDistance, 0);
    } else if (ripe && hero->CanPickupTomato() && !full) {
      consider(Goal::Gather, ripe->transform().position(), gatherDistance, 0);
    } else if (home) {
      consider(Goal::Deliver, penFront(*home), 0.2f, 0);
    } else if (kassa && onDesk > 0) {
      consider(Goal::Collect, deskSpot(*kassa), 0.2f, 0);
    }
  }

  // Inside a pen the way to anywhere else starts at its open side.
  if (goal != Goal::Idle)
    if (const Aviary* pen = penAround(*level, me)) {
      const engine::Vec3 local = pen->transform().inverseTransformPoint(target);
      if (std::abs(local.x) > 1.5f || std::abs(local.z) > 1.5f)
        target = penFront(*pen), stop = 0.3f;
    }

  if ((goal != goal_ || flatDistance(target, target_) > 1.0f) && trace_)
    engine::Log::info("autoplay " + std::to_string(int(engine::gameTime().time)) +
                      "s: " + GoalName(goal) + " at (" + std::to_string(target.x) + ", " +
                      std::to_string(target.z) + ") from (" + std::to_string(me.x) + ", " +
                      std::to_string(me.z) + "), balance " + std::to_string(balance) +
                      ", tomatoes " + std::to_string(tomatoes) + ", followers " +
                      std::to_string(followers));
  if (goal != goal_) progressTimer_ = 0, lastCheckDist_ = flatDistance(me, target), stuckCount_ = 0;
  goal_ = goal;
  target_ = target;
  stopDistance_ = stop;
}

// ---- steering ----------------------------------------------------------------------------------

void AutoPlayer::Steer(float dt) {
  PlayerController* hero = PlayerController::Instance();
  if (!hero || goal_ == Goal::Idle) {
    Hold({0, 0});
    return;
  }
  const engine::Vec3 me = hero->transform().position();
  engine::Vec3 to = target_ - me;
  to.y = 0;
  const float dist = glm::length(to);
  if (dist <= stopDistance_) {
    // Aiming and gathering need the target ahead: turn toward it with a light touch,
    // otherwise stand still.
    const bool aim = goal_ == Goal::Tame || goal_ == Goal::Gather;
    const engine::Vec3 f = hero->transform().forward();
    if (aim && dist > 1e-3f &&
        glm::dot(glm::normalize(engine::Vec2(f.x, f.z)), engine::Vec2(to.x, to.z) / dist) <
            aimCosine)
      Hold(engine::Vec2(to.x, to.z) / dist * 0.05f);
    else
      Hold({0, 0});
    progressTimer_ = 0;
    lastCheckDist_ = dist;
    return;
  }
  engine::Vec2 dir(to.x / dist, to.z / dist);

  // Little progress for a while (a wall, a pen, a queue of buyers): step aside for a moment.
  progressTimer_ += dt;
  if (progressTimer_ >= stuckTime) {
    if (lastCheckDist_ - dist < 0.25f && sidestepTimer_ <= 0) {
      // Longer detours each time, alternating sides, so a long fence is walked around.
      ++stuckCount_;
      sidestepTimer_ = 0.6f * float(std::min(stuckCount_, 6));
      sidestepSign_ = -sidestepSign_;
    } else if (lastCheckDist_ - dist >= 0.25f) {
      stuckCount_ = 0;
    }
    progressTimer_ = 0;
    lastCheckDist_ = dist;
  }
  if (sidestepTimer_ > 0) {
    sidestepTimer_ -= dt;
    const engine::Vec2 side(-dir.y * sidestepSign_, dir.x * sidestepSign_);
    dir = glm::normalize(side * 0.9f + dir * 0.3f);
  }
  // Slow down near a stopping point so the hero does not overshoot small triggers, and near
  // what the cones must keep in sight.
  const float slowWithin = (goal_ == Goal::Tame || goal_ == Goal::Gather) ? 2.5f : 0.8f;
  const float speed = std::clamp((dist - stopDistance_) / slowWithin + 0.15f, 0.15f, 1.0f);
  Hold(dir * speed);
}

}  // namespace petshop
