/*
 * Enters the game's UI components and tutorial records in the engine's data registry, pairing a
 * text name with each listed member. RegisterGameUiTypes is the full set: it runs
 * RegisterFeedbackTypes first, then the Quarn and scene button registrations, then the screens,
 * the tutorial and the developer aids. Both entry points also connect listeners, so calling them
 * does more than describe types. The text names are separate from the C++ identifiers, so renaming
 * a member leaves its registered name as it was.
 */
#include "game/ui/game_ui_types.h"

#include "engine/data/field_kinds.h"
#include "engine/data/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ui/caprure_indicator.h"
#include "game/ui/custom_game_analytics.h"
#include "game/ui/hidden_menu_hooks.h"
#include "game/ui/logger.h"
#include "game/ui/scene_buttons.h"
#include "game/ui/screenshots_maker.h"
#include "game/ui/tutor_finger.h"
#include "game/ui/tutorial.h"
#include "game/ui/ui_fly_text.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_main.h"
#include "game/ui/well_done_panel.h"
#include "game/world/aviary.h"
#include "game/world/player_controller.h"
#include "game/world/tomato_hub.h"
#include "quarn/audio/audio_types.h"
#include "quarn/localization/localized_ui.h"
#include "quarn/shell/dialog_types.h"

namespace petshop {

namespace {

// Every step kind carries the base fields first.
template <class T, class F>
void registerStep(const char* name, F&& more) {
  // T has to derive from TutorStep, since the base member pointers are applied to it. The lambda
  // holds `more` by reference, and the callers pass temporaries, so it must have run by the time
  // registerComponent returns.
  engine::registerComponent<T>(name, [&](auto& t) {
    t.field("arrow", &TutorStep::arrow)
        .field("OnSetup", &TutorStep::OnSetup)
        .field("OnComplete", &TutorStep::OnComplete)
        .field("hintKey", &TutorStep::hintKey);
    // Runs after the shared fields, so a step's own fields follow them: TutorStep2 ends up with
    // arrow, OnSetup, OnComplete, hintKey, then hub and second.
    more(t);
  });
}

}  // namespace

// Covers the in-world feedback on its own, without the screens or the tutorial, so it can be
// called where those are not wanted.
void RegisterFeedbackTypes() {
  engine::registerComponent<FlyText>("FlyText", [](auto& t) {
    t.field("canvasGroup", &FlyText::canvasGroup).field("text", &FlyText::text);
  });
  // The template object carries a FlyText, so this type and the one above are needed together for
  // the effect.
  engine::registerComponent<UIFlyText>("UIFlyText", [](auto& t) {
    t.field("flyTextTemplate", &UIFlyText::flyTextTemplate)
        .field("canvas", &UIFlyText::canvas)
        .field("flyTextSize", &UIFlyText::flyTextSize)
        .field("flyTextColor", &UIFlyText::flyTextColor);
  });
  engine::registerComponent<CaprureIndicator>("CaprureIndicator", [](auto& t) {
    t.field("captureGO", &CaprureIndicator::captureGO)
        .field("valueImg", &CaprureIndicator::valueImg)
        .field("lockGO", &CaprureIndicator::lockGO)
        .field("levelText", &CaprureIndicator::levelText);
  });
  // Registered by name alone: neither this type nor CustomGameAnalytics lists a field for data to
  // fill.
  engine::registerComponent<Billboard>("Billboard");
  engine::registerComponent<CustomGameAnalytics>("CustomGameAnalytics");
  // Beyond registering, this hooks the analytics up to the world's events, so purchases are
  // reported even if no scene holds a CustomGameAnalytics component.
  CustomGameAnalytics::ListenToWorld();
}

void RegisterGameUiTypes() {
  RegisterFeedbackTypes();
  Quarn::RegisterAudioTypes();   // the buttons' click sound
  Quarn::RegisterDialogTypes();  // the pause menu and the quit question
  RegisterSceneButtonTypes();
  ConnectHiddenMenu();  // the level label's HiddenInformation; "Clear data" empties the save
  // ---- screens ----
  engine::registerComponent<UIComponent>(
      "UIComponent", [](auto& t) { t.field("isPopup", &UIComponent::isPopup); });
  // A derived screen lists isPopup itself, much as registerStep repeats the base fields for each
  // step. A new screen type that should take the flag from scene data needs the same line.
  engine::registerComponent<UI_Ingame>("UI_Ingame", [](auto& t) {
    t.field("isPopup", &UIComponent::isPopup)
        .field("joystick", &UI_Ingame::joystick)
        .field("levelText", &UI_Ingame::levelText)
        .field("balanceText", &UI_Ingame::balanceText)
        .field("capacityText", &UI_Ingame::capacityText)
        .field("balanceIcon", &UI_Ingame::balanceIcon)
        .field("tutorHintPanel", &UI_Ingame::tutorHintPanel)
        .field("tutorHint", &UI_Ingame::tutorHint)
        .field("tutorFinger", &UI_Ingame::tutorFinger);
  });
  // The coroutine handle is left out because it is run-time state; the two times and the canvas
  // group are what a scene can set.
  engine::registerComponent<UI_Loading>("UI_Loading", [](auto& t) {
    t.field("isPopup", &UIComponent::isPopup)
        .field("showTime", &UI_Loading::showTime)
        .field("fadeTime", &UI_Loading::fadeTime)
        .field("canvasGroup", &UI_Loading::canvasGroup);
  });
  // Matches the members marked as authored in the class. The screen map, canvasRT and OnUIChange
  // belong to run time and stay out, so a new authored member has to be added here as well.
  engine::registerComponent<UIMain>("UIMain", [](auto& t) {
    t.field("animatePopup", &UIMain::animatePopup)
        .field("animateScale", &UIMain::animateScale)
        .field("animateAlpha", &UIMain::animateAlpha)
        .field("animateTime", &UIMain::animateTime)
        .field("uiHolder", &UIMain::uiHolder)
        .field("startUI", &UIMain::startUI)
        .field("blackImage", &UIMain::blackImage)
        .field("wellDonePanel", &UIMain::wellDonePanel)
        .field("player", &UIMain::player);
  });
  engine::registerComponent<TutorFinger>("TutorFinger", [](auto& t) {
    t.field("drag", &TutorFinger::drag).field("period", &TutorFinger::period);
  });
  // _showTweenAnim is public but omitted, as it holds the running animation and not authored data.
  engine::registerComponent<WellDonePanel>("WellDonePanel", [](auto& t) {
    t.field("panelObject", &WellDonePanel::panelObject)
        .field("confirmButton", &WellDonePanel::confirmButton)
        .field("penIcon", &WellDonePanel::penIcon)
        .field("bedIcon", &WellDonePanel::bedIcon)
        .field("itemName", &WellDonePanel::itemName)
        .field("rays", &WellDonePanel::rays)
        .field("sparks", &WellDonePanel::sparks)
        .field("celebrationSound", &WellDonePanel::celebrationSound);
  });

  // ---- tutorial ----
  engine::registerRecord<SceneCall>("SceneCall", [](auto& t) {
    t.field("target", &SceneCall::target).field("active", &SceneCall::active);
  });
  engine::registerRecord<SceneEventList>("SceneEventList",
                                         [](auto& t) { t.field("calls", &SceneEventList::calls); });
  registerStep<TutorStep1>("TutorStep1", [](auto& t) { t.field("aviary", &TutorStep1::aviary); });
  registerStep<TutorStep2>("TutorStep2", [](auto& t) {
    t.field("hub", &TutorStep2::hub).field("second", &TutorStep2::second);
  });
  // An empty callback means the step has just the four shared fields; steps 5 and 6 do the same.
  registerStep<TutorStep3>("TutorStep3", [](auto&) {});
  registerStep<TutorStep4>("TutorStep4",
                           [](auto& t) { t.field("arrowTemplate", &TutorStep4::arrowTemplate); });
  registerStep<TutorStep5>("TutorStep5", [](auto&) {});
  registerStep<TutorStep6>("TutorStep6", [](auto&) {});
  engine::registerComponent<TutorialController>(
      "TutorialController", [](auto& t) { t.field("steps", &TutorialController::steps); });

  // ---- developer aids ----
  engine::registerComponent<Logger>("Logger", [](auto& t) { t.field("text", &Logger::text); });
  engine::registerComponent<ScreenshotsMaker>("ScreenshotsMaker");

  // ---- the screens' localized labels and language corner ----
  Quarn::RegisterLocalizationTypes();
}

}  // namespace petshop
