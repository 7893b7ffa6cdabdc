#pragma once
// The full-screen cover that scene transitions fade in and out, with the loading indicator
// shown while the screen is covered. Made on demand from the resource template "FadeScreen"
// as the first child of the service canvas, so it covers every game canvas but lies below the
// other service views. Only one fade runs at a time: a new request interrupts the running one
// (its callback runs first). Fades run in unscaled time, so they work while the game is paused.
//
//   ServiceFade::FadeScreen(1, 0.5f, [] { /* covered: switch the scene */ });
//   ServiceFade::AddReceiver(banner);  // told when the screen darkens and when it is clear
//
// Without the template there is no cover, but the events and callbacks still happen, so
// callers proceed.

#include <list>
#include <memory>
#include <string_view>

#include "engine/core/action.h"
#include "engine/core/routine.h"
#include "engine/core/types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "quarn/core/agent_object.h"
#include "quarn/scenes/fade_callback_receiver.h"
#include "quarn/scenes/fade_job.h"

namespace Quarn {

class ServiceFade : public AgentObject<ServiceFade> {
 public:
  using Callback = engine::Action<void()>;
  static constexpr const char* template_path = "FadeScreen";

  // A colour of all zeros asks for the template's own colour. The result is the running
  // fade's handle, or an empty handle when the fade ended at once.
  static engine::RoutineHandle FadeScreen(float target_alpha, float duration, Callback callback);
  static engine::RoutineHandle FadeScreen(float target_alpha, float duration, Callback callback,
                                          engine::Color background_color);
  // Interrupts the running fade and sets the alpha at once, without events and without
  // showing or hiding the cover object.
  static void SetAlpha(float target_alpha);
  static void SceneTransition(bool open, Callback callback, float fade_time);
  // Kept for older callers that bring their own group: does nothing.
  static void SceneTransition(bool open, Callback callback, engine::ui::CanvasGroup* fade_group,
                              float fade_time);
  static void ShowLoadingUI();
  static void HideLoadingUI();

  // Receivers are not owned; remove them before they are destroyed. A receiver may add or
  // remove receivers (itself too) while it is told: one removed is not told any more, one
  // added is told from the next event on.
  static void AddReceiver(IFadeCallbackReceiver* receiver);
  static void RemoveReceiver(IFadeCallbackReceiver* receiver);
  template <class T>
  static void RemoveReceiver() {
    fade_receivers.remove_if([](const std::shared_ptr<ReceiverEntry>& e) {
      if (!dynamic_cast<T*>(e->receiver)) return false;
      e->live = false;
      return true;
    });
  }
  template <class T>
  static T* FindReceiver() {
    for (const auto& e : fade_receivers)
      if (T* t = dynamic_cast<T*>(e->receiver)) return t;
    return nullptr;
  }
  static void CallEventBeganToGetDark();
  static void CallEventBecameFullyVisible();

  // The fade in progress (null when none); its alpha and target, for tools and tests.
  static std::shared_ptr<FadeJob> CurrentJob() { return fadeJob; }
  // The cover's present alpha, 0 without a cover.
  static float CurrentAlpha();
  // Forgets the receivers and the job (tests).
  static void Reset();

  const char* typeName() const override { return "ServiceFade"; }

  // Instance state, filled on creation from the template object.
  engine::Ref<engine::ui::CanvasGroup> fade_group;
  std::vector<engine::Ref<engine::SceneObject>> children;
  engine::Ref<engine::ui::Graphic> background;
  engine::Color default_color;

 protected:
  void Awake() override;

 private:
  friend class FadeJob;
  // The usable agent, made from the template when missing; null without a usable cover.
  static ServiceFade* Ensure();
  engine::RoutineHandle FadeAction(float target_alpha, float duration, Callback callback,
                                   engine::Color background_color);
  static void FinishJob();
  // Called by a job at its natural end.
  static void JobEnded(FadeJob& job);

  // Shared with the walks under way, which skip an entry once it is no longer live.
  struct ReceiverEntry {
    IFadeCallbackReceiver* receiver;
    bool live = true;
  };
  template <class F>
  static void CallEach(F call);

  inline static std::list<std::shared_ptr<ReceiverEntry>> fade_receivers;
  inline static std::shared_ptr<FadeJob> fadeJob;
};

}  // namespace Quarn
