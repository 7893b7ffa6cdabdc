/*
 * Lets the player step through the engine's quality levels with two buttons. SetLevel updates the
 * bar, the name and the stored preference at once, but the engine gets the chosen level only when
 * the menu is disabled. onCreate restores the stored level, and onEnable starts from the level the
 * engine has then.
 */
#include "quarn/shell/quality_settings_menu.h"

#include <algorithm>

#include "engine/platform/application.h"
#include "engine/platform/preferences.h"

namespace Quarn {

namespace {
using ClickAction = PointerClickHandler::ClickAction;
int32_t highestLevel() {
  return int32_t(engine::Application::qualityNames().size()) - 1;
}
}  // namespace

void QualitySettingsMenu::onCreate() {
  const int32_t present = engine::Application::qualityLevel();
  // A stored level from another build may be past the levels there are now.
  const int32_t stored = std::clamp(engine::Preferences::shared().getInt(settingLevelPref, present),
                                    0, highestLevel());
  if (stored != present) engine::Application::setQualityLevel(stored, false);
  // Holds the highest index, not the number of levels: six levels give 5.
  levelCount = highestLevel();
  if (PointerClickHandler* up = increaseLevel.get())
    up->OnClick(ClickAction::bind(this, &QualitySettingsMenu::OnIncrease));
  if (PointerClickHandler* down = decreaseLevel.get())
    down->OnClick(ClickAction::bind(this, &QualitySettingsMenu::OnDecrease));
}

void QualitySettingsMenu::onEnable() {
  SetLevel(engine::Application::qualityLevel());
}

void QualitySettingsMenu::onDisable() {
  // Applied once on closing, so stepping through several levels does not make the engine switch at
  // each click.
  engine::Application::setQualityLevel(targetLevel);
}

void QualitySettingsMenu::onDestroy() {
  // Removal works by binding the same object and method again, so these must match the pairs in
  // onCreate.
  if (PointerClickHandler* up = increaseLevel.get())
    up->RemoveClick(ClickAction::bind(this, &QualitySettingsMenu::OnIncrease));
  if (PointerClickHandler* down = decreaseLevel.get())
    down->RemoveClick(ClickAction::bind(this, &QualitySettingsMenu::OnDecrease));
}

float QualitySettingsMenu::FillOf(int32_t level) const {
  if (levelCount <= 0) return 1.0f;  // the only level is the highest one
  // With levelCount 5, level 2 fills 0.4 of the bar and level 5 fills it whole.
  return float(level) / float(levelCount);
}

void QualitySettingsMenu::SetLevel(int32_t level) {
  targetLevel = level;
  if (engine::ui::RectTransform* fill = fillProgress.get())
    fill->anchorMax = engine::Vec2(FillOf(level), 1.0f);
  if (engine::ui::Text* name = levelName.get()) name->text = GetLevelName(level);
  engine::Preferences::shared().setInt(settingLevelPref, level);
}

void QualitySettingsMenu::IncreaseLevel() {
  // At the highest level a click changes nothing, and DecreseLevel stops at 0 likewise.
  if (targetLevel < levelCount) SetLevel(targetLevel + 1);
}

void QualitySettingsMenu::DecreseLevel() {
  if (targetLevel > 0) SetLevel(targetLevel - 1);
}

std::string QualitySettingsMenu::GetLevelName(int32_t level) const {
  const auto& names = engine::Application::qualityNames();
  // A level outside the list gives an empty name.
  return level >= 0 && size_t(level) < names.size() ? names[size_t(level)] : std::string();
}

}  // namespace Quarn
