#pragma once
// The base of scene toggles: a UI toggle on the same object whose changes arrive in
// OnValueChanged. Animations on the object run in unscaled time, so the toggle animates
// while the game is paused.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace Quarn {

// What every button script does to its object: animations run in unscaled time, and with
// `center_pivot` the pivot moves to the centre without moving the rectangle on screen.
void PrepareButtonObject(engine::SceneObject& object, engine::ui::RectTransform* rect,
                         bool center_pivot);

class ToggleButton : public engine::Component {
 public:
  engine::Ref<engine::ui::Toggle> toggle;
  engine::Ref<engine::ui::RectTransform> rectTransform;
  // Moves the pivot to the centre (without moving the rectangle on screen), so that scaling
  // animations grow from the middle.
  bool center_pivot = true;

  // Sets the toggle's state; OnValueChanged runs when it changes.
  void SetToggle(bool param);

  // Subclasses that extend the creation step call this one first.
  void onCreate() override;
  const char* typeName() const override { return "ToggleButton"; }

 protected:
  virtual void OnValueChanged(bool val) = 0;
};

}  // namespace Quarn
