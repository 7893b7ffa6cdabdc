/*
 * Asks the native side for an in-app review and falls back to the store page when that fails.
 * Launch shows a wait panel and passes a listener to the bridge; the answer, or a failed bridge
 * call, leads to QueueFinish, which hides the panel and runs the callback in the next frame. In
 * the editor the link is just logged and the callback runs at once.
 */
#include "quarn/shell/in_app_review.h"

#include <utility>

#include "engine/core/log.h"
#include "quarn/core/const_settings.h"
#include "quarn/core/host.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/shell/open_link.h"
#include "quarn/shell/warning_panel.h"

namespace Quarn {

void InAppReview::Launch(Callback callback) {
  if (Host::isEditor) {
    OpenBrowser();
    if (callback) callback();
    return;
  }
  engine::Ref<WarningPanel> panel = WarningPanel::ShowPleaseWait(true, true);
  auto listener = std::make_shared<InAppReviewAndroid>(std::move(callback), panel);
  const engine::NativeResult r =
      engine::NativeBridge::callStatic(InAppReviewAndroid::bridgeClass, "launch", {}, listener);
  if (!r.ok()) {
    QuarnDebugExtensions::Warning(QuarnDebug::SceneLoader,
                                  "Launch In-App review failed: " + r.error);
    // Without this, a call that never reached the native side would leave the wait panel up and
    // the callback waiting.
    listener->onFailed();
  }
}

void InAppReview::OpenBrowser() {
  const std::string link = ConstSettings::GetApplicationMarketURL();
  if (Host::isEditor) {
    engine::Log::warning("Open URL: " + link);
    return;
  }
  // A link of one character or none counts as no store page, and nothing opens.
  if (link.size() > 1) OpenLink(link);
}

InAppReviewAndroid::InAppReviewAndroid(InAppReview::Callback cb, engine::Ref<WarningPanel> panel)
    : NativeListener(listenerInterface), callback(std::move(cb)), progressPanel(panel) {}

void InAppReviewAndroid::onNativeCall(std::string_view method, const engine::NativeArgs&) {
  if (method == "onComplete") return onComplete();
  if (method == "onFailed") return onFailed();
  QuarnDebugExtensions::Warning(
      QuarnDebug::SceneLoader,
      std::string(listenerInterface) + " has no callback '" + std::string(method) + "'; ignored");
}

void InAppReviewAndroid::onComplete() {
  if (FirstAnswer()) QueueFinish();
}

void InAppReviewAndroid::onFailed() {
  if (!FirstAnswer()) return;
  NextFrameCall::Add([] { InAppReview::OpenBrowser(); });
  QueueFinish();
}

void InAppReviewAndroid::QueueFinish() {
  // Keeps this listener (its callback and panel) alive until the next frame.
  auto self = shared_from_this();
  NextFrameCall::Add([self] {
    if (WarningPanel* panel = self->progressPanel.get()) panel->HideMessage();
    self->progressPanel = nullptr;
    // The callback is taken out of the listener before it runs, so it cannot run a second time
    // from here.
    if (auto cb = std::exchange(self->callback, nullptr)) cb();
  });
}

}  // namespace Quarn
