#pragma once
// Dialog panels: a window that scales in and out over a full-screen backdrop that catches
// clicks (a click closes the panel once the opening animation is over). With
// contains_external_links the panel joins the ordered-views stack while open: covered by a
// higher view it closes (disable_on_overlap_view) or only hides until uncovered.
//
//   Object "Settings": DialoguePanel { pannel: "#window", blocker: "#backdrop" }
//     "Backdrop" (full-screen image)   "Window" (the panel's content)
//   settings->OpenSettingsPannel();    // toggles it, animated
//
// The pause panel follows the pause state (and pauses on Escape when show_on_esc); the quit
// menu asks before quitting when the back key is pressed.

#include <functional>
#include <string>

#include "engine/core/action.h"
#include "engine/core/routine.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "quarn/shell/click_handlers.h"
#include "quarn/shell/ordered_views.h"

namespace Quarn {

class WarningPanel;

class DialoguePanel : public engine::Component, public IOrderedView {
 public:
  engine::Event<bool> OnVisibleChanged;
  engine::Ref<engine::ui::RectTransform> pannel;
  engine::Ref<engine::SceneObject> blocker;
  float anim_duration = 0.2f;  // seconds, unscaled
  bool contains_external_links = false;
  bool disable_on_overlap_view = true;
  int32_t order_of_view = 0;  // 0: above the present top
  bool pannelVisible = false;
  engine::Ref<PointerClickHandler> blocker_handler;
  float timeAllowBlocker = 0;  // unscaled seconds; backdrop clicks before it are ignored
  engine::RoutineHandle showRoutine;

  bool isVisible() const { return pannelVisible; }
  void TogglePannel() { ShowPannel(!pannelVisible, true); }
  void OpenSettingsPannel() { ShowPannel(!pannelVisible, true); }

  void OnVisibilityChanged(bool visible) override;
  virtual void ShowPannel(bool param, bool use_tween);
  virtual void ActivatePanelObjects(bool param);
  void CreateLink();
  void DestroyLink();
  void ActivateView();
  void DeactivateView();

  void onCreate() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  const char* typeName() const override { return "DialoguePanel"; }

 protected:
  virtual void OnBlockerClick();
  virtual void TweenAnimation(bool show, std::function<void()> complete);
  virtual void NoTweenAction(bool show);

 private:
  void OnBackdropClick(engine::ui::PointerEventData&);
  // In the stack below a view of a higher order.
  bool CoveredInStack() const;
};

class SettingsPanel : public DialoguePanel {
 public:
  bool lw = false;  // kept for scene data; nothing reads it
  engine::Event<bool>& OnSettingsShown() { return OnVisibleChanged; }
  const char* typeName() const override { return "SettingsPanel"; }
};

class PausePanel : public DialoguePanel {
 public:
  bool show_on_esc = true;
  bool ignore_application_pause = true;
  int32_t defaultSleepTimeout = -10;  // -10: the device's time-out not read yet

  void IgnoreApplicationPause(bool param) { ignore_application_pause = param; }
  void OnPause(bool pause);
  void ShowPannel(bool param, bool use_tween) override;

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onApplicationPause(bool paused) override;
  const char* typeName() const override { return "PausePanel"; }

 protected:
  void OnBlockerClick() override;

 private:
  static constexpr int32_t kNotRead = -10;
  void OnKey(engine::Key key);
  // Gives the device back its stored sleep time-out when the panel set never-sleep.
  void ReleaseSleep();
  bool keepsAwake_ = false;  // the device is at never-sleep because of this panel
};

class QuitMenu : public engine::Component {
 public:
  static constexpr const char* kDefaultKey = "quit_dialogue";
  std::string localizationKey = kDefaultKey;
  std::string defaultMessage = "Do you want to quit ?";
  engine::Ref<WarningPanel> panel;

  // Opens the question, or closes it when it is open.
  void ShowQuitDialogue();
  void HideDialogue();

  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "QuitMenu"; }

 private:
  void OnKey(engine::Key key);
};

}  // namespace Quarn
