/*
 * Registers the shell's dialog, pause and click components with the engine under their names, and
 * installs the shell's start-up hooks. The field tables are generic lambdas, and registerWithAlias
 * applies one table to a type and to its Linker counterpart, so both names expose the same fields.
 * Tables for derived panels run the base table first and then add their own entries.
 * RegisterDialogTypes covers the component types, while RegisterShellServices covers the scene
 * hooks, the pause manager and the scene clock.
 */
#include "quarn/shell/dialog_types.h"

#include "engine/data/registry.h"
#include "quarn/shell/active_scene_clock.h"
#include "quarn/shell/click_handlers.h"
#include "quarn/shell/dialogue_panel.h"
#include "quarn/shell/linker.h"
#include "quarn/shell/pause_manager.h"
#include "quarn/shell/service_message.h"
#include "quarn/shell/warning_panel.h"

namespace Quarn {

namespace {
// The quoted strings are the registered keys and are separate from the C++ names. Renaming a
// member leaves its key as it is, while changing a string changes the name under which the field
// is registered.
const auto panelFields = [](auto& t) {
  t.field("pannel", &DialoguePanel::pannel)
      .field("blocker", &DialoguePanel::blocker)
      .field("anim_duration", &DialoguePanel::anim_duration)
      .field("contains_external_links", &DialoguePanel::contains_external_links)
      .field("disable_on_overlap_view", &DialoguePanel::disable_on_overlap_view)
      .field("order_of_view", &DialoguePanel::order_of_view);
};
// Starts from the shared panel table, so a pause panel ends up with eight fields: the six of
// panelFields and these two.
const auto pausePanelFields = [](auto& t) {
  panelFields(t);
  t.field("show_on_esc", &PausePanel::show_on_esc)
      .field("ignore_application_pause", &PausePanel::ignore_application_pause);
};
const auto settingsFields = [](auto& t) {
  panelFields(t);
  t.field("lw", &SettingsPanel::lw);
};
const auto quitFields = [](auto& t) {
  t.field("localizationKey", &QuitMenu::localizationKey)
      .field("defaultMessage", &QuitMenu::defaultMessage);
};
const auto pauseButtonFields = [](auto& t) {
  t.field("center_pivot", &ButtonClickHandler::center_pivot).field("pause", &PauseButton::pause);
};
const auto toggleButtonFields = [](auto& t) {
  t.field("center_pivot", &ButtonClickHandler::center_pivot);
};
const auto orderedFields = [](auto& t) { t.field("ignoreNext", &OrderedSceneObject::ignoreNext); };
// For types that are registered by name but expose no fields.
const auto noFields = [](auto&) {};

// A type and its older scene-data name, with one field table.
template <class T, class Alias, class Fields>
void registerWithAlias(const char* name, Fields fields) {
  engine::registerComponent<T>(name, fields);
  // The prefix is made a std::string first because name is a plain char pointer, which + cannot
  // join to a literal. "PausePanel" is thus also registered as "Linker.PausePanel".
  engine::registerComponent<Alias>(std::string("Linker.") + name, fields);
}
}  // namespace

void RegisterDialogTypes() {
  registerWithAlias<OrderedSceneObject, Linker::OrderedSceneObject>("OrderedSceneObject",
                                                                    orderedFields);
  registerWithAlias<DialoguePanel, Linker::DialoguePanel>("DialoguePanel", panelFields);
  registerWithAlias<SettingsPanel, Linker::SettingsPanel>("SettingsPanel", settingsFields);
  registerWithAlias<PausePanel, Linker::PausePanel>("PausePanel", pausePanelFields);
  registerWithAlias<QuitMenu, Linker::QuitMenu>("QuitMenu", quitFields);
  registerWithAlias<PointerClickHandler, Linker::PointerClickHandler>("PointerClickHandler",
                                                                      noFields);
  registerWithAlias<PauseButton, Linker::PauseButton>("PauseButton", pauseButtonFields);
  registerWithAlias<PauseToggleButton, Linker::PauseToggleButton>("PauseToggleButton",
                                                                  toggleButtonFields);
  registerWithAlias<CanvasBlocker, Linker::CanvasBlocker>("CanvasBlocker", noFields);

  // WarningPanel and ServiceMessage have no Linker name, so they skip registerWithAlias and give
  // their tables in place.
  engine::registerComponent<WarningPanel>("WarningPanel", [](auto& t) {
    t.field("panel", &WarningPanel::panel)
        .field("tigle_text", &WarningPanel::tigle_text)
        .field("warning_text", &WarningPanel::warning_text)
        .field("toggle", &WarningPanel::toggle)
        .field("toggle_text", &WarningPanel::toggle_text)
        .field("image", &WarningPanel::image)
        .field("process_indicator", &WarningPanel::process_indicator)
        .field("accept_button", &WarningPanel::accept_button)
        .field("cancel_button", &WarningPanel::cancel_button);
  });
  engine::registerComponent<ServiceMessage>(
      "ServiceMessage", [](auto& t) { t.field("message", &ServiceMessage::message); });
}

void RegisterShellServices() {
  InstallShellSceneHooks();
  PauseManager::RegisterStartupRoutine();
  ActiveSceneClock::Install();  // before the first scene, so the overlay's seconds are right
}

}  // namespace Quarn
