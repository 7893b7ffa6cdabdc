#pragma once
// The graphics-quality selector: two buttons step through the engine's quality levels, a
// fill shows the level's share of the highest one and a text names it. The choice is kept in
// the preference "QualitySettingsLevel" and applied when the menu closes; the stored level is
// applied (without the expensive changes) when the menu is created, so it holds from the
// next start on.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "quarn/shell/click_handlers.h"

namespace Quarn {

class QualitySettingsMenu : public engine::Component {
 public:
  static constexpr const char* settingLevelPref = "QualitySettingsLevel";

  engine::Ref<engine::ui::Text> levelName;
  engine::Ref<engine::ui::RectTransform> fillProgress;
  engine::Ref<PointerClickHandler> increaseLevel;
  engine::Ref<PointerClickHandler> decreaseLevel;
  int32_t targetLevel = 0;
  int32_t levelCount = 0;  // the highest level's index

  void SetLevel(int32_t level);
  void IncreaseLevel();
  void DecreseLevel();  // spelled so
  // The fill's share for a level: level ÷ highest, 1 when there is only one level.
  float FillOf(int32_t level) const;
  virtual std::string GetLevelName(int32_t level) const;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  const char* typeName() const override { return "QualitySettingsMenu"; }

 private:
  void OnIncrease(engine::ui::PointerEventData&) { IncreaseLevel(); }
  void OnDecrease(engine::ui::PointerEventData&) { DecreseLevel(); }
};

}  // namespace Quarn
