#pragma once
// An engine scene operation seen as a loadable, so a transition can wait for an additive load
// or an unload started elsewhere.
//
//   LoadableExtensions::OnComplete(scenes.loadSceneAsync("Extra", engine::LoadMode::Additive),
//                                  [](engine::SceneOperation& op) { ... })
//       ->LoadForNextScene();

#include <functional>
#include <memory>
#include <string>

#include "engine/data/scene_manager.h"
#include "quarn/core/loadable.h"

namespace Quarn {

class LoadableAsyncOperation final : public ILoadable,
                                     public IEnumerator,
                                     public std::enable_shared_from_this<LoadableAsyncOperation> {
 public:
  using Completion = std::function<void(engine::SceneOperation&)>;

  // Without an operation it is disposed from the start.
  explicit LoadableAsyncOperation(std::shared_ptr<engine::SceneOperation> operation);

  // ---- ILoadable ----
  std::string identifier() const override { return hashCode; }
  bool isDone() const override { return disposed || !operation || operation->isDone(); }
  float progress() const override { return operation ? operation->progress() : 1.0f; }
  std::string GetProgressBytesString() const override { return {}; }
  EnumeratorPtr GetEnumerator() override { return shared_from_this(); }
  void Dispose() override { disposed = true; }

  // ---- its own enumerator ----
  bool MoveNext() override { return !isDone(); }
  const YieldValue& Current() const override { return current_; }
  void Reset() override { disposed = false; }

  // Throws ArgumentNullException("onComplete") for an empty callback. Called at once when
  // disposed or when the operation has already completed, else when it completes.
  std::shared_ptr<LoadableAsyncOperation> OnComplete(Completion onComplete);
  // The next transition waits for it.
  std::shared_ptr<LoadableAsyncOperation> LoadForNextScene();

  std::shared_ptr<engine::SceneOperation> operation;
  bool disposed = false;
  bool started = false;  // not used
  std::string hashCode;  // decimal text of the operation's hash; "" without one

 private:
  YieldValue current_;
};

struct LoadableExtensions {
  static std::shared_ptr<LoadableAsyncOperation> OnComplete(
      std::shared_ptr<engine::SceneOperation> operation,
      LoadableAsyncOperation::Completion callback);
};

}  // namespace Quarn
