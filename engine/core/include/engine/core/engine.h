#pragma once
// The engine: owns the scenes, the clock, the routines and the frame order.
//
// One frame (Engine::step), in this order:
//   1. platform events (systems' pollEvents): input, focus, pause, quit
//   2. zero or more fixed steps: fixedUpdate, systems' fixedStep (collision world, triggers),
//      routines waiting for a fixed step
//   3. start for components not yet started, then update in creation order
//   4. routines waiting for the next frame, a time or a predicate; systems' afterUpdate (tweens)
//   5. lateUpdate; systems' render (3D, then canvases); end-of-frame routines
//   6. deferred destroys; systems' endOfFrame (scene activations)

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

// A module's hook into the frame order. Systems run in ascending `order` within a phase.
class System {
 public:
  virtual ~System() = default;
  virtual int order() const { return 0; }
  virtual void pollEvents() {}
  virtual void fixedStep(float /*fixedDelta*/) {}
  virtual void afterUpdate() {}
  virtual void render() {}
  virtual void endOfFrame() {}
  // After the components' onApplicationPause / onApplicationFocus / onApplicationQuit, so a
  // system sees what they stored there (a phone may kill a paused application without a quit).
  virtual void onPause(bool /*paused*/) {}
  virtual void onFocus(bool /*focused*/) {}
  virtual void onQuit() {}
};

struct EngineConfig {
  uint64_t seed = 1;
  bool simulatedClock = true;  // wall clock follows the stepped time
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process (the most recently created one still alive). get() throws
  // std::logic_error when there is none; current() returns null.
  static Engine& get();
  static Engine* current();
  // Whether the caller runs on the thread that made this engine (the only one that may make
  // objects and components).
  bool isEngineThread() const { return thread_ == std::this_thread::get_id(); }
  // Runs `hook` at the end of every engine constructed afterwards, in registration order, so
  // that a module can attach its systems from the first frame on. Main thread only.
  static void addCreationHook(std::function<void(Engine&)> hook);
  // Gives the current engine, and every engine made from now on, the service T (for modules
  // whose service must pump every frame wherever they are used).
  template <class T>
  static void serviceOnEveryEngine() {
    static const bool hooked = (addCreationHook([](Engine& e) { e.service<T>(); }), true);
    (void)hooked;
    if (Engine* e = current()) e->service<T>();
  }

  // Runs one frame; `unscaledDelta` is the real (or simulated) length of the frame.
  void step(float unscaledDelta);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  WallClock& clock() { return *clock_; }
  void setClock(std::unique_ptr<WallClock> clock) { clock_ = std::move(clock); }
  RoutineScheduler& routines() { return routines_; }

  // ---- scenes ----
  Scene& activeScene() { return *active_; }
  void setActiveScene(Scene& scene);
  // The same, running `beforeAnnouncing` once the scene is active (new objects land in it)
  // and before the change is announced: loaders wake the scene's objects there, so that
  // listeners see them awake.
  void setActiveScene(Scene& scene, const std::function<void()>& beforeAnnouncing);
  Scene& createScene(std::string name);
  // Destroys every object of the scene now; the active scene moves to another loaded one.
  void unloadScene(Scene& scene);
  Scene* findScene(std::string_view name) const;
  std::vector<Scene*> scenes() const;  // loaded scenes, the persistent one excluded
  Scene& persistentScene() { return *persistent_; }
  // Keeps a root object alive across scene changes.
  void markPersistent(SceneObject& object);
  Event<Scene*, Scene*> onActiveSceneChanged;  // (old, new)

