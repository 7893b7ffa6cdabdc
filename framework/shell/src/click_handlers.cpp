/*
 * Turns clicks on scene objects into handler calls, pause changes and shared events. There are two
 * paths: pointer clicks pass PointerClickBase, which drops them while the control is not
 * interactable, and button clicks reach OnButtonClick through a listener on the Button.
 */
#include "quarn/shell/click_handlers.h"

#include "engine/core/scene_object.h"
#include "quarn/shell/pause_manager.h"
#include "quarn/shell/toggle_button.h"

namespace Quarn {

void PointerClickBase::onCreate() {
  // Looked up once, so a Selectable added later is not noticed; without one every pointer click
  // goes through.
  selectable = object().getComponent<engine::ui::Selectable>();
}

void PointerClickBase::onPointerClick(engine::ui::PointerEventData& eventData) {
  if (engine::ui::Selectable* s = selectable.get(); s && !s->isInteractable()) return;
  Click(eventData);
}

PointerClickHandler& PointerClickHandler::OnClick(ClickAction listener) {
  click.add(std::move(listener));
  return *this;
}

void ButtonClickHandler::onCreate() {
  rectTransform = object().getComponent<engine::ui::RectTransform>();
  button = object().getComponent<engine::ui::Button>();
  // The action is keyed by this object and checks its reference before calling. Without a Button
  // there is no listener, but the object is still prepared below.
  if (engine::ui::Button* b = button.get())
    b->onClick.add(engine::Action<void()>::keyed(this, 1, [self = ref<ButtonClickHandler>()] {
      if (ButtonClickHandler* h = self.get()) h->OnButtonClick();
    }));
  PrepareButtonObject(object(), rectTransform.get(), center_pivot);
}

void PauseButton::OnButtonClick() {
  PauseManager::SetPause(pause);
}

void PauseToggleButton::OnButtonClick() {
  PauseManager::TogglePause();
}

SafeEvent<bool>& CanvasBlocker::OnCanvasLocked() {
  // Made on first use and shared by all blockers, so listeners may subscribe before any blocker
  // exists.
  static SafeEvent<bool> event;
  return event;
}

SafeEvent<>& CanvasBlocker::OnClick() {
  static SafeEvent<> event;
  return event;
}

}  // namespace Quarn
