/*
 * Shows message panels built from a UI template, with optional title, toggle, picture, buttons and
 * progress indicator. A static Show call creates a panel and registers it as the current one, and
 * the chained setters then reveal the parts they use. If the template cannot be used, an empty
 * panel is returned whose setters do nothing, so callers can chain without checking. HideMessage
 * marks a panel disposed, starts its hide animation and destroys it after a delay. Ordered panels
 * may be covered and uncovered in between, and OnVisibilityChanged then restarts their animations.
 */
#include "quarn/shell/warning_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/resources.h"
#include "engine/platform/application.h"
#include "engine/ui/canvas.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/const_settings.h"
#include "quarn/core/do_smooth_instruction.h"
#include "quarn/core/routine_handler.h"
#include "quarn/core/service_container.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/shell/click_handlers.h"
#include "quarn/shell/open_link.h"
#include "quarn/shell/small_components.h"

namespace Quarn {

namespace {
constexpr float kAnimSeconds = 0.2f;  // "Show" and "Hide"
constexpr float kBlinkSeconds = 1;    // each way

// Without an engine the delta is zero, so a running close countdown stands still.
float UnscaledDelta() {
  engine::Engine* eng = engine::Engine::current();
  return eng ? eng->time().unscaledDeltaTime : 0;
}
// Accepts null, since a template need not contain each optional part.
void SetActive(engine::Component* c, bool active) {
  if (c) c->object().setActive(active);
}
}  // namespace

// ---- opening ------------------------------------------------------------------------------

WarningPanel* WarningPanel::Create(bool layer_above_fade, bool isOrderedView) {
  // Leads to one of two results: a copy of the template, or a bare component marked as empty when
  // the template or its WarningPanel component is missing. Show uses the result without a null
  // check.
  registered_.reset();  // the previous panel stays on screen until it is closed
  WarningPanel* made = nullptr;
  if (engine::SceneObject* copy =
          ServiceContainer::InstantiateTemplateUI(template_path, !layer_above_fade)) {
    made = copy->getComponent<WarningPanel>();
    if (!made) {
      engine::Log::warning(std::string("WarningPanel: the template '") + template_path +
                           "' has no WarningPanel component; an empty panel is used");
      // Without the component nothing here could close the copy, so it is removed straight away.
      engine::Engine::get().destroyImmediate(copy);
    }
  } else {
    WarnTemplateMissing(typeid(WarningPanel).name(), template_path);
  }
  if (!made) {
    // Known as empty from its creation on, so that it builds nothing on the container.
    makingEmpty_ = true;
    // onCreate reads makingEmpty_ during this call. The flag has to be back to false before
    // another panel is made, or that one would be taken for empty as well.
    made = ServiceContainer::AddComponent<WarningPanel>();
    makingEmpty_ = false;
    made->is_empty_template = true;
    registered_ = made;
    return made;
  }
  registered_ = made;
  // A panel above the fade stays out of the ordering even when isOrderedView is true, as with
  // ShowUpdateApplication, which passes true for both.
  if (!layer_above_fade && isOrderedView) OrderedViewsManager::AddView(made, 0);
  if (engine::Animator* a = made->animator.get()) a->setTrigger("Show");
  return made;
}

WarningPanel* WarningPanel::Show(bool layer_above_fade, bool isOrderedView) {
  return Create(layer_above_fade, isOrderedView);
}

WarningPanel* WarningPanel::Show(const std::string& message, bool layer_above_fade,
                                 bool isOrderedView) {
  WarningPanel* p = Show(layer_above_fade, isOrderedView);
  p->SetMessage(message);
  return p;
}

// A panel that is still playing its hide animation counts as gone.
WarningPanel* WarningPanel::Registered() {
  WarningPanel* p = registered_.get();
  return p && !p->disposed ? p : nullptr;
}

bool WarningPanel::IsShown() {
  return Registered() != nullptr;
}

void WarningPanel::Hide() {
  if (WarningPanel* p = Registered()) p->HideMessage();
}

// Forgets the current panel without closing it; it stays on screen.
void WarningPanel::Reset() {
  registered_.reset();
}

// ---- ready-made panels --------------------------------------------------------------------

std::string WarningPanel::TryLaterText(Language language) {
  return language == Language::Russian
             ? "Ой, что-то сломалось. Пожалуйста, повторите попытку позже."
             : "Oh, something broken. Please try again later.";
}

std::string WarningPanel::PleaseWaitText(Language language) {
  switch (language) {
    case Language::Arabic:
      return "ارجوك انتظر";
    case Language::Chinese:
      return "请耐心等待";
    case Language::French:
      return "S'il vous plaît, attendez";
    case Language::German:
      return "Warten Sie mal";
    case Language::Italian:
      return "Attendere prego";
    case Language::Polish:
      return "Proszę czekać";
    case Language::Portuguese:
      return "Por favor aguarde";
    case Language::Russian:
      return "Пожалуйста, подождите";
    case Language::Spanish:
      return "Por favor espera";
    default:
      return "Please wait";
  }
}

std::string WarningPanel::UpdateMessageText(Language language) {
  return language == Language::Russian ? "Пожалуйста, обновите игру!" : "Please update!";
}

std::string WarningPanel::UpdateTitleText(Language language) {
  return language == Language::Russian ? "Вышло важное обновление!" : "Update is available!";
}

WarningPanel* WarningPanel::ShowNoConnection(bool layer_above_fade, bool isOrderedView) {
  WarningPanel* p = Show(layer_above_fade, isOrderedView);
  std::shared_ptr<const engine::ui::Sprite> sprite;
  if (auto file = engine::Resources::find("Nointernet.png")) {
    sprite = engine::ui::Sprite::load(file->string());
  } else if (!p->is_empty_template) {
    // An empty panel would not show the picture anyway, so its absence is not worth a warning
    // there.
    engine::Log::warning("WarningPanel: the picture 'Nointernet' is missing from the resources");
  }
  p->SetImage(sprite, true);
  return p;
}

WarningPanel* WarningPanel::ShowWarningTryLater(bool layer_above_fade, bool isOrderedView) {
  // A panel that is already up is returned unchanged, whatever it says, so repeated failures do
  // not pile up panels.
  if (WarningPanel* p = Registered()) return p;
  return Show(TryLaterText(LocalizationManager::GetLanguage()), layer_above_fade, isOrderedView);
}

// externalLink is passed on as isOrderedView, so it decides about the ordering and opens no link.
WarningPanel* WarningPanel::ShowPleaseWait(bool layer_above_fade, bool externalLink) {
  WarningPanel* p =
      Show(PleaseWaitText(LocalizationManager::GetLanguage()), layer_above_fade, externalLink);
  // There is no action to run, but a click on the background still closes the panel.
  p->SetEndlessProgress(true).OnFadeClick(nullptr, true);
  return p;
}

// On Android the accept button opens the market page and leaves the panel up; on other platforms
// it just closes the panel.
WarningPanel* WarningPanel::ShowUpdateApplication() {
  const Language language = LocalizationManager::GetLanguage();
  WarningPanel* p = Show(UpdateMessageText(language), true, true);
  p->SetTitle(UpdateTitleText(language));
  if (engine::Application::platform() == engine::RuntimePlatform::Android)
    p->OnAccept([] { OpenLink(ConstSettings::GetApplicationMarketURL()); }, false);
  else
    p->OnAccept(nullptr, true);
  return p;
}

// ---- set-up -------------------------------------------------------------------------------

void WarningPanel::onCreate() {
  if (makingEmpty_) is_empty_template = true;
  // Returning here also skips BuildAnimator, which would add an Animator to the object that the
  // empty component sits on.
  if (is_empty_template) return;
  // Everything optional starts hidden; the set-up calls show what they use.
  SetActive(tigle_text.get(), false);
  SetActive(toggle.get(), false);
  SetActive(image.get(), false);
  SetActive(process_indicator.get(), false);
  SetActive(accept_button.get(), false);
  SetActive(cancel_button.get(), false);
  BuildAnimator();
}

// Fills in a code-built animation where the template brings none: one trigger and one state each
// for showing and hiding, both driven by the same look function.
void WarningPanel::BuildAnimator() {
  engine::Animator* a = animator.get();
  if (!a) a = object().addComponent<engine::Animator>();
  animator = a;
  // Lets the panel open and close while the game is stopped at time scale 0.
  a->updateMode = engine::Animator::UpdateMode::UnscaledTime;
  // An animator that already has a current state comes from the template and is left as it is.
  if (a->layerCount() > 0 && !a->currentState().empty()) return;
  a->addParameter("Show", engine::Animator::ParamType::Trigger);
  a->addParameter("Hide", engine::Animator::ParamType::Trigger);
  a->addState(0, "Idle");
  // The window pops in from 85 % while everything fades in, and the reverse when hiding.
  auto look = [self = ref<WarningPanel>()](float shown) {
    // The animator holds this function, so the panel is reached through a reference that may have
    // gone null.
    WarningPanel* p = self.get();
    if (!p) return;
    if (auto* group = p->object().getComponent<engine::ui::CanvasGroup>()) group->alpha = shown;
    if (engine::ui::RectTransform* w = p->panel.get()) {
      // shown 0 gives scale 0.85, 0.5 gives 0.925 and 1 gives full size.
      const float s = 0.85f + 0.15f * shown;
      w->transform().setLocalScale({s, s, 1});
    }
  };
  a->addState(0, "Show", kAnimSeconds, false).motion = [look](engine::SceneObject&, float t,
                                                              float) { look(t); };
  // Runs the same look backwards: at t = 0.25 the panel is still three quarters shown.
  a->addState(0, "Hide", kAnimSeconds, false).motion = [look](engine::SceneObject&, float t,
                                                              float) { look(1 - t); };
  a->addTransition(0, "", "Show", {{"Show", engine::Animator::Op::If}});
  a->addTransition(0, "", "Hide", {{"Hide", engine::Animator::Op::If}});
}

WarningPanel& WarningPanel::SetTitle(const std::string& message) {
  if (is_empty_template) return *this;
  if (engine::ui::Text* t = tigle_text.get()) {
    t->object().setActive(true);
    t->text = message;
  }
  return *this;
}

WarningPanel& WarningPanel::SetMessage(const std::string& message) {
  if (is_empty_template) return *this;
  if (engine::ui::Text* t = warning_text.get()) {
    t->object().setActive(true);
    t->text = message;
  }
  return *this;
}

WarningPanel& WarningPanel::SetToggle(const std::string& toggle_message, ToggleCallback on_toggle,
                                      bool def_value) {
  if (is_empty_template) return *this;
  engine::ui::Toggle* t = toggle.get();
  if (!t) return *this;
  // An empty message is the way to hide the toggle again.
  if (toggle_message.empty()) {
    t->object().setActive(false);
    return *this;
  }
  t->object().setActive(true);
  if (engine::ui::Text* label = toggle_text.get()) label->text = toggle_message;
  // Clearing first makes a repeated call replace the earlier callback. The default is then set
  // without notification, so on_toggle hears of later changes but not of the starting value.
  t->onValueChanged.clear();
  t->setIsOnWithoutNotify(def_value);
  if (on_toggle) t->onValueChanged.add(std::move(on_toggle));
  return *this;
}

// On false, value is left untouched. A toggle that exists but is hidden still returns true with
// its state.
bool WarningPanel::TryGetToggleValue(bool& value) const {
  if (is_empty_template) return false;
  engine::ui::Toggle* t = toggle.get();
  if (!t) return false;
  value = t->isOn();
  return true;
}

WarningPanel& WarningPanel::SetImage(std::shared_ptr<const engine::ui::Sprite> sprite,
                                     bool isBlinking) {
  if (is_empty_template) return *this;
  engine::ui::Image* img = image.get();
  if (!img) return *this;
  img->object().setActive(true);
  img->sprite = std::move(sprite);
  // The picture answers like the accept button.
  auto* handler = img->object().getComponent<PointerClickHandler>();
  if (!handler) handler = img->object().addComponent<PointerClickHandler>();
  // Keyed by panel and number, so that a second SetImage builds an equal action which RemoveClick
  // can find.
  const auto asAccept = PointerClickHandler::ClickAction::keyed(
      this, 1, [self = ref<WarningPanel>()](engine::ui::PointerEventData&) {
        // The accept button is looked up at the time of the click, so actions added by a later
        // OnAccept run too.
        WarningPanel* p = self.get();
        if (engine::ui::Button* accept = p ? p->accept_button.get() : nullptr) accept->click();
      });
  // Removing before adding keeps one click action however often the picture is set; two would
  // press accept twice.
  handler->RemoveClick(asAccept);
  handler->OnClick(asAccept);
  // Remembered because StartBlink does nothing on an inactive object; OnVisibilityChanged starts
  // the blink later.
  blinking_ = isBlinking;
  if (isBlinking) StartBlink();
  return *this;
}

void WarningPanel::StartBlink() {
  engine::ui::Image* img = image.get();
  if (!img || !object().activeInHierarchy()) return;
  // Two swings at once would both write the same alpha.
  blinkRoutine_.stop();
  const float from = img->color.a;
  // A fully opaque picture first fades to 0.25. Any other alpha, such as 0.6 left by a stopped
  // swing, rises to 1 and so blinks between 0.6 and 1.
  const float to = from == 1 ? 0.25f : 1.0f;
  auto swing = DoSmoothInstruction::Make(from, to, kBlinkSeconds,
                                         [target = img->ref<engine::ui::Image>()](float a) {
                                           if (engine::ui::Image* i = target.get()) i->color.a = a;
                                         });
  // Unscaled time keeps the blink going while the game is paused.
  swing->SetUnscaleTime(true).SetLoop(-1, true);
  blinkRoutine_ = startRoutine(RunSmooth(swing), "WarningPanel blink");
}

void WarningPanel::ShowButton(engine::ui::Button* button) {
  if (button) button->object().setActive(true);
}

// Callbacks add up over repeated calls. The caller's action is added ahead of the closing one.
WarningPanel& WarningPanel::OnAccept(Callback on_accept, bool close_on_accept) {
  if (is_empty_template) return *this;
  engine::ui::Button* b = accept_button.get();
  if (!b) return *this;
  ShowButton(b);
  if (on_accept) b->onClick.add(std::move(on_accept));
  if (close_on_accept)
    b->onClick.add(engine::Action<void()>::bind(this, &WarningPanel::CloseByButton));
  return *this;
}

WarningPanel& WarningPanel::OnCancel(Callback on_cancel, bool cloase_on_cancel) {
  if (is_empty_template) return *this;
  engine::ui::Button* b = cancel_button.get();
  if (!b) return *this;
  ShowButton(b);
  if (on_cancel) b->onClick.add(std::move(on_cancel));
  if (cloase_on_cancel && !cancelCloses_) {
    // Set once, so repeated calls bind CloseByButton a single time, while the callbacks themselves
    // still add up.
    cancelCloses_ = true;
    b->onClick.add(engine::Action<void()>::bind(this, &WarningPanel::CloseByButton));
  }
  return *this;
}

// Actions accumulate but the closing choice is overwritten: after OnFadeClick(a, true) and
// OnFadeClick(nullptr, false), a click runs a and leaves the panel open.
WarningPanel& WarningPanel::OnFadeClick(Callback on_fade_click, bool close_on_click) {
  if (is_empty_template) return *this;
  if (on_fade_click) click_on_fade.push_back(std::move(on_fade_click));
  close_on_fade = close_on_click;
  return *this;
}

void WarningPanel::onPointerClick(engine::ui::PointerEventData&) {
  // A copy: an action may set up the panel again.
  const std::vector<Callback> actions = click_on_fade;
  // Read before the actions run, so an action that changes close_on_fade affects the next click
  // and not this one.
  const bool close = close_on_fade;
  for (const Callback& action : actions) {
    try {
      // A throwing action is logged, and the remaining actions and the closing still follow.
      action();
    } catch (...) {
      CatchedException::Log("Warning Panel background click", std::current_exception());
    }
  }
  if (close) HideMessage();
}

// ---- progress -----------------------------------------------------------------------------

float WarningPanel::EndlessFill(double unscaledTime) {
  // A triangle wave with a period of two seconds: time 0 gives 0, 0.5 gives 0.5, 1 gives 1, 1.5
  // gives 0.5 and 2 gives 0 again.
  const double t = std::fmod(unscaledTime, 2.0);
  return float(1.0 - std::abs(t - 1.0));
}

WarningPanel& WarningPanel::SetEndlessProgress(bool with_rotation) {
  // A sweep that is already enabled goes on undisturbed; a second call does not add rotation to it
  // either.
  if (is_empty_template || endless_process_enabled) return *this;
  engine::ui::Image* indicator = process_indicator.get();
  if (!indicator) return *this;
  indicator->object().setActive(true);
  if (with_rotation && !indicator->object().getComponent<EndlessRotation>())
    indicator->object().addComponent<EndlessRotation>();
  // Set even if StartEndless returns early on an inactive object, so that OnVisibilityChanged
  // knows to start the sweep.
  endless_process_enabled = true;
  StartEndless();
  return *this;
}

void WarningPanel::StartEndless() {
  engine::ui::Image* indicator = process_indicator.get();
  if (!indicator || !object().activeInHierarchy()) return;
  endlessRoutine_.stop();
  // The image reference is a parameter and not a capture. A coroutine keeps copies of its
  // parameters, whereas captures belong to the lambda object, which is a temporary that ends with
  // this statement.
  endlessRoutine_ = startRoutine(
      [](engine::Ref<engine::ui::Image> fillImage) -> engine::Routine {
        bool atEnd = false;
        // The loop ends by itself once the image is destroyed.
        while (engine::ui::Image* img = fillImage.get()) {
          const float fill = EndlessFill(engine::Engine::get().time().unscaledTime);
          img->setFillAmount(fill);
          // At either end the sweep turns over, so it seems to go on around the circle.
          const bool end = fill < 0.01f || fill > 0.99f;
          // The fill stays above 0.99 for about 0.02 seconds, which can cover several frames.
          // atEnd allows one flip per visit; otherwise the image would mirror back and forth.
          if (end && !atEnd) {
            engine::Vec3 s = img->transform().localScale();
            s.x = -s.x;
            img->transform().setLocalScale(s);
          }
          atEnd = end;
          co_await engine::nextFrame();
        }
      }(indicator->ref<engine::ui::Image>()),
      "WarningPanel endless progress");
}

void WarningPanel::StopEndless() {
  endlessRoutine_.stop();
  endlessRoutine_ = {};
  endless_process_enabled = false;
  // The rotation goes at once, so a SetEndlessProgress(true) right afterwards does not find the
  // old component and skip adding a new one.
  if (engine::ui::Image* indicator = process_indicator.get())
    if (auto* rotation = indicator->object().getComponent<EndlessRotation>())
      engine::Engine::get().destroyImmediate(rotation);
}

WarningPanel& WarningPanel::SetProgress(float percent) {
  if (is_empty_template) return *this;
  try {
    // A sweep left running would overwrite the fill on its next frame.
    StopEndless();
    engine::ui::Image* indicator = process_indicator.get();
    if (!indicator) return *this;
    indicator->object().setActive(true);
    // Despite its name, percent is passed straight on as the fill, on the same scale as
    // EndlessFill: 0.5 is half. NaN and infinity become 0.
    indicator->setFillAmount(std::isfinite(percent) ? percent : 0);
  } catch (...) {
    CatchedException::Log("Warning Panel progress", std::current_exception());
  }
  return *this;
}

WarningPanel& WarningPanel::HideProgressIndicator() {
  if (is_empty_template) return *this;
  if (endless_process_enabled) StopEndless();
  SetActive(process_indicator.get(), false);
  return *this;
}

// ---- closing ------------------------------------------------------------------------------

void WarningPanel::HideMessage() {
  // Buttons, background clicks and the countdown may each ask to close, so calls after the first
  // must do nothing.
  if (disposed) return;
  disposed = true;
  // A newer panel may be registered by now, and closing this one must not unregister it.
  if (registered_.get() == this) registered_.reset();
  if (is_empty_template) {
    OrderedViewsManager::RemoveView(this);
    // Destroys just the component, since the object it sits on is not the panel's own. A template
    // panel, below, takes its whole object with it.
    engine::Engine::get().destroy(this);
    return;
  }
  if (engine::Animator* a = animator.get()) a->setTrigger("Hide");
  // The view keeps its place in the order until the hide animation has had its time. The panel can
  // be destroyed earlier by other means, hence the null check inside.
  DelayedCallHandler::DelayedCall(
      [self = ref<WarningPanel>()] {
        WarningPanel* p = self.get();
        if (!p) return;
        OrderedViewsManager::RemoveView(p);
        engine::Engine::get().destroy(&p->object());
      },
      kCloseSeconds, true);
}

// Merely stores the time; update counts it down and does the closing.
void WarningPanel::HideMessage(float delay) {
  close_delay = delay;
}

void WarningPanel::update() {
  // Values of -10 and below mean that no countdown is running. With a delay of 0.5 and frames of
  // 0.2 the value goes 0.3, 0.1, -0.1, and the fourth call closes the panel. It then runs on down
  // to -10, with the further HideMessage calls stopped by disposed.
  if (close_delay <= -10) return;
  if (close_delay < 0) HideMessage();
  close_delay -= UnscaledDelta();
}

void WarningPanel::OnVisibilityChanged(bool visible) {
  // Must be read before setActive, because the restarts below are for a panel that was really
  // inactive.
  const bool wasActive = object().activeSelf();
  object().setActive(visible);
  if (!visible) return;
  // A closing panel that is uncovered shows out its last moments but is never the registered
  // panel again.
  if (!disposed) registered_ = this;
  if (!wasActive) {
    // Uncovering plays the entrance again, or the exit if the panel was closed while covered. The
    // sweep and the blink are started here too, as neither can start on an inactive object.
    if (engine::Animator* a = animator.get()) a->setTrigger(disposed ? "Hide" : "Show");
    if (endless_process_enabled) StartEndless();
    if (blinking_) StartBlink();
  }
}

// Covers panels destroyed without HideMessage. After a normal close registered_ may already hold a
// newer panel, and the comparison leaves that one alone.
void WarningPanel::onDestroy() {
  if (registered_.get() == this) registered_.reset();
  OrderedViewsManager::RemoveView(this);
}

}  // namespace Quarn