  // ---- objects ----
  SceneObject* createObject(std::string name, SceneObject* parent = nullptr) {
    return parent ? parent->scene()->createObject(std::move(name), parent)
                  : active_->createObject(std::move(name));
  }
  // Deep copy of an object tree; references inside the tree point into the copy.
  SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                           bool keepWorld = false);
  void destroy(SceneObject* object);  // at the end of the frame
  void destroy(Component* component);
  void destroyImmediate(SceneObject* object);
  void destroyImmediate(Component* component);
  // Hooks run after a tree was instantiated (the data module remaps registered fields).
  std::vector<std::function<void(const CloneMap&, SceneObject&)>> instantiateHooks;

  // ---- finding ----
  // Every component of type T in the loaded scenes (inactive objects too when asked).
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Scene* s : allScenes())
      s->forEachObject([&](SceneObject& o) {
        if (o.destroyed_ || (!includeInactive && !o.activeInHierarchy())) return;
        for (auto& c : o.components_)  // no list per object
          if (!c->destroyed_)
            if (auto* t = c->template as<T>()) out.push_back(t);
      });
    return out;
  }
  template <class T>
  T* findFirst(bool includeInactive = false) const {
    T* found = nullptr;
    for (Scene* s : allScenes()) {
      s->forEachObject([&](SceneObject& o) {
        if (found || o.destroyed_ || (!includeInactive && !o.activeInHierarchy())) return;
        found = o.getComponent<T>();
      });
      if (found) break;
    }
    return found;
  }
  // An active object by name, or by a path "Root/Child" starting at a root object.
  SceneObject* find(std::string_view nameOrPath) const;
  std::vector<SceneObject*> findWithTag(std::string_view tag) const;

  // ---- application ----
  // Tell every component, then every system.
  void broadcastPause(bool paused);
  void broadcastFocus(bool focused);
  // Tells every component the application quits, then the systems; sets quitRequested.
  void quit();
  bool quitRequested() const { return quitRequested_; }
  bool paused() const { return paused_; }
  bool focused() const { return focused_; }

  // ---- systems ----
  // Both take effect between phases: a system added during a phase first runs in the next
  // phase, one removed during a phase is not called again.
  void addSystem(System* system);
  void removeSystem(System* system);

  // ---- per-engine module state ----
  // A module's state that lives as long as this engine (the collision world, the navigation
  // system): made on first use as T(Engine&), destroyed after the scenes, newest first.
  template <class T>
  T& service() {
    if (T* found = findService<T>()) return *found;
    auto owned = std::make_shared<T>(*this);
    T* raw = owned.get();
    services_.push_back({serviceKey<T>(), std::move(owned)});
    return *raw;
  }
  // Null when the module was never used with this engine (or is being torn down).
  template <class T>
  T* findService() const {
    for (auto& s : services_)
      if (s.key == serviceKey<T>()) return static_cast<T*>(s.object.get());
    return nullptr;
  }

  // ---- internal bookkeeping used by SceneObject and Component ----
  void registerComponent(Component* c);
  void unregisterComponent(Component* c);
  void queueStart(Component* c);
  size_t componentCount() const { return lists_[kAll].size() - holes_[kAll]; }

 private:
  std::vector<Scene*> allScenes() const;
  template <class F>
  void forEachComponent(F&& f);
  void runDeferredDestroys();
  void compactLists();
  void destroyObjectNow(SceneObject* object);
  void destroyComponentNow(Component* component);
  template <class F>
  void runSystems(const char* phase, F&& call);
  void logSystemFailure(size_t index, System* s, const char* phase, const char* error);
  void applySystemChanges();

  Time time_;
  Random random_;
  std::unique_ptr<WallClock> clock_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  Scene* persistent_ = nullptr;
  std::vector<System*> systems_;       // in order; null holes while a phase walks it
  std::vector<System*> addedSystems_;  // added during a phase, joining after it
  int systemWalks_ = 0;                // phases walking the systems (quit may nest one)
  struct Service {
    const void* key;
    std::shared_ptr<void> object;
  };
  template <class T>
  static const void* serviceKey() {
    static const char tag = 0;
    return &tag;
  }
  std::vector<Service> services_;
  // Components in creation order: all of them, and those overriding update, lateUpdate,
  // fixedUpdate. Destroyed ones leave null holes until the lists are compacted.
  enum List { kAll, kUpdate, kLate, kFixed, kListCount };
  std::vector<Component*> lists_[kListCount];
  size_t holes_[kListCount] = {};
  std::vector<Ref<Component>> startQueue_;  // handles: a destroyed entry reads null
  std::vector<Ref<SceneObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  FrameClock frameClock_;
  uint32_t nextSceneId_ = 1;
  bool quitRequested_ = false;
  bool paused_ = false;
  bool focused_ = true;
  bool walking_ = false;
  Engine* previous_ = nullptr;
  std::thread::id thread_;  // the thread that made the engine: objects live there only
};

// Shortcuts to the current engine.
inline Time& gameTime() {
  return Engine::get().time();
}
inline Random& gameRandom() {
  return Engine::get().random();
}

}  // namespace engine
