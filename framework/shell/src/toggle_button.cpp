/*
 * Connects an engine toggle to the button's OnValueChanged handler and runs its animator on
 * unscaled time. onCreate looks up both components before it subscribes, and SetToggle then acts
 * through the stored toggle.
 */
#include "quarn/shell/toggle_button.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Quarn {

void PrepareButtonObject(engine::SceneObject& object, engine::ui::RectTransform* rect,
                         bool center_pivot) {
  if (auto* animator = object.getComponent<engine::Animator>())
    animator->updateMode = engine::Animator::UpdateMode::UnscaledTime;
  if (rect && center_pivot) rect->setPivotKeepingPlace({0.5f, 0.5f});
}

void ToggleButton::onCreate() {
  rectTransform = object().getComponent<engine::ui::RectTransform>();
  toggle = object().getComponent<engine::ui::Toggle>();
  if (engine::ui::Toggle* t = toggle.get())
    t->onValueChanged.add([self = ref<ToggleButton>()](bool on) {
      if (ToggleButton* b = self.get()) b->OnValueChanged(on);
    });
  PrepareButtonObject(object(), rectTransform.get(), center_pivot);
}

void ToggleButton::SetToggle(bool param) {
  if (engine::ui::Toggle* t = toggle.get()) t->setIsOn(param);
}

}  // namespace Quarn
