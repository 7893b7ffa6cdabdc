#pragma once
// The scene manager: the build list, the active scene, and loads and unloads that run in the
// frame order (the end-of-frame step of each frame).
//
//   engine::SceneManager& scenes = engine::SceneManager::of(engine);
//   auto load = scenes.loadSceneAsync("Shop");  // <assets>/scenes/Shop.json
//   load->allowSceneActivation = false;         // built, then held at 0.9
//   ...
//   load->allowSceneActivation = true;          // activated at the next end of frame
//   load->completed += [](engine::SceneOperation& op) { if (op.failed()) ...; };
//
// A load reads and checks the file in its first frame (progress 0.1), builds the objects,
// inactive, over the next frames (up to 0.9), then waits for `allowSceneActivation` and for
// every load requested before it; activation wakes the objects (onCreate, onEnable) and, for
// a single load, makes the scene active and unloads every other scene.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {

namespace detail {
class SceneBuild;
}

enum class LoadMode { Single, Additive };

// An asynchronous load or unload. Kept alive by the manager until it is done.
class SceneOperation {
 public:
  ~SceneOperation();
  float progress() const { return progress_; }  // 0..1; a held load stays at 0.9
  bool isDone() const { return done_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }  // one line, "" on success
  const std::string& sceneName() const { return name_; }
  // Loads: the scene, once it exists (null after a failure). Unloads: null once done.
  Scene* scene() const { return scene_; }

  bool allowSceneActivation = true;  // loads only
  Event<SceneOperation&> completed;  // once, when done, success or failure

 private:
  friend class SceneManager;
  enum class Kind { Load, Unload };
  enum class Stage { Read, Build, Ready, Done };
  Kind kind_ = Kind::Load;
  Stage stage_ = Stage::Read;
  LoadMode mode_ = LoadMode::Single;
  std::string name_;
  int buildIndex_ = -1;
  Scene* scene_ = nullptr;
  uint32_t sceneId_ = 0;
  size_t unloadTotal_ = 0;
  std::unique_ptr<detail::SceneBuild> build_;
  float progress_ = 0;
  bool done_ = false;
  std::string error_;
};

class SceneManager final : public System {
 public:
  // The engine's manager, made on first use; it lives as long as the engine.
  static SceneManager& of(Engine& engine) { return engine.service<SceneManager>(); }

  explicit SceneManager(Engine& engine);  // use of(); public for Engine::service
  ~SceneManager() override;
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // ---- the build list, <assets>/build.json ----
  const std::vector<std::string>& buildScenes() const;
  // Why the build list is empty ("" when it was read): "build.json: ...".
  const std::string& buildListError() const;
  bool isInBuild(std::string_view name) const { return buildIndexOf(name) >= 0; }
  int buildIndexOf(std::string_view name) const;  // -1 when not in the build

  // ---- loaded scenes ----
  Scene& activeScene() const { return engine_.activeScene(); }
  // False (logged) for the persistent scene or one that is not loaded.
  bool setActiveScene(Scene& scene);
  Scene* findScene(std::string_view name) const { return engine_.findScene(name); }
  // An empty run-time scene; throws std::invalid_argument when the name is empty or taken.
  Scene& createScene(const std::string& name);
  Event<Scene*, Scene*>& onActiveSceneChanged() { return engine_.onActiveSceneChanged; }
  Event<Scene*, LoadMode> onSceneLoaded;
  // Raised with the scene still valid, after its objects were destroyed.
  Event<Scene*> onSceneUnloaded;

  // ---- loading ----
  // Everything now, skipping the frame steps. Null on failure (logged).
  Scene* loadScene(std::string_view name, LoadMode mode = LoadMode::Single);
  Scene* loadScene(int buildIndex, LoadMode mode = LoadMode::Single);
  // Null (logged) when the scene is not in the build; other failures end the operation.
  std::shared_ptr<SceneOperation> loadSceneAsync(std::string_view name,
                                                 LoadMode mode = LoadMode::Single);
  std::shared_ptr<SceneOperation> loadSceneAsync(int buildIndex, LoadMode mode = LoadMode::Single);
  // Destroys the scene's root objects over the next frames. Null (logged) for the
  // persistent scene, a scene that is not loaded, or the last loaded one.
  std::shared_ptr<SceneOperation> unloadSceneAsync(Scene& scene);
  std::shared_ptr<SceneOperation> unloadSceneAsync(std::string_view name);

  // Root objects built (or destroyed) per frame by asynchronous operations; > 0.
  void setObjectsPerFrame(size_t count) { objectsPerFrame_ = count ? count : 1; }

  // System: advances the operations at the end of each frame.
  int order() const override { return 100; }
  void endOfFrame() override;

 private:
  std::shared_ptr<SceneOperation> makeLoad(std::string_view name, LoadMode mode);
  void advance(SceneOperation& op, bool mayActivate);
  void activate(SceneOperation& op);
  void finish(SceneOperation& op, std::string error);
  bool alive(const SceneOperation& op) const;
  bool beingBuilt(const Scene* scene) const;  // by a load that is not done

  Engine& engine_;
  std::vector<std::shared_ptr<SceneOperation>> ops_;
  size_t objectsPerFrame_ = 64;
  mutable std::string buildRoot_;
  mutable std::vector<std::string> build_;
  mutable std::string buildError_;
};

}  // namespace engine
