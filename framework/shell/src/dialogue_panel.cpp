/*
 * Shows and hides dialog windows by scaling them, and builds the pause and quit dialogs on the
 * same shell services. A request goes through ShowPannel, which joins or leaves the ordered view
 * stack, switches the window and blocker objects, and runs the scale either at once or as a
 * routine. The stack calls back through OnVisibilityChanged when a panel is covered or uncovered.
 * PausePanel follows PauseManager's events, so its key and blocker handlers change the pause state
 * and leave the showing to the event. QuitMenu opens a WarningPanel on the back key and closes it
 * on the next press.
 */
#include "quarn/shell/dialogue_panel.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/application.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/do_smooth_instruction.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/shell/key_listener.h"
#include "quarn/shell/pause_manager.h"
#include "quarn/shell/warning_panel.h"

namespace Quarn {

namespace {
// Null while no engine is current; callers then skip their timing work.
const engine::Time* clock() {
  engine::Engine* eng = engine::Engine::current();
  return eng ? &eng->time() : nullptr;
}
}  // namespace

// ---- DialoguePanel ------------------------------------------------------------------------

void DialoguePanel::onCreate() {
  if (engine::SceneObject* b = blocker.get()) {
    PointerClickHandler* h = b->getComponent<PointerClickHandler>();
    // The blocker needs a click handler to report clicks, so one is added if the scene object has
    // none. Without a blocker, blocker_handler stays empty and onEnable subscribes nothing.
    if (!h) h = b->addComponent<PointerClickHandler>();
    blocker_handler = h;
  }
}

void DialoguePanel::start() {
  ShowPannel(false, false);
}

void DialoguePanel::onEnable() {
  if (PointerClickHandler* h = blocker_handler.get())
    h->OnClick(PointerClickHandler::ClickAction::bind(this, &DialoguePanel::OnBackdropClick));
}

void DialoguePanel::onDisable() {
  if (PointerClickHandler* h = blocker_handler.get())
    h->RemoveClick(PointerClickHandler::ClickAction::bind(this, &DialoguePanel::OnBackdropClick));
  // A disabled panel leaves the stack, so it no longer counts as a view above others.
  DestroyLink();
}

void DialoguePanel::onDestroy() {
  // Called whatever contains_external_links says, so a node added earlier does not outlive the
  // panel if the flag was switched off since.
  OrderedViewsManager::RemoveView(this);
}

void DialoguePanel::OnBackdropClick(engine::ui::PointerEventData&) {
  const engine::Time* t = clock();
  // Clicks count only after the time set by ShowPannel, so the click that opened the panel cannot
  // close it at once. Without a clock the click is ignored.
  if (t && t->unscaledTime > timeAllowBlocker) OnBlockerClick();
}

void DialoguePanel::OnBlockerClick() {
  ShowPannel(false, true);
}

void DialoguePanel::ShowPannel(bool param, bool use_tween) {
  // Set before the early return below, so the flag is current even for an object that is being
  // destroyed.
  pannelVisible = param;
  // Shown at 10.0 s with a 0.3 s animation and a 0.02 s frame, the blocker reacts to clicks after
  // 10.32 s. Unscaled time keeps this working while the game is paused.
  if (const engine::Time* t = clock())
    timeAllowBlocker = float(t->unscaledTime) + anim_duration + t->unscaledDeltaTime;
  if (destroying() || object().destroying()) return;
  // Ends a running scale first, or an opening and a closing animation would both write the
  // window's scale.
  showRoutine.stop();
  showRoutine = {};
  if (!use_tween) {
    NoTweenAction(param);
    return;
  }
  if (param) {
    // Joining the stack can call OnVisibilityChanged on this panel before CreateLink returns, and
    // that may close it again. The next line therefore tests pannelVisible, not param.
    CreateLink();
    if (!pannelVisible) return;  // the stack closed it at once (a higher view is open)
    if (!CoveredInStack()) ActivatePanelObjects(true);
    // Runs for a covered panel too: uncovering it only switches the objects on, so the scale must
    // already have been brought to full size.
    TweenAnimation(true, nullptr);
  } else {
    // The objects stay active until the window has shrunk. The completion holds a ref because the
    // panel may be gone by then.
    TweenAnimation(false, [self = ref<DialoguePanel>()] {
      if (DialoguePanel* p = self.get()) p->DeactivateView();
    });
  }
}

void DialoguePanel::TweenAnimation(bool show, std::function<void()> complete) {
  engine::ui::RectTransform* window = pannel.get();
  // With no window, or on an inactive object, there is nothing to animate. The end scale is set
  // directly and complete runs before returning, so a hide still deactivates the view.
  if (!window || !object().activeInHierarchy()) {
    if (window) window->transform().setLocalScale(engine::Vec3(show ? 1.0f : 0.0f));
    if (complete) complete();
    return;
  }
  // Starts from the current scale, so a reversed animation continues from where the window stands
  // instead of jumping.
  auto scale = DoSmoothInstruction::Make(
      window->transform().localScale(), engine::Vec3(show ? 1.0f : 0.0f), anim_duration,
      [target = window->ref<engine::ui::RectTransform>()](engine::Vec3 s) {
        if (engine::ui::RectTransform* w = target.get()) w->transform().setLocalScale(s);
      });
  // A timeScale of 0 would otherwise freeze the animation.
  scale->SetUnscaleTime(true);
  if (complete) scale->OnComplete(std::move(complete));
  showRoutine = startRoutine(RunSmooth(scale), "DialoguePanel scale");
}

void DialoguePanel::NoTweenAction(bool show) {
  if (engine::ui::RectTransform* window = pannel.get())
    window->transform().setLocalScale(engine::Vec3(show ? 1.0f : 0.0f));
  if (show)
    ActivateView();
  else
    DeactivateView();
}

bool DialoguePanel::CoveredInStack() const {
  if (!contains_external_links) return false;
  const OrderedViewsManager::NodePtr top = OrderedViewsManager::topNode();
  // With a top order of 5, a panel of order 2 is covered, while one of order 5 is not. A panel
  // without a node is not covered, and top is not read when there are no nodes.
  for (const OrderedViewsManager::NodePtr& node : OrderedViewsManager::Nodes())
    if (node->value() == this) return node->order < top->order;
  return false;
}

void DialoguePanel::ActivatePanelObjects(bool param) {
  if (engine::ui::RectTransform* window = pannel.get()) window->object().setActive(param);
  if (engine::SceneObject* b = blocker.get()) b->setActive(param);
  // Sent on each call, even if the objects were already in that state, so listeners must accept
  // repeats.
  OnVisibleChanged.invoke(param);
}

void DialoguePanel::CreateLink() {
  if (contains_external_links) OrderedViewsManager::AddView(this, order_of_view);
}

void DialoguePanel::DestroyLink() {
  if (contains_external_links) OrderedViewsManager::RemoveView(this);
}

void DialoguePanel::ActivateView() {
  CreateLink();
  // Joining under a higher view, the stack has just told the panel to hide (or closed it):
  // it stays hidden until it is uncovered.
  if (!CoveredInStack()) ActivatePanelObjects(true);
}

void DialoguePanel::DeactivateView() {
  DestroyLink();
  ActivatePanelObjects(false);
}

void DialoguePanel::OnVisibilityChanged(bool visible) {
  // With disable_on_overlap_view set, being covered closes the panel for good: the later call with
  // visible true does nothing.
  if (!disable_on_overlap_view)
    ActivatePanelObjects(visible);  // hidden while covered, back when uncovered
  else if (!visible)
    ShowPannel(false, true);
}

// ---- PausePanel ---------------------------------------------------------------------------

void PausePanel::onEnable() {
  DialoguePanel::onEnable();
  // Takes over the current pause state before subscribing, since a pause that began earlier sends
  // no new event to this panel.
  OnPause(PauseManager::IsPaused());
  PauseManager::OnPause(PauseManager::PauseAction::bind(this, &PausePanel::OnPause));
  if (show_on_esc)
    KeyListener::AddKey(engine::Application::backKey(),
                        KeyListener::KeyAction::bind(this, &PausePanel::OnKey));
}

void PausePanel::start() {
  // Enabled during a pause, the panel opened with it: the first frame leaves it open.
  if (!pannelVisible) DialoguePanel::start();
}

void PausePanel::onDisable() {
  DialoguePanel::onDisable();
  PauseManager::RemoveOnPause(PauseManager::PauseAction::bind(this, &PausePanel::OnPause));
  // The pause ends with its panel. The handler is already removed, so this change does not come
  // back to OnPause.
  if (PauseManager::IsPaused()) PauseManager::SetPause(false);
  if (show_on_esc)
    KeyListener::RemoveOnKeyPressed(KeyListener::KeyAction::bind(this, &PausePanel::OnKey));
  // No longer listening, it hears no closing: the device may sleep again.
  ReleaseSleep();
}

void PausePanel::OnPause(bool pause) {
  // While a fullscreen ad is visible, pause changes leave the panel as it is.
  if (!AdsInterop::isFullscreenAdVisible()) ShowPannel(pause, true);
}

void PausePanel::OnKey(engine::Key key) {
  if (key == engine::Application::backKey()) PauseManager::TogglePause();
}

void PausePanel::OnBlockerClick() {
  PauseManager::SetPause(false);  // the pause event closes the panel
}

void PausePanel::ShowPannel(bool param, bool use_tween) {
  DialoguePanel::ShowPannel(param, use_tween);
  // Read once, before the first change below, or the kNeverSleep set here would later be taken for
  // the default. If the default itself is kNeverSleep, there is nothing to switch or restore.
  if (defaultSleepTimeout == kNotRead) defaultSleepTimeout = engine::Application::sleepTimeout();
  if (defaultSleepTimeout == engine::Application::kNeverSleep) return;
  engine::Application::setSleepTimeout(param ? engine::Application::kNeverSleep
                                             : defaultSleepTimeout);
  keepsAwake_ = param;
}

void PausePanel::ReleaseSleep() {
  // Restores the timeout only if this panel's last change kept the device awake.
  if (!keepsAwake_) return;
  keepsAwake_ = false;
  engine::Application::setSleepTimeout(defaultSleepTimeout);
}

void PausePanel::onApplicationPause(bool paused) {
  // Coming back to the application does not end the pause; the player does that.
  if (paused && !ignore_application_pause) PauseManager::SetPause(true);
}

// ---- QuitMenu -----------------------------------------------------------------------------

void QuitMenu::onEnable() {
  KeyListener::AddKey(engine::Application::backKey(),
                      KeyListener::KeyAction::bind(this, &QuitMenu::OnKey));
}

void QuitMenu::onDisable() {
  KeyListener::RemoveOnKeyPressed(KeyListener::KeyAction::bind(this, &QuitMenu::OnKey));
}

void QuitMenu::OnKey(engine::Key key) {
  if (key == engine::Application::backKey()) ShowQuitDialogue();
}

void QuitMenu::ShowQuitDialogue() {
  // A dialog that is still open makes this call close it, so the back key works as a toggle. A
  // disposed panel counts as closed.
  if (WarningPanel* open = panel.get(); open && !open->disposed) {
    HideDialogue();
    return;
  }
  const std::string text = LocalizationManager::GetString(localizationKey, defaultMessage);
  WarningPanel* p = WarningPanel::Show(text, false, true);
  // Quitting leaves the panel as it is: the application ends.
  p->OnAccept([] { engine::Engine::get().quit(); }, false)
      .OnCancel(nullptr, true)
      .OnFadeClick(nullptr, true);
  panel = p;
}

void QuitMenu::HideDialogue() {
  if (WarningPanel* p = panel.get()) p->HideMessage();
  // Cleared so that the next request opens a new dialog.
  panel.reset();
}

}  // namespace Quarn
