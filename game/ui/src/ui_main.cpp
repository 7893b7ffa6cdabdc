#include "game/ui/ui_main.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/well_done_panel.h"
#include "game/units/helper.h"
#include "game/world/aviary.h"
#include "game/world/level.h"
#include "game/world/player_controller.h"
#include "game/world/world_events.h"
#include "quarn/ads/banner_listener.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/localization/localization_text.h"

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
  OnShow(dic);
}

void UIComponent::Hide() {
  if (UIMain* m = UIMain::main()) {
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
    OnBalanceChanged();
  } else {
    engine::Log::warning("UI_Ingame '" + object().name() +
                         "': no hero; the balance label stays as authored");
  }
}

void UI_Ingame::onDestroy() {
  if (PlayerController* h = hero_.get())
    h->OnBalanceChange.remove(engine::Action<void()>::bind(this, &UI_Ingame::OnBalanceChanged));
}

void UI_Ingame::OnBalanceChanged() {
  if (engine::ui::Text* t = balanceText.get())
    if (PlayerController* h = hero_.get()) t->text = std::to_string(h->Balance());
}

void UI_Ingame::update() {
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
}

void UI_Ingame::remapReferences(const engine::CloneMap& map) {
  joystick = map.map(joystick);
  levelText = map.map(levelText);
  balanceText = map.map(balanceText);
  capacityText = map.map(capacityText);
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
  g_main = this;
}

void UIMain::start() {
  Subscribe(true);  // the hero may have come after this canvas was enabled
  if (UIComponent* s = startUI.get()) s->Show(nullptr);
}

void UIMain::onDestroy() {
  if (g_main.get() == this) g_main = nullptr;
}

void UIMain::Subscribe(bool on) {
  if (on == subscribed_) return;
  if (on) {
    // A canvas kept in a template of its own cannot point at the level's hero; it takes the
    // live one.
    PlayerController* hero = player ? player.get() : PlayerController::Instance();
    WellDonePanel* panel = wellDonePanel.get();
    if (!hero || !panel) return;
    const auto show = engine::Action<void()>::bind(panel, &WellDonePanel::Show);
    hero->OnCompleteBuyAviaryItem.add(show);
    hero->OnCompleteBuyGardenItem.add(show);
    subscribedHero_ = hero;
    subscribedPanel_ = panel;
  } else {
    PlayerController* hero = subscribedHero_.get();
    WellDonePanel* panel = subscribedPanel_.get();
    if (hero && panel) {
      const auto show = engine::Action<void()>::bind(panel, &WellDonePanel::Show);
      hero->OnCompleteBuyAviaryItem.remove(show);
      hero->OnCompleteBuyGardenItem.remove(show);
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
  for (engine::SceneObject* child : holder->children())
    if (child->activeInHierarchy())
      if (UIComponent* s = child->getComponent<UIComponent>(); s && s->IsPopup()) return true;
  return false;
}

void UIMain::SetBlackImageAlpha(float alpha) {
  engine::ui::Image* img = blackImage.get();
  if (!img) return;
  img->object().setActive(alpha > 0);
  img->color = engine::Color(0, 0, 0, alpha);
}

void UIMain::Show(UIComponent& screen) {
  screen.object().setActive(true);
  if (animatePopup && screen.IsPopup())
    startRoutine(PopupCrt(screen.object().ref(), 0, 1, nullptr), "PopupCrt");
  if (engine::SceneObject* holder = uiHolder.get(); holder && screen.object().parent() == holder)
    screen.object().setAsLastSibling();
  OnUIChange.invoke();
}

void UIMain::Hide(UIComponent& screen) {
  engine::Ref<UIComponent> ref = &screen;
  auto finish = [this, ref] {
    UIComponent* s = ref.get();
    if (!s) return;
    s->object().setActive(false);
    OnUIChange.invoke();
    s->OnHide();
  };
  if (animatePopup && screen.IsPopup() && isActiveAndEnabled())
    startRoutine(PopupCrt(screen.object().ref(), 1, 0, finish), "PopupCrt");
  else
    finish();
}

engine::Routine UIMain::PopupCrt(engine::Ref<engine::SceneObject> screen, float from, float to,
                                 std::function<void()> completion) {
  SetBlackImageAlpha(0.001f);
  engine::Ref<engine::ui::CanvasGroup> group;
  if (engine::SceneObject* o = screen.get()) {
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
  co_await engine::nextFrame();
  if (completion) completion();
}

bool UIMain::IsPointerOverUI(engine::Vec2 screenPosition) {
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
