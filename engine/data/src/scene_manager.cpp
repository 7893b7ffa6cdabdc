/*
 * Loads and unloads scenes as operations that can spread over frames. An asynchronous request is
 * checked, queued in ops_ and moved on by endOfFrame, one advance call per frame; loadScene runs
 * the same steps to the end in one call. A load reads its file, builds root objects in portions
 * and waits to be activated, while an unload destroys roots in portions. Both end in finish, which
 * settles the result and tells listeners once.
 */
#include "engine/data/scene_manager.h"

#include <algorithm>
#include <stdexcept>

#include "asset_file.h"
#include "build_list.h"
#include "engine/core/log.h"
#include "engine/data/data_asset.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "scene_build.h"

namespace engine {

// Defined here, where scene_build.h has made SceneBuild a complete type, so that destroying build_
// can run its destructor.
SceneOperation::~SceneOperation() = default;

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
  engine_.addSystem(this);
}

// The engine must outlive the manager, since it is called here. Unfinished loads are discarded
// without invoking their completed event.
SceneManager::~SceneManager() {
  engine_.removeSystem(this);
  for (auto& op : ops_)
    if (op->build_) op->build_->discard();
}

// ---- the build list -----------------------------------------------------------------------------

const std::vector<std::string>& SceneManager::buildScenes() const {
  // The list is cached per root: it is read again after the root changes, not when build.json
  // does. buildRoot_ is set before reading, so a failing list is logged once and not on each call.
  const std::string root = Resources::root().string();
  if (root != buildRoot_) {
    buildRoot_ = root;
    std::string error;
    build_ = detail::readBuildList(Resources::root(), &error);
    if (!error.empty()) Log::error(error);
  }
  return build_;
}

// Gives -1 for a name not in the list; a name listed twice gives its first position.
int SceneManager::buildIndexOf(std::string_view name) const {
  const auto& scenes = buildScenes();
  auto it = std::find(scenes.begin(), scenes.end(), name);
  return it == scenes.end() ? -1 : int(it - scenes.begin());
}

// ---- loaded scenes ------------------------------------------------------------------------------

bool SceneManager::setActiveScene(Scene& scene) {
  const auto loaded = engine_.scenes();
  if (scene.persistent() || std::find(loaded.begin(), loaded.end(), &scene) == loaded.end()) {
    Log::error("SceneManager: scene '" + scene.name() +
               "' is not loaded and cannot be made active");
    return false;
  }
  engine_.setActiveScene(scene);
  return true;
}

// Throws on a bad name, unlike the loads, which log and return null.
Scene& SceneManager::createScene(const std::string& name) {
  if (name.empty()) throw std::invalid_argument("createScene: name is empty");
  if (engine_.findScene(name))
    throw std::invalid_argument("createScene: a scene named '" + name + "' is already loaded");
  return engine_.createScene(name);
}

// ---- loading ------------------------------------------------------------------------------------

std::shared_ptr<SceneOperation> SceneManager::makeLoad(std::string_view name, LoadMode mode) {
  const int index = buildIndexOf(name);
  if (index < 0) {
    Log::error("SceneManager: scene '" + std::string(name) +
               "' cannot be loaded: it is not in the build list (build.json)");
    return nullptr;
  }
  auto op = std::make_shared<SceneOperation>();
  op->kind_ = SceneOperation::Kind::Load;
  op->mode_ = mode;
  op->name_ = std::string(name);
  op->buildIndex_ = index;
  return op;
}

Scene* SceneManager::loadScene(std::string_view name, LoadMode mode) {
  auto op = makeLoad(name, mode);
  if (!op) return nullptr;
  const size_t saved = objectsPerFrame_;
  // SIZE_MAX lifts the limit on roots and also makes advance skip its pause after reading, so one
  // call can go from the file to activation.
  objectsPerFrame_ = SIZE_MAX;
  while (!op->done_) advance(*op, true);
  objectsPerFrame_ = saved;
  return op->failed() ? nullptr : op->scene_;
}

Scene* SceneManager::loadScene(int buildIndex, LoadMode mode) {
  const auto& scenes = buildScenes();
  if (buildIndex < 0 || buildIndex >= int(scenes.size())) {
    Log::error("SceneManager: build index " + std::to_string(buildIndex) + " is out of range (0.." +
               std::to_string(int(scenes.size()) - 1) + ")");
    return nullptr;
  }
  return loadScene(scenes[size_t(buildIndex)], mode);
}

