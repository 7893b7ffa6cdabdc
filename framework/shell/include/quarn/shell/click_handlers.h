#pragma once
// Small click components: a pointer-click base that respects its object's selectable, a
// handler that hands clicks to listeners, a base for button scripts, the pause buttons, and
// a blocker that reports when a canvas is locked.
//
//   backdrop->addComponent<PointerClickHandler>()->OnClick(
//       PointerClickHandler::ClickAction::bind(this, &Panel::OnBackdropClick));

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "quarn/core/safe_event.h"

namespace Quarn {

// Receives pointer clicks; a click on an object whose selectable is not interactable is
// ignored.
class PointerClickBase : public engine::Component, public engine::ui::PointerClickListener {
 public:
  engine::Ref<engine::ui::Selectable> selectable;

  void onCreate() override;
  void onPointerClick(engine::ui::PointerEventData& eventData) override;
  const char* typeName() const override { return "PointerClickBase"; }

 protected:
  virtual void Click(engine::ui::PointerEventData& eventData) = 0;
};

class PointerClickHandler : public PointerClickBase {
 public:
  using ClickAction = engine::Action<void(engine::ui::PointerEventData&)>;

  engine::Event<engine::ui::PointerEventData&> click;

  // Adds a listener; returns this handler for chaining.
  PointerClickHandler& OnClick(ClickAction listener);
  void RemoveClick(const ClickAction& listener) { click.remove(listener); }
  const char* typeName() const override { return "PointerClickHandler"; }

 protected:
  void Click(engine::ui::PointerEventData& eventData) override { click.invoke(eventData); }
};

// A button script: OnButtonClick runs on the button's clicks. On creation the object's
// animator switches to unscaled time (buttons animate during a pause) and, with center_pivot,
// the pivot moves to the centre without moving the button.
class ButtonClickHandler : public engine::Component {
 public:
  bool center_pivot = true;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::ui::RectTransform> rectTransform;

  void onCreate() override;
  const char* typeName() const override { return "ButtonClickHandler"; }

 protected:
  virtual void OnButtonClick() = 0;
};

// Pauses (or unpauses, with pause false) the game.
class PauseButton : public ButtonClickHandler {
 public:
  bool pause = true;
  const char* typeName() const override { return "PauseButton"; }

 protected:
  void OnButtonClick() override;
};

class PauseToggleButton : public ButtonClickHandler {
 public:
  const char* typeName() const override { return "PauseToggleButton"; }

 protected:
  void OnButtonClick() override;
};

// Put on a full-screen graphic: tells whether a canvas is locked behind it, and its clicks.
class CanvasBlocker : public engine::Component, public engine::ui::PointerClickListener {
 public:
  static SafeEvent<bool>& OnCanvasLocked();
  static SafeEvent<>& OnClick();

  void onEnable() override { OnCanvasLocked().Invoke(true); }
  void onDisable() override { OnCanvasLocked().Invoke(false); }
  void onPointerClick(engine::ui::PointerEventData&) override { OnClick().Invoke(); }
  const char* typeName() const override { return "CanvasBlocker"; }
};

}  // namespace Quarn
