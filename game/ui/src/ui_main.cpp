/*
 * Manages the game's screens and fills in the play screen. UIMain registers and hides the screens
 * under its holder by object name, then opens the start screen; Show and Hide on a screen go
 * through UIMain when there is one, which adds the popup animation and raises OnUIChange.
 * UI_Ingame turns the hero's balance event into a label that counts up over frames, sends coins
 * flying to the balance icon, and polls capacity, open aviaries and the tutorial in update. UIMain
 * also links the hero's purchase events to the well-done panel.
 */
#include "game/ui/ui_main.h"

#include <algorithm>

#include "engine/core/display.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/ui/tutorial.h"
#include "game/ui/well_done_panel.h"
#include "game/units/helper.h"
#include "game/world/aviary.h"
#include "game/world/feel.h"
#include "game/world/level.h"
#include "game/world/player_controller.h"
#include "game/world/world_events.h"
#include "quarn/ads/banner_listener.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/localization/localization_text.h"

// The world's events this file listens to.
using CoinsListener = engine::Action<void(const engine::Vec3&, int)>;
using ItemListener = engine::Action<void(const std::string&)>;

namespace petshop {

namespace {
engine::Ref<UIMain> g_main;
}

// ---- screens ------------------------------------------------------------------------------

void UIComponent::Show(const UIParams* dic) {
  if (UIMain* m = UIMain::main())
    m->Show(*this);
  else
    object().setActive(true);
  // Runs right after the request, so for an animated popup OnShow comes while the animation is
  // still under way, not at its end.
  OnShow(dic);
}

void UIComponent::Hide() {
  if (UIMain* m = UIMain::main()) {
    // UIMain calls OnHide itself once the screen is off, perhaps after an animation. Calling it
    // here as well would run it twice.
    m->Hide(*this);
  } else {
    object().setActive(false);
    OnHide();
  }
}

// ---- the play screen ----------------------------------------------------------------------

engine::ui::Joystick* UI_Ingame::Joystick() const {
  return joystick.get();
}

std::string UI_Ingame::LevelLabel(int openAviaries) {
  // English until the player's table is in.
  const Quarn::LocalizationText* table = Quarn::LocalizationManager::localization_text();
  std::string label = table ? table->Get(kLevelKey, "Level {0}") : std::string("Level {0}");
  // "Level {0}" with 3 open aviaries becomes "Level 3". A translated line without the placeholder
  // is shown as it is.
  if (const size_t at = label.find("{0}"); at != std::string::npos)
    label.replace(at, 3, std::to_string(openAviaries));
  return label;
}

std::string UI_Ingame::CapacityLabel(int followers, int capacity) {
  return std::to_string(followers) + " / " + std::to_string(capacity);
}

void UI_Ingame::start() {
  hero_ = PlayerController::Instance();
  if (PlayerController* h = hero_.get()) {
    h->OnBalanceChange.add(engine::Action<void()>::bind(this, &UI_Ingame::OnBalanceChanged));
    // The balance may have been set before this listener was added, so the label is filled once by
    // hand.
    OnBalanceChanged();
  } else {
    engine::Log::warning("UI_Ingame '" + object().name() +
                         "': no hero; the balance label stays as authored");
  }
  WorldEvents::get().OnCoinsCollected.add(CoinsListener::bind(this, &UI_Ingame::OnCoinsCollected));
}

void UI_Ingame::onDestroy() {
  // The hero remembered in start is used, so the listener is taken off the same object it was
  // added to.
  if (PlayerController* h = hero_.get())
    h->OnBalanceChange.remove(engine::Action<void()>::bind(this, &UI_Ingame::OnBalanceChanged));
  if (WorldEvents* events = WorldEvents::find())
    events->OnCoinsCollected.remove(CoinsListener::bind(this, &UI_Ingame::OnCoinsCollected));
}

void UI_Ingame::OnBalanceChanged() {
  PlayerController* h = hero_.get();
  if (!h) return;
  const float target = float(h->Balance());
  // The first balance (the restored one) and money spent show at once; money earned counts
  // up, the whole difference in the same time however large it is.
  if (!counted_ || target <= shown_) {
    // The test is against the number on show, not the previous balance: with 120 shown on the way
    // to 150, a drop to 130 still counts up, while a drop to 110 shows at once.
    shown_ = target;
    countRate_ = 0;
    counted_ = true;
  } else {
    // Money earned during a count restarts it: what is left plus the new amount is spread over a
    // full kCountTime again.
    countRate_ = (target - shown_) / kCountTime;
  }
  UpdateBalanceLabel();
}

void UI_Ingame::UpdateBalanceLabel() {
  // The fraction is cut off while counting, so 12.9 shows as 12; update ends the count exactly on
  // the balance.
  if (engine::ui::Text* t = balanceText.get()) t->text = std::to_string(int(shown_));
}

void UI_Ingame::OnCoinsCollected(const engine::Vec3& from, int amount) {
  if (!engine::Display::shown() || amount <= 0 || !IsVisible() || !balanceIcon) return;
  const engine::Camera* cam = engine::Camera::main();
  UIMain* m = UIMain::main();
  engine::ui::RectTransform* canvasRect = m ? m->canvasRT.get() : nullptr;
  if (!cam || !canvasRect) return;
  const engine::Vec3 vp = cam->worldToViewportPoint(from);
  // Measured from the canvas's lower-left corner, which matches the (0, 0) anchors CoinFlightCrt
  // gives the coin.
  const engine::Vec2 start{vp.x * canvasRect->rect().width, vp.y * canvasRect->rect().height};
  const int n = std::clamp(amount, 1, kMaxFlyingCoins);
  // The canvas runs the flights, so a coin still lands when this screen hides meanwhile.
  for (int i = 0; i < n; ++i) {
    // Spreads the coins evenly from -0.5 to 0.5: three of them get sides of -120, 0 and 120 units
    // and start 0.05 seconds apart. A single coin gets 0, which also avoids dividing by zero.
    const float side = n > 1 ? float(i) / float(n - 1) - 0.5f : 0.0f;
    m->startRoutine(CoinFlightCrt(balanceIcon, start, 0.05f * float(i), side * 240.0f),
                    "CoinFlightCrt");
  }
}

engine::Routine UI_Ingame::CoinFlightCrt(engine::Ref<engine::ui::RectTransform> goal,
                                         engine::Vec2 from, float delay, float side) {
  if (delay > 0) co_await engine::seconds(delay);
  // Looked up only after the delay, because the canvas or the goal may have gone during the wait.
  UIMain* m = UIMain::main();
  if (!m || !goal) co_return;
  // On the canvas itself, above the screens: lower-left anchored canvas units.
  engine::SceneObject* coinObj = engine::Engine::get().createObject("FlyingCoin", &m->object());
  if (!coinObj) co_return;
  engine::SceneObject& coin = *coinObj;
  auto* rt = coin.addComponent<engine::ui::RectTransform>();
  rt->setAnchors({0, 0}, {0, 0});
  rt->sizeDelta = {44, 44};
  rt->anchoredPosition = from;
  auto* img = coin.addComponent<engine::ui::Image>();
  img->sprite = engine::ui::SpriteSheet::builtinIcons()->share(0);
  // A coin passing over a button must not take the press meant for it.
  img->raycastTarget = false;
  // The object can be destroyed while the flight is suspended, so references that can be tested
  // are carried over the wait instead of raw pointers.
  engine::Ref<engine::SceneObject> ref = coin.ref();
  engine::Ref<engine::ui::RectTransform> rtRef = rt;
  // A curve through a point off to the side, so the coins fan out before they gather.
  co_await Helper::Crt(kCoinFlyTime, [rtRef, goal, from, side](float t) {
    engine::ui::RectTransform* r = rtRef.get();
    engine::ui::RectTransform* g = goal.get();
    if (!r || !g) return;
    // Read again at each step, so the coin still lands on the icon if the layout moves it during
    // the flight.
    const engine::Vec2 to = g->canvasRect().center();
    const engine::Vec2 mid = (from + to) * 0.5f + engine::Vec2(side, 120.0f);
    const float u = std::clamp(t, 0.0f, 1.0f);
    // A quadratic curve with weights 0.25, 0.5 and 0.25 at the halfway point: there the coin is 60
    // units above the middle of the straight line and half of side away from it.
    r->anchoredPosition = from * ((1 - u) * (1 - u)) + mid * (2 * u * (1 - u)) + to * (u * u);
    const float s = 1.0f - 0.35f * u;
    r->object().transform().setLocalScale({s, s, 1});
  });
  if (engine::SceneObject* o = ref.get()) engine::Engine::get().destroy(o);
  if (engine::ui::RectTransform* g = goal.get()) Feel::Pop(g->object(), 0.3f, 0.2f);
}

void UI_Ingame::PlaceHint(const TutorialController* tutor) {
  engine::SceneObject* panel = tutorHintPanel.get();
  auto* rt = panel ? engine::ui::rectOf(*panel) : nullptr;
  const engine::Camera* cam = engine::Camera::main();
  engine::Vec3 target;
  if (!rt || !cam || !tutor || !tutor->TargetPosition(target)) return;
  // The line stands on the other half of the screen from what the step points at, so it
  // never covers the target or its price; at the top it clears the labels' row, and on an
  // upright phone it also clears the second row of labels and the banner's strip below.
  const bool top = cam->worldToViewportPoint(target).y < 0.5f;
  const bool upright = engine::Screen::height() > engine::Screen::width();
  const float extra = upright ? kHintUprightExtra : 0;
  // The offset is counted from the anchored edge, so it is negative at the top, going down, and
  // positive at the bottom, going up.
  const float y = top ? -(kHintTopMargin + extra) : kHintBottomMargin + extra;
  const engine::Vec2 anchor{0.5f, top ? 1.0f : 0.0f};
  // With both anchors on one point the rect does not stretch with its parent, so sizeDelta.x set
  // below is the width itself. Sharing the pivot keeps the panel on the inner side of the edge.
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->anchoredPosition = {0, y};
  // As wide as its line wants, but never past the screen's sides (an upright phone).
  if (engine::SceneObject* parent = panel->parent())
    if (auto* area = engine::ui::rectOf(*parent); area && area->rect().width > 0)
      rt->sizeDelta.x = std::min(kHintMaxWidth, area->rect().width - 2 * kHintSideMargin);
}

void UI_Ingame::update() {
  if (countRate_ > 0) {
    // If the hero is gone the target is the number already shown, which ends the count on this
    // frame.
    const float target = hero_ ? float(hero_->Balance()) : shown_;
    // The min keeps a long frame from carrying the label past the real balance.
    shown_ = std::min(target, shown_ + countRate_ * engine::gameTime().unscaledDeltaTime);
    if (shown_ >= target) countRate_ = 0;
    UpdateBalanceLabel();
  }
  if (PlayerController* h = PlayerController::Instance())
    if (engine::ui::Text* t = capacityText.get())
      t->text = CapacityLabel(int(h->FollowPets.size()), h->PetCapacity());
  if (engine::ui::Text* t = levelText.get()) {
    int open = 0;
    if (Level* level = Level::Instance())
      for (const auto& a : level->Aviaries())
        if (a && a->Stage() == AviaryStage::Open) ++open;
    t->text = LevelLabel(open);
  }
  UpdateTutorial();
}

void UI_Ingame::UpdateTutorial() {
  const TutorialController* tutor = TutorialController::Live();
  const std::string line = tutor ? tutor->HintLine() : std::string();
  // The two are equal only when the panel is in the wrong state, on with no line or off with one,
  // so setActive is called just on a change.
  if (engine::SceneObject* panel = tutorHintPanel.get();
      panel && panel->activeSelf() == line.empty())
    panel->setActive(!line.empty());
  // Placed again on each update, since the target's place on the screen shifts with the camera and
  // the step.
  PlaceHint(tutor);
  if (engine::ui::Text* t = tutorHint.get(); t && !line.empty()) t->text = line;
  // Walked by joystick or keys, or already leading pets: the finger has done its work.
  if (engine::ui::Joystick* j = joystick.get(); j && j->dragging()) heroMoved_ = true;
  if (PlayerController* h = hero_.get(); h && !heroMoved_) {
    const engine::Vec3 at = h->transform().position();
    // The starting point is where the hero stands the first time he is seen here, and it is not
    // moved afterwards.
    if (!heroStartSet_) heroStart_ = at, heroStartSet_ = true;
    const engine::Vec3 d = at - heroStart_;
    // Distance is compared squared and on the ground plane only, so a change of height does not
    // count as walking. Once set, heroMoved_ is not cleared here, and the finger stays away even
    // if he walks back.
    if (d.x * d.x + d.z * d.z > kMovedDistance * kMovedDistance || !h->FollowPets.empty())
      heroMoved_ = true;
  }
  if (engine::SceneObject* finger = tutorFinger.get()) {
    const bool want = tutor && tutor->AtFirstStep() && !heroMoved_;
    if (finger->activeSelf() != want) finger->setActive(want);
  }
}

void UI_Ingame::remapReferences(const engine::CloneMap& map) {
  joystick = map.map(joystick);
  levelText = map.map(levelText);
  balanceText = map.map(balanceText);
  capacityText = map.map(capacityText);
  balanceIcon = map.map(balanceIcon);
  tutorHintPanel = map.map(tutorHintPanel);
  tutorHint = map.map(tutorHint);
  tutorFinger = map.map(tutorFinger);
}

// ---- UIMain -------------------------------------------------------------------------------

UIMain* UIMain::main() {
  return g_main.get();
}

void UIMain::onCreate() {
  canvasRT = engine::ui::rectOf(object());
  engine::SceneObject* holder = uiHolder.get();
  if (!holder) {
    engine::Log::error("UIMain '" + object().path() +
                       "': uiHolder is not set; no screens registered");
  } else {
    for (engine::SceneObject* child : holder->children()) {
      UIComponent* screen = child->getComponent<UIComponent>();
      if (!screen) continue;
      if (data.count(child->name())) {
        engine::Log::error("UIMain '" + object().path() + "': two screens named \"" +
                           child->name() + "\"; the second one is ignored");
        continue;
      }
      data[child->name()] = screen;
      // Each screen is registered and switched off before its Prepare runs. The start screen is
      // opened later, in start.
      child->setActive(false);
      screen->Prepare();
    }
  }
  // The hero finds his joystick through the world, which knows no screens. Its touch area
  // covers much of the screen: it lies under every other control of the play screen, so a
  // press on a button or a flag reaches that control and never starts a drag.
  if (auto it = data.find("Ingame"); it != data.end())
    if (auto* ingame = dynamic_cast<UI_Ingame*>(it->second.get())) {
      WorldEvents::get().joystick = ingame->Joystick();
      if (engine::ui::Joystick* stick = ingame->Joystick()) {
        // Climbs from the stick to the ancestor that is a direct child of the play screen, since
        // only that one has the other controls as siblings. First among siblings means drawn first
        // and hit last.
        for (engine::SceneObject* o = &stick->object(); o->parent(); o = o->parent())
          if (o->parent() == &ingame->object()) {
            o->setAsFirstSibling();
            break;
          }
        // Nor does it reach under the banner's strip.
        if (!stick->object().getComponent<Quarn::BannerInset>())
          stick->object().addComponent<Quarn::BannerInset>();
      }
    }
  // Set last, so main() does not give out this canvas before its screens are registered; a
  // screen's Prepare cannot yet reach it that way.
  g_main = this;
}

void UIMain::start() {
  Subscribe(true);  // the hero may have come after this canvas was enabled
  if (UIComponent* s = startUI.get()) s->Show(nullptr);
}

void UIMain::onDestroy() {
  // Another canvas may have become the main one since, and its reference must stay.
  if (g_main.get() == this) g_main = nullptr;
}

void UIMain::Subscribe(bool on) {
  // onEnable and start both ask for a subscription; this check keeps the panel from being added
  // twice.
  if (on == subscribed_) return;
  if (on) {
    // A canvas kept in a template of its own cannot point at the level's hero; it takes the
    // live one.
    PlayerController* hero = player ? player.get() : PlayerController::Instance();
    WellDonePanel* panel = wellDonePanel.get();
    // Leaves subscribed_ false, so a later call can try again once the hero and the panel are
    // there.
    if (!hero || !panel) return;
    const auto show = engine::Action<void()>::bind(panel, &WellDonePanel::Show);
    // The world names what was bought just before the hero's event opens the panel.
    WorldEvents& world = WorldEvents::get();
    world.OnCompleteBuyAviaryItem.add(ItemListener::bind(panel, &WellDonePanel::SetBoughtPen));
    world.OnCompleteBuyGardenItem.add(ItemListener::bind(panel, &WellDonePanel::SetBoughtBed));
    hero->OnCompleteBuyAviaryItem.add(show);
    hero->OnCompleteBuyGardenItem.add(show);
    subscribedHero_ = hero;
    subscribedPanel_ = panel;
  } else {
    // The remembered pair is used rather than the player field, which may be empty when the live
    // hero was taken.
    PlayerController* hero = subscribedHero_.get();
    WellDonePanel* panel = subscribedPanel_.get();
    if (hero && panel) {
      const auto show = engine::Action<void()>::bind(panel, &WellDonePanel::Show);
      hero->OnCompleteBuyAviaryItem.remove(show);
      hero->OnCompleteBuyGardenItem.remove(show);
    }
    // The world's listeners are removed even if the hero is already gone; only the panel is needed
    // for that.
    if (WorldEvents* world = WorldEvents::find(); world && panel) {
      world->OnCompleteBuyAviaryItem.remove(
          ItemListener::bind(panel, &WellDonePanel::SetBoughtPen));
      world->OnCompleteBuyGardenItem.remove(
          ItemListener::bind(panel, &WellDonePanel::SetBoughtBed));
    }
  }
  subscribed_ = on;
}

void UIMain::onEnable() {
  Subscribe(true);
}
void UIMain::onDisable() {
  Subscribe(false);
}

UIComponent* UIMain::Item(std::string_view name) const {
  auto it = data.find(name);
  if (it == data.end() || !it->second) {
    engine::Log::error("UIMain '" + object().name() + "': no screen named \"" + std::string(name) +
                       "\" under its holder");
    return nullptr;
  }
  return it->second.get();
}

bool UIMain::IsAnyPopup() const {
  engine::SceneObject* holder = uiHolder.get();
  if (!holder) return false;
  // Looks at direct children of the holder only. A popup that is animating shut still counts,
  // because Hide keeps its object active until the animation ends.
  for (engine::SceneObject* child : holder->children())
    if (child->activeInHierarchy())
      if (UIComponent* s = child->getComponent<UIComponent>(); s && s->IsPopup()) return true;
  return false;
}

void UIMain::SetBlackImageAlpha(float alpha) {
  engine::ui::Image* img = blackImage.get();
  if (!img) return;
  // At zero the image's object is switched off altogether, not just made transparent.
  img->object().setActive(alpha > 0);
  img->color = engine::Color(0, 0, 0, alpha);
}

void UIMain::Show(UIComponent& screen) {
  screen.object().setActive(true);
  if (animatePopup && screen.IsPopup())
    startRoutine(PopupCrt(screen.object().ref(), 0, 1, nullptr), "PopupCrt");
  // The newest screen goes above its siblings. One that sits elsewhere than directly under the
  // holder keeps its order.
  if (engine::SceneObject* holder = uiHolder.get(); holder && screen.object().parent() == holder)
    screen.object().setAsLastSibling();
  OnUIChange.invoke();
}

void UIMain::Hide(UIComponent& screen) {
  // The animation may outlast the screen, so the closing step holds a reference and does nothing
  // if the screen has gone.
  engine::Ref<UIComponent> ref = &screen;
  auto finish = [this, ref] {
    UIComponent* s = ref.get();
    if (!s) return;
    s->object().setActive(false);
    OnUIChange.invoke();
    s->OnHide();
  };
  // When this component is inactive or disabled the animation is skipped and the screen closes
  // within this call.
  if (animatePopup && screen.IsPopup() && isActiveAndEnabled())
    startRoutine(PopupCrt(screen.object().ref(), 1, 0, finish), "PopupCrt");
  else
    finish();
}

engine::Routine UIMain::PopupCrt(engine::Ref<engine::SceneObject> screen, float from, float to,
                                 std::function<void()> completion) {
  // Just above zero, so SetBlackImageAlpha keeps the image's object active through the animation
  // while it can hardly be seen.
  SetBlackImageAlpha(0.001f);
  engine::Ref<engine::ui::CanvasGroup> group;
  if (engine::SceneObject* o = screen.get()) {
    // The group is there only for the animation and is removed at the end; alpha and scale are
    // each driven only if their own flag is set.
    group = o->addComponent<engine::ui::CanvasGroup>();
    if (animateAlpha) group->alpha = from;
    if (animateScale) o->transform().setLocalScale(engine::Vec3(from));
  }
  co_await Helper::Crt(animateTime, [this, screen, group, from, to](float t) {
    const float v = from + (to - from) * std::clamp(t, 0.0f, 1.0f);
    if (engine::SceneObject* o = screen.get(); o && animateScale)
      o->transform().setLocalScale(engine::Vec3(v));
    if (engine::ui::CanvasGroup* g = group.get(); g && animateAlpha) g->alpha = v;
  });
  SetBlackImageAlpha(0);
  if (engine::ui::CanvasGroup* g = group.get()) engine::Engine::get().destroyImmediate(g);
  // The completion waits one more frame, so when hiding, the screen is switched off and OnHide
  // runs after the group has been removed.
  co_await engine::nextFrame();
  if (completion) completion();
}

bool UIMain::IsPointerOverUI(engine::Vec2 screenPosition) {
  // The main canvas's own raycaster decides when there is one; the event system is asked only
  // without it.
  if (UIMain* m = main())
    if (auto* caster = m->object().getComponent<engine::ui::GraphicRaycaster>())
      return !caster->raycast(screenPosition).empty();
  return engine::ui::EventSystem::isPointerOverUI(screenPosition);
}

engine::Vec2 UIMain::WorldToCanvasPosition(const engine::Vec3& world) {
  UIMain* m = main();
  const engine::Camera* cam = engine::Camera::main();
  if (!m || !cam) return {0, 0};
  engine::ui::RectTransform* rt = m->canvasRT.get();
  if (!rt) return {0, 0};
  const engine::Vec3 vp = cam->worldToViewportPoint(world);
  const engine::Vec2 size = rt->rect().size();
  const engine::Vec2 pivot = rt->pivot;
  // The result is relative to the canvas pivot: with a width of 1000 and a pivot of 0.5, viewport
  // x = 0.25 gives 250 - 500 = -250.
  return {vp.x * size.x - size.x * pivot.x, vp.y * size.y - size.y * pivot.y};
}

void UIMain::remapReferences(const engine::CloneMap& map) {
  uiHolder = map.map(uiHolder);
  startUI = map.map(startUI);
  blackImage = map.map(blackImage);
  wellDonePanel = map.map(wellDonePanel);
  player = map.map(player);
  canvasRT = map.map(canvasRT);
}

}  // namespace petshop
