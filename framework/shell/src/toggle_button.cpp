#include "quarn/shell/toggle_button.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Quarn {

void ToggleButton::onCreate() {
  rectTransform = object().getComponent<engine::ui::RectTransform>();
  toggle = object().getComponent<engine::ui::Toggle>();
  if (engine::ui::Toggle* t = toggle.get())
    t->onValueChanged.add([self = ref<ToggleButton>()](bool on) {
      if (ToggleButton* b = self.get()) b->OnValueChanged(on);
    });
  if (auto* animator = object().getComponent<engine::Animator>())
    animator->updateMode = engine::Animator::UpdateMode::UnscaledTime;
  if (engine::ui::RectTransform* rt = rectTransform.get(); rt && center_pivot)
    rt->setPivotKeepingPlace({0.5f, 0.5f});
}

void ToggleButton::SetToggle(bool param) {
  if (engine::ui::Toggle* t = toggle.get()) t->setIsOn(param);
}

}  // namespace Quarn