std::shared_ptr<SceneOperation> SceneManager::loadSceneAsync(std::string_view name, LoadMode mode) {
  auto op = makeLoad(name, mode);
  // Nothing is read yet; the file is opened in a later endOfFrame.
  if (op) ops_.push_back(op);
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::loadSceneAsync(int buildIndex, LoadMode mode) {
  const auto& scenes = buildScenes();
  if (buildIndex < 0 || buildIndex >= int(scenes.size())) {
    Log::error("SceneManager: build index " + std::to_string(buildIndex) + " is out of range (0.." +
               std::to_string(int(scenes.size()) - 1) + ")");
    return nullptr;
  }
  return loadSceneAsync(scenes[size_t(buildIndex)], mode);
}

std::shared_ptr<SceneOperation> SceneManager::unloadSceneAsync(Scene& scene) {
  const auto loaded = engine_.scenes();
  if (scene.persistent() || std::find(loaded.begin(), loaded.end(), &scene) == loaded.end()) {
    Log::error("SceneManager: scene '" + scene.name() + "' is not loaded and cannot be unloaded");
    return nullptr;
  }
  // Scenes still being built by a load do not count as loaded.
  size_t others = 0;
  // With A loaded and B still being built, unloading A finds no others and is refused, so B's
  // failure cannot leave the engine without a loaded scene.
  for (Scene* s : loaded)
    if (s != &scene && !beingBuilt(s)) ++others;
  if (others == 0) {
    Log::error("SceneManager: scene '" + scene.name() +
               "' is the last loaded scene and cannot be unloaded");
    return nullptr;
  }
  auto op = std::make_shared<SceneOperation>();
  op->kind_ = SceneOperation::Kind::Unload;
  op->name_ = scene.name();
  op->scene_ = &scene;
  // The id is kept beside the pointer so that alive can tell this scene from a later one at the
  // same address.
  op->sceneId_ = scene.id();
  op->unloadTotal_ = scene.rootCount();
  op->allowSceneActivation = false;
  ops_.push_back(op);
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::unloadSceneAsync(std::string_view name) {
  Scene* scene = engine_.findScene(name);
  if (!scene) {
    Log::error("SceneManager: no loaded scene is named '" + std::string(name) + "'");
    return nullptr;
  }
  return unloadSceneAsync(*scene);
}

// A load that is fully built but waits for activation still counts, because done_ is not yet set.
// The operation of a synchronous loadScene is not in ops_ and is not seen here.
bool SceneManager::beingBuilt(const Scene* scene) const {
  return std::any_of(ops_.begin(), ops_.end(), [scene](auto& op) {
    return op->kind_ == SceneOperation::Kind::Load && !op->done_ && op->scene_ == scene;
  });
}

bool SceneManager::alive(const SceneOperation& op) const {
  if (!op.scene_) return false;
  // op.scene_ may dangle, so it is only compared as an address; the id is read from the scenes the
  // engine still lists.
  for (Scene* s : engine_.scenes())
    if (s == op.scene_ && s->id() == op.sceneId_) return true;
  return false;
}

void SceneManager::endOfFrame() {
  // Operations requested during this step (by a completion listener) start next frame.
  auto snapshot = ops_;
  // Loads activate in the order requested. If B is built before the earlier A, it waits until A is
  // done, and may then activate in the same pass. Unloads neither wait nor hold up others.
  bool earlierLoadPending = false;
  for (auto& op : snapshot) {
    const bool isLoad = op->kind_ == SceneOperation::Kind::Load;
    advance(*op, !(isLoad && earlierLoadPending));
    if (isLoad && !op->done_) earlierLoadPending = true;
  }
  // Erases from ops_ and not from the snapshot, so operations added by listeners during the pass
  // stay queued.
  ops_.erase(std::remove_if(ops_.begin(), ops_.end(), [](auto& op) { return op->done_; }),
             ops_.end());
}

// Does one frame's share of work. A load's stages are separate ifs in order, so one call can pass
// through several of them.
void SceneManager::advance(SceneOperation& op, bool mayActivate) {
  using Stage = SceneOperation::Stage;
  if (op.done_) return;

  if (op.kind_ == SceneOperation::Kind::Unload) {
    if (!alive(op))
      return finish(op, "SceneManager: scene '" + op.name_ + "' was unloaded meanwhile");
    Scene& scene = *op.scene_;
    // rootCount is asked again each round, since destroying one root may change the list.
    for (size_t n = 0; n < objectsPerFrame_ && scene.rootCount() > 0; ++n)
      engine_.destroyImmediate(scene.rootObjects().back());
    if (scene.rootCount() > 0) {
      // Roots added during the unload can exceed the starting count, so the difference is clamped
      // to 0 instead of wrapping. With 10 at the start and 4 left, progress is 0.9 * 6 / 10 =
      // 0.54.
      const size_t gone =
          op.unloadTotal_ > scene.rootCount() ? op.unloadTotal_ - scene.rootCount() : 0;
      op.progress_ = 0.9f * float(gone) / float(std::max<size_t>(op.unloadTotal_, 1));
      return;
    }
    // The active scene passes to a loaded scene, never to one that a load is still building.
    if (&engine_.activeScene() == &scene)
      for (Scene* s : engine_.scenes())
        if (s != &scene && !beingBuilt(s)) {
          engine_.setActiveScene(*s);
          break;
        }
    // Announced before the engine unloads it, so listeners get a scene that still exists but has
    // no roots left.
    onSceneUnloaded.invoke(&scene);
    engine_.unloadScene(scene);
    op.scene_ = nullptr;
    return finish(op, "");
  }

  if (op.stage_ == Stage::Read) {
    const auto file = Resources::root() / "scenes" / (op.name_ + ".json");
    DataJson doc;
    if (std::string why; !detail::readAssetJson(file, doc, why)) return finish(op, why);
    op.build_ = std::make_unique<detail::SceneBuild>(std::move(doc), displayPath(file));
    // The scene is created only after this check, so a malformed file leaves no empty scene
    // behind.
    if (!op.build_->begin()) return finish(op, op.build_->error());
    Scene& scene = engine_.createScene(op.name_);
    scene.setBuildIndex(op.buildIndex_);
    scene.setPath("scenes/" + op.name_ + ".json");
    op.scene_ = &scene;
    op.sceneId_ = scene.id();
    op.stage_ = Stage::Build;
    op.progress_ = 0.1f;
    if (objectsPerFrame_ != SIZE_MAX) return;  // the build starts next frame
  }

  if (op.stage_ == Stage::Build) {
    // Frames pass between the steps, and other code may have unloaded the scene since.
    if (!alive(op))
      return finish(op, "SceneManager: scene '" + op.name_ + "' was unloaded while loading");
    if (!op.build_->buildSome(*op.scene_, objectsPerFrame_)) return finish(op, op.build_->error());
    // At least 1, so an empty scene does not divide by zero. Building covers 0.1 to 0.9: with 5 of
    // 20 roots built, progress is 0.1 + 0.8 * 0.25 = 0.3.
    const size_t total = std::max<size_t>(op.build_->total(), 1);
    op.progress_ = 0.1f + 0.8f * float(op.build_->built()) / float(total);
    if (!op.build_->done()) return;
    // References are resolved only when all roots exist, as one may point to a later root.
    if (!op.build_->finish()) return finish(op, op.build_->error());
    op.progress_ = 0.9f;
    op.stage_ = Stage::Ready;
  }

  if (op.stage_ == Stage::Ready) {
    if (!alive(op))
      return finish(op, "SceneManager: scene '" + op.name_ + "' was unloaded while loading");
    // Until both conditions hold, the operation stays in this stage at 0.9 and is checked again
    // each frame.
    if (op.allowSceneActivation && mayActivate) activate(op);
  }
}

void SceneManager::activate(SceneOperation& op) {
  Scene& scene = *op.scene_;
  if (op.mode_ == LoadMode::Single) {
    // Every other scene goes, except those that other loads are still building. The active
    // one is emptied now but unloaded only after the change is announced, so the
    // announcement names it while it still exists.
    Scene* previous = &engine_.activeScene();
    // Copied now because previous may be destroyed while the new objects wake; afterwards the
    // scene is looked up by id and the old pointer is not used.
    const uint32_t previousId = previous->id();
    bool unloadPrevious = false;
    for (Scene* s : engine_.scenes()) {
      // Needed besides beingBuilt, which does not see a synchronous load.
      if (s == &scene) continue;
      if (beingBuilt(s)) continue;
      const size_t roots = s->rootCount();
      // The count taken beforehand bounds the loop, so objects that create new roots when
      // destroyed cannot keep it running forever.
      for (size_t i = 0; i < roots && s->rootCount() > 0; ++i)
        engine_.destroyImmediate(s->rootObjects().back());
      if (s == previous) {
        unloadPrevious = true;
        continue;
      }
      onSceneUnloaded.invoke(s);
      engine_.unloadScene(*s);
    }
    // The scene's objects wake first, then the change is announced: listeners see them awake.
    engine_.setActiveScene(scene, [&] { op.build_->activate(); });
    if (unloadPrevious)  // unless a woken object unloaded it already
      for (Scene* s : engine_.scenes())
        if (s->id() == previousId) {
          onSceneUnloaded.invoke(s);
          engine_.unloadScene(*s);
          break;
        }
  } else {
    // An additive load leaves the active scene as it is.
    op.build_->activate();
  }
  op.build_.reset();
  op.progress_ = 1;
  onSceneLoaded.invoke(&scene, op.mode_);
  finish(op, "");
}

// The error is taken by value because callers pass build_->error(), and build_ is reset below. The
// first check makes completed fire at most once per operation.
void SceneManager::finish(SceneOperation& op, std::string error) {
  if (op.done_) return;
  if (!error.empty()) {
    Log::error(error);
    if (op.build_) op.build_->discard();
    // A failed load takes its partly built scene with it, unless someone has already unloaded it.
    // scene_ is then cleared, so no caller gets a stale pointer.
    if (op.kind_ == SceneOperation::Kind::Load && alive(op)) engine_.unloadScene(*op.scene_);
    if (op.kind_ == SceneOperation::Kind::Load) op.scene_ = nullptr;
  }
  op.build_.reset();
  op.error_ = std::move(error);
  op.done_ = true;
  // A failed operation keeps the progress it had reached.
  if (op.error_.empty()) op.progress_ = 1;
  // Last, so listeners see done_, error_ and scene_ in their final state.
  op.completed.invoke(op);
}

}  // namespace engine
