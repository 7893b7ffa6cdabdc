#pragma once
// The framework's message box, made from the resource template "WarningPanel" on the service
// canvas and set up by chained calls:
//
//   WarningPanel::Show("Saved!", false, true)->SetTitle("Done").OnAccept(nullptr, true);
//   WarningPanel::ShowPleaseWait(true, false);  // endless progress, closes on a tap outside
//   WarningPanel::Hide();                       // closes the latest panel
//
// Below the screen fade a panel may join the ordered-views stack (it hides while a higher
// view is open); above the fade it is visible during transitions and never joins the stack.
// Several panels may be on screen; only the latest is registered (IsShown, Hide). Closing
// plays "Hide" and destroys the panel 0.5 s of real time later; a closing panel is never
// registered again. Without the template every call succeeds on an inert empty panel.
//
// SetProgress takes a fraction, 0..1 (0.5 is half full), clamped.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/action.h"
#include "engine/core/routine.h"
#include "engine/ui/events.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "quarn/core/agent_object.h"
#include "quarn/core/settings_types.h"
#include "quarn/shell/ordered_views.h"

namespace Quarn {

class WarningPanel : public AgentObjectBase,
                     public IOrderedView,
                     public engine::ui::PointerClickListener {
 public:
  using Callback = std::function<void()>;
  using ToggleCallback = std::function<void(bool)>;
  static constexpr const char* template_path = "WarningPanel";
  static constexpr float kCloseSeconds = 0.5f;  // real time from HideMessage to destruction

  // ---- fields (the template fills the references) ----
  engine::Ref<engine::Animator> animator;  // made on creation with "Show" and "Hide"
  engine::Ref<engine::ui::RectTransform> panel;
  engine::Ref<engine::ui::Text> tigle_text;
  engine::Ref<engine::ui::Text> warning_text;
  engine::Ref<engine::ui::Toggle> toggle;
  engine::Ref<engine::ui::Text> toggle_text;
  engine::Ref<engine::ui::Image> image;
  engine::Ref<engine::ui::Image> process_indicator;
  engine::Ref<engine::ui::Button> accept_button;
  engine::Ref<engine::ui::Button> cancel_button;
  bool is_empty_template = false;
  bool endless_process_enabled = false;
  float close_delay = -20;  // seconds to the automatic close; at or below -10: off
  bool disposed = false;

  // ---- opening ----
  static WarningPanel* Show(bool layer_above_fade = false, bool isOrderedView = true);
  static WarningPanel* Show(const std::string& message, bool layer_above_fade = false,
                            bool isOrderedView = true);
  static bool IsShown();
  // The registered panel, or null.
  static WarningPanel* Registered();
  static void Hide();

  static WarningPanel* ShowNoConnection(bool layer_above_fade = false, bool isOrderedView = true);
  static WarningPanel* ShowWarningTryLater(bool layer_above_fade = false,
                                           bool isOrderedView = true);
  static WarningPanel* ShowPleaseWait(bool layer_above_fade = false, bool externalLink = true);
  static WarningPanel* ShowUpdateApplication();
  // The ready-made texts, by language.
  static std::string TryLaterText(Language language);
  static std::string PleaseWaitText(Language language);
  static std::string UpdateMessageText(Language language);
  static std::string UpdateTitleText(Language language);

  // ---- chained set-up (nothing happens on an empty panel) ----
  WarningPanel& SetTitle(const std::string& message);
  WarningPanel& SetMessage(const std::string& message);
  // An empty label hides the check box; otherwise it shows with `def_value` set without any
  // listener hearing it, then `on_toggle` listens.
  WarningPanel& SetToggle(const std::string& toggle_message, ToggleCallback on_toggle,
                          bool def_value);
  bool TryGetToggleValue(bool& value) const;
  // A click on the image counts as a click on the accept button.
  WarningPanel& SetImage(std::shared_ptr<const engine::ui::Sprite> sprite, bool isBlinking);
  WarningPanel& OnAccept(Callback on_accept, bool close_on_accept = true);
  WarningPanel& OnCancel(Callback on_cancel, bool cloase_on_cancel = true);
  // Keeps the background-click actions set so far, adds `on_fade_click`, and closes on a
  // background click only when `close_on_click`.
  WarningPanel& OnFadeClick(Callback on_fade_click, bool close_on_click);
  WarningPanel& SetEndlessProgress(bool with_rotation);
  WarningPanel& SetProgress(float percent);
  WarningPanel& HideProgressIndicator();

  // ---- closing ----
  void HideMessage();
  void HideMessage(float delay);  // closes after `delay` seconds of real time

  // The endless indicator's fill at an unscaled time: rises 0 to 1 and falls back in 2 s.
  static float EndlessFill(double unscaledTime);

  // What a background click does right now (for tests and tools).
  size_t FadeClickActionCount() const { return click_on_fade.size(); }
  bool ClosesOnFadeClick() const { return close_on_fade; }

  void OnVisibilityChanged(bool visible) override;
  void onPointerClick(engine::ui::PointerEventData&) override;
  void onCreate() override;
  void update() override;
  void onDestroy() override;
  const char* typeName() const override { return "WarningPanel"; }

  // Forgets the registered panel (tests).
  static void Reset();

 private:
  static WarningPanel* Create(bool layer_above_fade, bool isOrderedView);
  void BuildAnimator();
  void StartEndless();
  void StopEndless();
  void StartBlink();
  void ShowButton(engine::ui::Button* button);
  void CloseByButton() { HideMessage(); }

  std::vector<Callback> click_on_fade;
  bool close_on_fade = false;
  bool cancelCloses_ = false;
  bool blinking_ = false;
  engine::RoutineHandle endlessRoutine_;
  engine::RoutineHandle blinkRoutine_;
  inline static engine::Ref<WarningPanel> registered_;
  inline static bool makingEmpty_ = false;  // a bare panel is being added to the container
};

}  // namespace Quarn
