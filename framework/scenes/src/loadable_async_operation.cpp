/*
 * Adapts an engine scene operation to the loadable interface, so a caller can chain a completion
 * callback to it and queue it for the next transition. Both calls return the wrapper itself
 * through shared_from_this, so a shared_ptr must own it.
 */
#include "quarn/scenes/loadable_async_operation.h"

#include "quarn/core/catched_exception.h"
#include "quarn/scenes/scene_loader_base.h"

namespace Quarn {

LoadableAsyncOperation::LoadableAsyncOperation(std::shared_ptr<engine::SceneOperation> op)
    : operation(std::move(op)) {
  // A null operation leaves the wrapper disposed from the start and without a hash code;
  // OnComplete then drops its callback without calling it.
  if (!operation) {
    disposed = true;
    return;
  }
  hashCode = std::to_string(std::hash<const engine::SceneOperation*>{}(operation.get()));
}

std::shared_ptr<LoadableAsyncOperation> LoadableAsyncOperation::OnComplete(Completion onComplete) {
  if (!onComplete) throw ArgumentNullException("onComplete");
  // The operation announces its end only once: after that (or while it does), call at once.
  if (disposed || !operation || operation->isDone()) {
    if (operation) onComplete(*operation);
    return shared_from_this();
  }
  operation->completed += [onComplete](engine::SceneOperation& op) { onComplete(op); };
  return shared_from_this();
}

std::shared_ptr<LoadableAsyncOperation> LoadableAsyncOperation::LoadForNextScene() {
  SceneLoaderBase::AddLoadable(shared_from_this());
  return shared_from_this();
}

std::shared_ptr<LoadableAsyncOperation> LoadableExtensions::OnComplete(
    std::shared_ptr<engine::SceneOperation> operation,
    LoadableAsyncOperation::Completion callback) {
  return std::make_shared<LoadableAsyncOperation>(std::move(operation))
      ->OnComplete(std::move(callback));
}

}  // namespace Quarn
