#pragma once
// The in-app update check: before the first scene is shown, the store's update plug-in is
// asked whether an update exists; while it downloads one, the first transition keeps the
// loading screen up and shows the byte progress on the service line.
//
//   InAppUpdate::RegisterStartupRoutine();   // before StartupRoutines::Run(BeforeFirstScene)
//
// The plug-in answers through a native listener, possibly on its own thread: the loadable's
// numbers and flags are atomics and its text is kept under a lock. The plug-in has no
// completion of its own (the check ends when it reports a skip), so a plug-in that says
// nothing for `answerTimeout` seconds of the device's time ends the check with a warning: the first
// scene is never held up for good.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/platform/native_bridge.h"
#include "quarn/core/loadable.h"

namespace Quarn {

class InAppUpdateLoadable;

class InAppUpdate {
 public:
  // The native side of the check.
  class IPlatform {
   public:
    virtual ~IPlatform() = default;
    // Asks for an update; answers come later through the loadable. Throws when the native
    // call fails.
    virtual void CheckForUpdates(const std::shared_ptr<InAppUpdateLoadable>& loadable) = 0;
  };

  static constexpr const char* kRoutineName = "InAppUpdate.Init";
  // The start-up routine: registers the check with the scene loader, so the first
  // transition waits for it (not in the editor).
  static void Init();
  static void RegisterStartupRoutine();
};

class InAppUpdateLoadable final : public ILoadable,
                                  public std::enable_shared_from_this<InAppUpdateLoadable> {
 public:
  static constexpr const char* kIdentifier = "Update application version";
  // Seconds of the device's clock (the engine's wall clock, which a headless simulation
  // advances) without any answer.
  static inline double answerTimeout = 10.0;

  explicit InAppUpdateLoadable(std::shared_ptr<InAppUpdate::IPlatform> platform);

  std::string identifier() const override { return kIdentifier; }
  bool isDone() const override { return !isUpdateInProgress.load(); }
  float progress() const override { return progress_.load(); }
  std::string GetProgressBytesString() const override;
  EnumeratorPtr GetEnumerator() override;
  void Dispose() override { EndCheck(); }

  // ---- from the plug-in (any thread) ----
  void OnBeginLoadUpdate(int64_t totalBytes);
  void OnLoadProgressChanged(int64_t loadedBytes);
  // The plug-in has nothing (more) to do: the check ends.
  void EndCheck();

  std::shared_ptr<InAppUpdate::IPlatform> platform() const;
  int64_t totalBytes() const { return totalBytes_.load(); }

  std::atomic<bool> isUpdateInProgress{true};

 private:
  void Answered() { answers_.fetch_add(1); }

  std::atomic<int64_t> totalBytes_{0};
  std::atomic<float> progress_{0};
  std::atomic<uint64_t> answers_{0};  // callbacks seen, for the time-out
  mutable std::mutex mutex_;          // guards the two below
  std::string progressString_ = "...";
  std::shared_ptr<InAppUpdate::IPlatform> platform_;
};

// The Android plug-in, reached through the native bridge; also its listener.
class InAppUpdateAndroid final : public InAppUpdate::IPlatform,
                                 public engine::NativeListener,
                                 public std::enable_shared_from_this<InAppUpdateAndroid> {
 public:
  static constexpr const char* package = "duz.adoriridevad.appupdate.";
  static constexpr const char* bridgeClass = "duz.adoriridevad.appupdate.AppUpdateBridge";
  static constexpr const char* listenerInterface = "duz.adoriridevad.appupdate.AppUpdateListener";

  InAppUpdateAndroid() : NativeListener(listenerInterface) {}

  void CheckForUpdates(const std::shared_ptr<InAppUpdateLoadable>& loadable) override;
  void onNativeCall(std::string_view method, const engine::NativeArgs& args) override;

  void onSkippedAppUpdate();
  void onBeginLoadAppUpdate(int64_t totalBytes);
  void onLoadProgressAppUpdated(int64_t loadedBytes);

 private:
  std::shared_ptr<InAppUpdateLoadable> loadable() const;
  mutable std::mutex mutex_;
  std::weak_ptr<InAppUpdateLoadable> loadable_;  // the loadable owns this platform object
};

}  // namespace Quarn
