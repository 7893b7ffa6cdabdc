#pragma once
// The in-app review request: the store's review flow through its plug-in, with the store
// page as the fallback.
//
//   InAppReview::Launch([] { /* the flow is over, whatever the user did */ });
//
// A please-wait panel covers the screen until the plug-in answers. The answer may come on a
// thread of the plug-in: the listener only queues work for the next frame. The callback runs
// once, on the main thread, whatever the plug-in reports and however often.

#include <atomic>
#include <functional>
#include <memory>

#include "engine/core/handle.h"
#include "engine/platform/native_bridge.h"

namespace Quarn {

class WarningPanel;

class InAppReview {
 public:
  using Callback = std::function<void()>;
  static void Launch(Callback callback = nullptr);
  // This application's store page (a self-referral link), when there is one.
  static void OpenBrowser();
};

class InAppReviewAndroid final : public engine::NativeListener,
                                 public std::enable_shared_from_this<InAppReviewAndroid> {
 public:
  static constexpr const char* nativePackage = "duz.adoriridevad.review.";
  static constexpr const char* bridgeClass = "duz.adoriridevad.review.AppReviewBridge";
  static constexpr const char* listenerInterface = "duz.adoriridevad.review.AppReviewListener";

  InAppReviewAndroid(InAppReview::Callback cb, engine::Ref<WarningPanel> panel);

  void onNativeCall(std::string_view method, const engine::NativeArgs& args) override;
  // Any thread. Only the first answer counts.
  void onComplete();
  void onFailed();

  // Read and written on the main thread only (in the queued work).
  InAppReview::Callback callback;
  engine::Ref<WarningPanel> progressPanel;

 private:
  bool FirstAnswer() { return !answered_.exchange(true); }
  void QueueFinish();
  std::atomic<bool> answered_{false};
};

}  // namespace Quarn
