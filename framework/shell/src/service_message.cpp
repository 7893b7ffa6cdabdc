/*
 * Shows one shared text message, for a set time or until it is hidden, and offers it to the scene
 * hooks. Show gets the instance through Ensure, stops the hide still waiting, sets the text and,
 * for a duration above 0, has Hide schedule a new one. The handle of that delayed hide is shared
 * by the static calls, so an old timer can't close a newer message early.
 */
#include "quarn/shell/service_message.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/routine_handler.h"
#include "quarn/scenes/scene_hooks.h"
#include "quarn/shell/warning_panel.h"

namespace Quarn {

ServiceMessage* ServiceMessage::Ensure() {
  if (ServiceMessage* m = Instance(); m && !m->destroying()) return m;
  if (CheckUIAgent(template_path, false))
    if (ServiceMessage* m = Instance()) return m;
  ServiceMessage* bare = CheckAgent();
  // An agent without a text is flagged here so that Show and Hide leave its object's active state
  // alone; Show still returns it, not null.
  if (bare && !bare->message) bare->is_empty_template = true;
  return bare;
}

ServiceMessage* ServiceMessage::Show(const std::string& text, float duration) {
  ServiceMessage* m = Ensure();
  if (!m) return nullptr;
  RoutineHandler::Stop(pendingHide_);
  pendingHide_ = {};
  if (!m->is_empty_template) {
    m->object().setActive(true);
    m->SetMessage(text);
  }
  if (duration > 0) Hide(duration);
  return m;
}

void ServiceMessage::Hide(float delay) {
  ServiceMessage* m = Instance();
  if (!m || m->is_empty_template) return;
  RoutineHandler::Stop(pendingHide_);
  pendingHide_ = {};
  // The message may be destroyed before the delay ends, so the lambda holds a reference that it
  // checks when it runs.
  auto hide = [self = m->ref<ServiceMessage>()] {
    if (ServiceMessage* v = self.get()) v->object().setActive(false);
  };
  if (delay > 0)
    pendingHide_ = DelayedCallHandler::DelayedCall(hide, delay, true);
  else
    hide();
}

ServiceMessage& ServiceMessage::SetPosition(int anchor) {
  if (anchor < 0 || anchor > 8)
    throw ArgumentException(
        "The anchor must be 0..8 (upper left to lower right), got " + std::to_string(anchor),
        "anchor");
  if (auto* rt = object().getComponent<engine::ui::RectTransform>()) {
    // Anchors count row by row from the upper left: 7 gives column 7 % 3 = 1 and row 7 / 3 = 2, so
    // x = 0.5 and y = 0, the middle of the bottom edge.
    const engine::Vec2 at{float(anchor % 3) * 0.5f, 1.0f - float(anchor / 3) * 0.5f};
    rt->pivot = at;
    rt->anchorMin = at;
    rt->anchorMax = at;
  }
  return *this;
}

ServiceMessage& ServiceMessage::SetAlligment(engine::ui::TextAnchor anchor) {
  if (engine::ui::Text* t = message.get()) t->alignment = anchor;
  return *this;
}

ServiceMessage& ServiceMessage::SetMessage(const std::string& text) {
  if (engine::ui::Text* t = message.get()) t->text = text;
  return *this;
}

void ServiceMessage::Reset() {
  pendingHide_ = {};
}

void InstallShellSceneHooks() {
  SceneHooks::SetServiceMessage({
      [](const std::string& text) {
        if (ServiceMessage* m = ServiceMessage::Show(text, 0)) m->SetPosition(7);
      },
      [](const std::string& text) {
        if (ServiceMessage* m = ServiceMessage::Instance()) m->SetMessage(text);
      },
      [] { ServiceMessage::Hide(0); },
  });
  SceneHooks::SetNoConnection([](bool layer_above_fade, bool isOrderedView) {
    WarningPanel::ShowNoConnection(layer_above_fade, isOrderedView);
  });
}

}  // namespace Quarn
