/*
 * Shows short texts that rise from a world position, with scale and alpha taken from curves.
 * AddText, called through the world's OnFlyText event, copies the template, places and fills the
 * copy, then hands it to FlyCrt, which moves it and finally destroys it. The listener lasts from
 * onCreate to onDestroy, not just while the object is active.
 */
#include "game/ui/ui_fly_text.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/units/helper.h"
#include "game/world/world_events.h"

namespace petshop {

namespace {

UIFlyText* g_instance = nullptr;

constexpr float kFlyTime = 1.5f;     // seconds
constexpr float kFlyHeight = 50.0f;  // canvas units

// Centre-anchored canvas units of the screen point of `world` seen by `cam`.
engine::Vec2 worldToCanvas(const engine::ui::Canvas& canvas, const engine::Vec3& world,
                           const engine::Camera* cam) {
  if (!cam) return {0, 0};
  const engine::Vec3 vp = cam->worldToViewportPoint(world);
  const engine::Vec2 size = canvas.size();
  // The viewport centre maps to zero: on an 800 by 600 canvas, viewport (0.75, 0.5) gives (200,
  // 0).
  return {(vp.x - 0.5f) * size.x, (vp.y - 0.5f) * size.y};
}

}  // namespace

UIFlyText* UIFlyText::Instance() {
  return g_instance;
}

using FlyTextListener =
    engine::Action<void(const engine::Vec3&, const std::string&, const engine::Color&)>;

void UIFlyText::onCreate() {
  g_instance = this;
  WorldEvents::get().OnFlyText.add(FlyTextListener::bind(this, &UIFlyText::AddText));
}

void UIFlyText::onDestroy() {
  // A later instance may have taken the pointer over, so only its current holder clears it.
  if (g_instance == this) g_instance = nullptr;
  if (WorldEvents* events = WorldEvents::find())
    events->OnFlyText.remove(FlyTextListener::bind(this, &UIFlyText::AddText));
}

void UIFlyText::AddText(const engine::Vec3& pos, const std::string& str,
                        const engine::Color& color) {
  // Events still arrive while the object is inactive, and they are dropped here.
  if (!object().activeInHierarchy()) return;
  engine::SceneObject* tpl = flyTextTemplate.get();
  if (!tpl) {
    engine::Log::warning("UIFlyText on '" + object().name() + "': flyTextTemplate is not set");
    return;
  }
  engine::SceneObject* copy = engine::Engine::get().instantiate(*tpl, &object());
  if (!copy) return;
  copy->setActive(true);
  if (auto* rt = copy->getComponent<engine::ui::RectTransform>(); rt && canvas)
    rt->anchoredPosition = worldToCanvas(*canvas, pos, engine::Camera::main());
  if (auto* fly = copy->getComponent<FlyText>()) {
    if (auto* t = fly->text.get()) {
      t->text = str;
      t->color = color;
    }
  }
  startRoutine(FlyCrt(copy), "FlyTextCrt");
}

engine::Routine UIFlyText::FlyCrt(engine::Ref<engine::SceneObject> copy) {
  // AddText has just set the anchored position, so the layout is brought up to date before the
  // world position is read as the start of the flight.
  if (auto* c = canvas.get()) c->updateLayout();
  const engine::Vec3 from = copy ? copy->transform().position() : engine::Vec3(0);
  const engine::Vec3 to = from + engine::Vec3(0, kFlyHeight, 0);
  co_await Helper::Crt(kFlyTime, [this, copy, from, to](float t) {
    // The copy can be destroyed during the flight, so it is looked up again at each step.
    engine::SceneObject* o = copy.get();
    if (!o) return;
    o->transform().setPosition(from + (to - from) * std::clamp(t, 0.0f, 1.0f));
    const float s = flyTextSize.evaluate(t);
    o->transform().setLocalScale({s, s, s});
    if (auto* fly = o->getComponent<FlyText>())
      if (auto* g = fly->canvasGroup.get()) g->alpha = flyTextColor.evaluate(t);
  });
  if (engine::SceneObject* o = copy.get()) engine::Engine::get().destroy(o);
}

}  // namespace petshop
