#include "quarn/scenes/service_fade.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/quarn_debug.h"

namespace Quarn {

namespace {
constexpr const char* kReceiverContext = "ServiceFade";

// Compares the squared length of all four channels, so only a colour near {0, 0, 0, 0} is clear.
// Opaque black has alpha 1 and a sum of 1, so it is kept as a real background colour.
bool isClear(const engine::Color& c) {
  return c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a < 1e-10f;
}

// The cover when the agent exists and its template was usable.
ServiceFade* usableAgent() {
  ServiceFade* fade = ServiceFade::Instance();
  return fade && !fade->destroying() && fade->fade_group.get() ? fade : nullptr;
}

}  // namespace

// ---- the agent ------------------------------------------------------------------------------

void ServiceFade::Awake() {
  engine::SceneObject& cover = object();
  children.clear();
  for (engine::SceneObject* child : cover.children()) children.emplace_back(child);
  fade_group = cover.getComponent<engine::ui::CanvasGroup>();
  background = cover.getComponent<engine::ui::Graphic>();
  if (!fade_group.get() || !background.get()) {
    engine::Log::warning(std::string("ServiceFade: the template '") + template_path +
                         "' needs a canvas group and a graphic on its root; the screen is not "
                         "covered");
    // Both are cleared even if just one was missing. A null fade_group is the mark by which
    // usableAgent() and Ensure() recognise an unusable cover.
    fade_group.reset();
    background.reset();
  } else {
    default_color = background->color;
  }
  // The cover stays inactive until a fade toward dark switches it on.
  cover.setActive(false);
}

ServiceFade* ServiceFade::Ensure() {
  if (ServiceFade* fade = usableAgent()) return fade;
  if (Instance()) return nullptr;  // made before from a template that lacks its parts
  if (!CheckUIAgent(template_path, true)) return nullptr;
  if (ServiceFade* fade = Instance()) return fade->fade_group.get() ? fade : nullptr;
  // The template exists but carries no fade component: take the copy away again.
  engine::Log::warning(std::string("ServiceFade: the template '") + template_path +
                       "' has no ServiceFade component; the screen is not covered");
  if (engine::SceneObject* copy = ServiceContainer::canvas()->child(0))
    AgentObjectBase::Destroy(copy);
  return nullptr;
}

engine::RoutineHandle ServiceFade::FadeAction(float target_alpha, float duration, Callback callback,
                                              engine::Color background_color) {
  // Comes first because finishing the old job can run its callback and events, which must not
  // disturb the colour and state set below.
  FinishJob();
  if (engine::ui::Graphic* bg = background.get())
    bg->color = isClear(background_color) ? default_color : background_color;
  // The receivers hear of the darkening before the cover appears. A target such as 0.5 neither
  // raises the event nor activates the cover.
  if (target_alpha > 0.9f) {
    CallEventBeganToGetDark();
    object().setActive(true);
  }
  if (duration > 0) {
    // The local pointer keeps the job alive when JobEnded clears fadeJob during Start().
    auto job =
        std::make_shared<FadeJob>(fade_group.get(), target_alpha, duration, std::move(callback));
    // Tracked before its first step: a job that ends at once clears it again itself.
    fadeJob = job;
    job->Start();
    return job->job;
  }
  if (engine::ui::CanvasGroup* group = fade_group.get())
    group->alpha = std::clamp(target_alpha, 0.0f, 1.0f);
  if (target_alpha < 0.01f) {
    object().setActive(false);
    CallEventBecameFullyVisible();
  }
  // Runs last, so the callback finds the alpha and the active state already final and may start
  // another fade.
  if (callback) callback();
  return {};
}

void ServiceFade::FinishJob() {
  // A callback run by the interruption may itself start a fade; that one is interrupted in
  // turn, so that only the newest request drives the alpha.
  while (std::shared_ptr<FadeJob> job = std::exchange(fadeJob, nullptr)) {
    QuarnDebugExtensions::Warning(
        QuarnDebug::SceneLoader,
        "ServieFade ► The current dimming operation is interrupted to start a new one.");
    job->Finish();
  }
}

void ServiceFade::JobEnded(FadeJob& job) {
  // The identity test matters because FinishJob has already untracked the job it interrupts, and a
  // newer job may hold the slot. The callback is taken out of the job before it is called, so it
  // can't run a second time.
  if (fadeJob.get() == &job) fadeJob.reset();
  job.job = {};
  if (job.alpha < 0.01f) {
    if (ServiceFade* fade = usableAgent()) fade->object().setActive(false);
    CallEventBecameFullyVisible();
  }
  // Not caught here: a throwing callback ends the fade routine, which logs it.
  if (Callback done = std::exchange(job.callback, {})) done();
}

// ---- static entry points --------------------------------------------------------------------

engine::RoutineHandle ServiceFade::FadeScreen(float target_alpha, float duration,
                                              Callback callback) {
  return FadeScreen(target_alpha, duration, std::move(callback), engine::Color{0, 0, 0, 0});
}

engine::RoutineHandle ServiceFade::FadeScreen(float target_alpha, float duration, Callback callback,
                                              engine::Color background_color) {
  if (ServiceFade* fade = Ensure())
    return fade->FadeAction(target_alpha, duration, std::move(callback), background_color);
  // No cover: the events and the callback still happen, so callers proceed.
  if (target_alpha > 0.99f)
    CallEventBeganToGetDark();
  else if (target_alpha < 0.1f)
    CallEventBecameFullyVisible();
  if (callback) callback();
  return {};
}

void ServiceFade::SetAlpha(float target_alpha) {
  ServiceFade* fade = Ensure();
  // A tracked fade is finished first, so that it does not go on to overwrite the alpha set here.
  // No event is raised by the assignment itself, and the cover is not switched on or off.
  FinishJob();
  if (fade) fade->fade_group->alpha = std::clamp(target_alpha, 0.0f, 1.0f);
}

void ServiceFade::SceneTransition(bool open, Callback callback, float fade_time) {
  // open means a visible scene: true fades the cover to 0, false fades it to 1.
  FadeScreen(open ? 0.0f : 1.0f, fade_time, std::move(callback));
}

void ServiceFade::SceneTransition(bool, Callback, engine::ui::CanvasGroup*, float) {}

namespace {
void setChildrenActive(bool active) {
  ServiceFade* fade = ServiceFade::Instance();
  // A cover without a canvas group is accepted here, since only its children are switched. They
  // were collected in Awake(), and one destroyed since then yields null and is passed over.
  if (!fade || fade->destroying()) return;
  for (auto& child : fade->children)
    if (engine::SceneObject* o = child.get()) o->setActive(active);
}
}  // namespace

void ServiceFade::ShowLoadingUI() {
  setChildrenActive(true);
}
void ServiceFade::HideLoadingUI() {
  setChildrenActive(false);
}

float ServiceFade::CurrentAlpha() {
  // Reads without creating the cover; with none usable the screen counts as uncovered and the
  // result is 0.
  ServiceFade* fade = usableAgent();
  return fade ? fade->fade_group->alpha : 0.0f;
}

// ---- receivers ------------------------------------------------------------------------------

void ServiceFade::AddReceiver(IFadeCallbackReceiver* receiver) {
  if (!receiver) return;
  for (const auto& e : fade_receivers)
    if (e->receiver == receiver) return;
  fade_receivers.push_back(std::make_shared<ReceiverEntry>(ReceiverEntry{receiver}));
}

void ServiceFade::RemoveReceiver(IFadeCallbackReceiver* receiver) {
  auto it = std::find_if(fade_receivers.begin(), fade_receivers.end(),
                         [&](const auto& e) { return e->receiver == receiver; });
  if (it == fade_receivers.end()) return;
  (*it)->live = false;
  fade_receivers.erase(it);
}

template <class F>
void ServiceFade::CallEach(F call) {
  // The entries as they are now: one added meanwhile waits for the next event, one removed
  // meanwhile (and perhaps destroyed) is skipped.
  const std::vector<std::shared_ptr<ReceiverEntry>> snapshot(fade_receivers.begin(),
                                                             fade_receivers.end());
  for (const auto& e : snapshot) {
    if (!e->live) continue;
    try {
      call(*e->receiver);
    } catch (...) {
      CatchedException::Log(kReceiverContext, std::current_exception());
    }
  }
}

void ServiceFade::CallEventBeganToGetDark() {
  CallEach([](IFadeCallbackReceiver& r) { r.OnScreenBeganToGetDark(); });
}

void ServiceFade::CallEventBecameFullyVisible() {
  CallEach([](IFadeCallbackReceiver& r) { r.OnScreenBecameFullyVisible(); });
}

void ServiceFade::Reset() {
  for (auto& e : fade_receivers) e->live = false;
  fade_receivers.clear();
  fadeJob.reset();
}

}  // namespace Quarn
