/*
 * Keeps a loading step open while an Android plug-in looks for and downloads an app update. Init
 * queues the loadable, whose enumerator starts the check and then yields each frame until
 * isUpdateInProgress goes false. The plug-in's callbacks come in by name through onNativeCall and
 * are passed on to the loadable, which stores size and progress for readers. The loadable owns the
 * platform until EndCheck, and the platform keeps only a weak reference back, so the two do not
 * keep each other alive.
 */
#include "quarn/shell/in_app_update.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "quarn/core/host.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/startup.h"
#include "quarn/core/utils.h"
#include "quarn/scenes/loadable_object.h"
#include "quarn/scenes/scene_loader_base.h"

namespace Quarn {

namespace {

// The plug-in answers in the device's time (the engine's wall clock, which follows a
// headless simulation), not in game time.
double deviceSeconds() {
  return std::chrono::duration<double>(Utils::Now().time_since_epoch()).count();
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

// Accepts exactly one argument held as int64_t; a number of another type gives nullopt, without
// conversion.
std::optional<int64_t> bytesArgument(const engine::NativeArgs& args) {
  if (args.size() != 1) return std::nullopt;
  if (const auto* i = std::get_if<int64_t>(&args[0])) return *i;
  return std::nullopt;
}

}  // namespace

// ---- start-up ------------------------------------------------------------------------------

void InAppUpdate::Init() {
  if (Host::isEditor) return;
  auto platform = std::make_shared<InAppUpdateAndroid>();
  SceneLoaderBase::AddLoadable(std::make_shared<InAppUpdateLoadable>(platform));
}

void InAppUpdate::RegisterStartupRoutine() {
  StartupRoutines::Register(kRoutineName, StartupPhase::BeforeFirstScene, [] { Init(); });
}

// ---- the loadable ----------------------------------------------------------------------------

InAppUpdateLoadable::InAppUpdateLoadable(std::shared_ptr<InAppUpdate::IPlatform> platform)
    : platform_(std::move(platform)) {}

std::string InAppUpdateLoadable::GetProgressBytesString() const {
  std::lock_guard lock(mutex_);
  return progressString_;
}

// Hands out a shared copy, so the platform stays alive for the caller even if EndCheck drops the
// member meanwhile.
std::shared_ptr<InAppUpdate::IPlatform> InAppUpdateLoadable::platform() const {
  std::lock_guard lock(mutex_);
  return platform_;
}

void InAppUpdateLoadable::EndCheck() {
  // Declared outside the locked block, so if this is the last reference, the platform is destroyed
  // after mutex_ is free again.
  std::shared_ptr<InAppUpdate::IPlatform> released;
  {
    std::lock_guard lock(mutex_);
    released = std::move(platform_);
    platform_.reset();
  }
  isUpdateInProgress = false;
  Answered();
}

void InAppUpdateLoadable::OnBeginLoadUpdate(int64_t totalBytes) {
  totalBytes_ = totalBytes;
  progress_ = 0;
  QuarnDebugExtensions::Log(QuarnDebug::SceneLoader,
                            "Update download begins: " + std::to_string(totalBytes) + " bytes");
  Answered();
}

void InAppUpdateLoadable::OnLoadProgressChanged(int64_t loadedBytes) {
  // Read once, so the share and the text use the same size even if a new download size is stored
  // meanwhile. With a total of 200, 50 loaded bytes give 0.25 and 250 give 1.
  const int64_t total = totalBytes_.load();
  // Before a known size there is no share to show; a plug-in's count past either end of
  // the download shows it empty or full.
  progress_ = total > 0 ? float(std::clamp(double(loadedBytes) / double(total), 0.0, 1.0)) : 0.0f;
  std::string text = LoadableObject::BytesToString(double(loadedBytes), double(total));
  QuarnDebugExtensions::Log(QuarnDebug::SceneLoader, "Update download: " + text);
  {
    std::lock_guard lock(mutex_);
    progressString_ = std::move(text);
  }
  Answered();
}

EnumeratorPtr InAppUpdateLoadable::GetEnumerator() {
  // The lambda takes self as a parameter, because a coroutine copies its parameters into its
  // frame. A capture would live in the temporary lambda, which is gone before the first resume.
  auto self = shared_from_this();
  return [](std::shared_ptr<InAppUpdateLoadable> self) -> Enumerator {
    if (auto p = self->platform()) {
      try {
        p->CheckForUpdates(self);
      } catch (const std::exception& e) {
        QuarnDebugExtensions::Exception(QuarnDebug::SceneLoader, "Check app version", e);
        // Clears isUpdateInProgress, so the loop below is not entered after a failed start.
        self->EndCheck();
      }
    }
    // Taken after the check has started: answers made during that call count as seen, and the
    // silence is measured from here.
    uint64_t seen = self->answers_.load();
    double since = deviceSeconds();
    while (self->isUpdateInProgress.load()) {
      if (const uint64_t now = self->answers_.load(); now != seen) {
        seen = now;
        since = deviceSeconds();
      } else if (deviceSeconds() - since > answerTimeout) {
        QuarnDebugExtensions::Warning(QuarnDebug::SceneLoader,
                                      "Check app version: the update plug-in said nothing for " +
                                          seconds(answerTimeout) + " s; the check ends");
        self->EndCheck();
        break;
      }
      co_yield nullptr;
    }
  }(std::move(self))
                                                              .Share();
}

// ---- the Android plug-in -------------------------------------------------------------------

std::shared_ptr<InAppUpdateLoadable> InAppUpdateAndroid::loadable() const {
  std::lock_guard lock(mutex_);
  return loadable_.lock();
}

void InAppUpdateAndroid::CheckForUpdates(const std::shared_ptr<InAppUpdateLoadable>& l) {
  {
    // Set before the call, as the plug-in may answer before callStatic returns. The lock ends
    // first too, because each callback takes mutex_ again in loadable().
    std::lock_guard lock(mutex_);
    loadable_ = l;
  }
  const engine::NativeResult r =
      engine::NativeBridge::callStatic(bridgeClass, "check", {}, shared_from_this());
  // The enumerator catches this and ends the check, so a failed call does not stop the loading.
  if (!r.ok()) throw std::runtime_error(std::string(bridgeClass) + ".check: " + r.error);
}

void InAppUpdateAndroid::onNativeCall(std::string_view method, const engine::NativeArgs& args) {
  // Handled before the arguments are read, so a skip counts whatever comes with it.
  if (method == "onSkippedAppUpdate") return onSkippedAppUpdate();
  const auto bytes = bytesArgument(args);
  // Past this check, both byte callbacks can dereference bytes. An unknown method goes on to the
  // last warning, with or without a valid count.
  if ((method == "onBeginLoadAppUpdate" || method == "onLoadProgressAppUpdated") && !bytes) {
    QuarnDebugExtensions::Warning(QuarnDebug::SceneLoader,
                                  std::string(listenerInterface) + "." + std::string(method) +
                                      ": expects one 64-bit byte count; ignored");
    return;
  }
  if (method == "onBeginLoadAppUpdate") return onBeginLoadAppUpdate(*bytes);
  if (method == "onLoadProgressAppUpdated") return onLoadProgressAppUpdated(*bytes);
  QuarnDebugExtensions::Warning(
      QuarnDebug::SceneLoader,
      std::string(listenerInterface) + " has no callback '" + std::string(method) + "'; ignored");
}

void InAppUpdateAndroid::onSkippedAppUpdate() {
  if (auto l = loadable()) l->EndCheck();
}

void InAppUpdateAndroid::onBeginLoadAppUpdate(int64_t totalBytes) {
  if (auto l = loadable()) l->OnBeginLoadUpdate(totalBytes);
}

void InAppUpdateAndroid::onLoadProgressAppUpdated(int64_t loadedBytes) {
  if (auto l = loadable()) l->OnLoadProgressChanged(loadedBytes);
}

}  // namespace Quarn
