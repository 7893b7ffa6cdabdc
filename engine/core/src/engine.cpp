/*
 * Runs the game frame by frame and owns the scenes and module state behind it. step() advances the
 * clocks, then goes through platform events, fixed steps, starts and updates, routines, late
 * updates, rendering and deferred destroys. Component and system lists may change during
 * callbacks: removals leave null holes, which are closed once no walk is running. destroy() queues
 * work for the end of a step, while destroyImmediate() does it at once. A new engine becomes the
 * current one and puts the previous one back when it goes.
 */
#include "engine/core/engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>

#include "guarded.h"

namespace engine {

namespace {
// Read from any thread (the thread checks); changed on the engine's thread only.
std::atomic<Engine*> g_current{nullptr};

// A function-local static is built on first use, so a hook can be added during static
// initialization of another source file.
std::vector<std::function<void(Engine&)>>& creationHooks() {
  static std::vector<std::function<void(Engine&)>> hooks;
  return hooks;
}

using detail::guarded;

// Calls `call(c)` for each runnable, started component of the list. The try block sits
// outside the hot loop: after an exception the walk logs it and goes on with the next one.
template <class F>
inline void walkList(const std::vector<Component*>& list, const char* what, F&& call) {
  // The length is fixed up front: components registered by a callback land behind n and wait for
  // the next walk. Entries are read by index because such a push can reallocate the list.
  const size_t n = list.size();
  size_t i = 0;
  while (i < n) {
    Component* current = nullptr;
    try {
      for (; i < n; ++i) {
        Component* c = list[i];
        if (c && c->isActiveAndEnabled() && c->started()) {
          current = c;
          call(c);
        }
      }
    } catch (const std::exception& e) {
      detail::logCallbackFailure(current, what, e.what());
      // Steps past the component that threw. If entry 2 of 5 throws, the outer loop enters the try
      // block again at entry 3.
      ++i;
    } catch (...) {
      detail::logCallbackFailure(current, what, nullptr);
      ++i;
    }
  }
}
}  // namespace

// ---- construction -----------------------------------------------------------------------

Engine::Engine(EngineConfig config) : random_(config.seed), thread_(std::this_thread::get_id()) {
  // Remembered so that engines can nest; the destructor makes this one current again.
  previous_ = g_current.load();
  g_current = this;
  if (config.simulatedClock)
    clock_ = std::make_unique<SimulatedClock>();
  else
    clock_ = std::make_unique<SystemClock>();
  // The persistent scene is created first, so walks over the scene list reach it before the
  // others.
  scenes_.push_back(std::unique_ptr<Scene>(new Scene("DontDestroyOnLoad", nextSceneId_++, true)));
  persistent_ = scenes_.back().get();
  scenes_.push_back(std::unique_ptr<Scene>(new Scene("Untitled", nextSceneId_++, false)));
  active_ = scenes_.back().get();
  // Hooks run last, when the clock, both scenes and the current-engine pointer are already in
  // place.
  for (auto& hook : creationHooks()) hook(*this);
}

void Engine::addCreationHook(std::function<void(Engine&)> hook) {
  if (hook) creationHooks().push_back(std::move(hook));
}

Engine::~Engine() {
  // Objects go while the engine is still current and its scenes exist, because their onDisable and
  // onDestroy callbacks may use both.
  for (auto& s : scenes_)
    while (!s->roots_.empty()) destroyObjectNow(s->roots_.back().get());
  scenes_.clear();
  // Module state goes after the objects that used it, newest first; an entry being destroyed
  // is already gone from the list, so a look-up from its destructor finds nothing.
  while (!services_.empty()) {
    auto last = std::move(services_.back().object);
    services_.pop_back();
    last.reset();
  }
  g_current = previous_;
}

Engine& Engine::get() {
  Engine* e = g_current.load();
  if (!e) throw std::logic_error("Engine::get() called while no engine exists");
  return *e;
}
Engine* Engine::current() {
  return g_current.load();
}

bool detail::onEngineThread(const char* call) {
  const Engine* e = g_current.load();
  // With no engine there is no owning thread to compare with, so the call is let through.
  if (!e || e->isEngineThread()) return true;
  Log::error(std::string(call) + " refused: only the engine's thread may do it");
  return false;
}

// ---- frame ------------------------------------------------------------------------------

void Engine::step(float unscaledDelta) {
  Time& t = time_;
  frameClock_.beginFrame(t, unscaledDelta);
  // Uses the delta the frame clock stored in t rather than the raw argument, so the wall clock
  // moves in step with the game clocks.
  clock_->advance(t.unscaledDeltaTime);
  routines_.setClock(t.time, t.unscaledTime);
  routines_.setFrame(t.frameCount);

  // 1. platform events
  runSystems("pollEvents", [](System& s) { s.pollEvents(); });

  // 2. fixed steps
  while (frameClock_.nextFixedStep(t)) {
    // While this is set, compactLists() returns at once. Closing a hole in mid-walk would shift
    // later entries down and make the walk skip some.
    walking_ = true;
    walkList(lists_[kFixed], "fixedUpdate", [](Component* c) { c->fixedUpdate(); });
    walking_ = false;
    runSystems("fixedStep", [&t](System& s) { s.fixedStep(t.fixedDeltaTime); });
    routines_.runFixedPass();
  }

  // 3. start, update
  for (int round = 0; round < 16 && !startQueue_.empty(); ++round) {
    // Swapping the queue out lets start() make further components runnable: they enter the fresh
    // queue and are started in the next round. After 16 rounds the rest waits for the next step,
    // so an endless chain of starts cannot hang the frame.
    std::vector<Ref<Component>> queue;
    queue.swap(startQueue_);
    for (const Ref<Component>& r : queue) {
      Component* c = r.get();  // null when destroyed while queued, even during this walk
      if (!c) continue;
      // Cleared even when the component is not started here. One disabled while queued drops out,
      // and refreshRunnable() can queue it again once it is runnable.
      c->inStartQueue_ = false;
      if (c->runnable_ && !c->started_) {
        // Set before the call, so a start() that throws is not repeated and toggling enabled
        // inside it does not queue the component again.
        c->started_ = true;
        guarded(c, "start", [c] { c->start(); });
      }
    }
  }
  walking_ = true;
  walkList(lists_[kUpdate], "update", [](Component* c) { c->update(); });
  walking_ = false;

  // 4. routines, tweens
  routines_.runFramePass(t.time, t.unscaledTime);
  runSystems("afterUpdate", [](System& s) { s.afterUpdate(); });

  // 5. late update, rendering, end of frame
  walking_ = true;
  walkList(lists_[kLate], "lateUpdate", [](Component* c) { c->lateUpdate(); });
  walking_ = false;
  runSystems("render", [](System& s) { s.render(); });
  routines_.runEndOfFramePass();

  // 6. deferred destroys, scene activations
  runDeferredDestroys();
  runSystems("endOfFrame", [](System& s) { s.endOfFrame(); });
  compactLists();
}

void Engine::runDeferredDestroys() {
  for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty());
       ++round) {
    // The list is taken out before it is walked, because onDestroy may call destroy() and append
    // to the member. Such requests run in the next round, or in a later step once 16 rounds are
    // used up.
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& r : components)
      if (Component* c = r.get()) destroyComponentNow(c);
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& r : objects)
      if (SceneObject* o = r.get()) destroyObjectNow(o);
  }
}

void Engine::compactLists() {
  if (walking_) return;
  for (int l = 0; l < kListCount; ++l) {
    if (holes_[l] == 0) continue;
    auto& list = lists_[l];
    // The write position w trails the read position r, so order is kept. [A, null, B] becomes [A,
    // B], and B's stored index changes from 2 to 1.
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r)
      if (Component* c = list[r]) {
        c->listIndex_[l] = uint32_t(w);
        list[w++] = c;
      }
    list.resize(w);
    holes_[l] = 0;
  }
}

// ---- components -------------------------------------------------------------------------

void Engine::registerComponent(Component* c) {
  auto add = [&](int l) {
    // The index is taken before the push, so it equals the slot the component is about to get;
    // unregisterComponent() relies on it to find the slot without a search.
    c->listIndex_[l] = uint32_t(lists_[l].size());
    lists_[l].push_back(c);
  };
  add(kAll);
  if (c->callbacks_ & Component::kUpdate) add(kUpdate);
  if (c->callbacks_ & Component::kLateUpdate) add(kLate);
  if (c->callbacks_ & Component::kFixedUpdate) add(kFixed);
}

void Engine::unregisterComponent(Component* c) {
  for (int l = 0; l < kListCount; ++l) {
    uint32_t& at = c->listIndex_[l];
    // The slot must really hold c, so lists the component did not join are left untouched.
    if (at < lists_[l].size() && lists_[l][at] == c) {
      // A hole instead of an erase keeps the indices stored in other components valid, as well as
      // the position of a running walk.
      lists_[l][at] = nullptr;
      ++holes_[l];
    }
    at = Component::kNoIndex;
  }
  c->inStartQueue_ = false;  // its handle in the start queue reads null once it is gone
  // Holes are closed at the end of every step; in between (destroys inside a step, a scene
  // torn down between steps) only once they are half a list, so that removing n components
  // costs O(n) rather than a pass over every list each.
  if (holes_[kAll] * 2 > lists_[kAll].size()) compactLists();
}

void Engine::queueStart(Component* c) {
  c->inStartQueue_ = true;
  startQueue_.push_back(c);
}

template <class F>
void Engine::forEachComponent(F&& f) {
  // The old value is restored rather than cleared, so a broadcast made from inside an update walk
  // does not allow compaction under that walk.
  const bool was = walking_;
  walking_ = true;
  for (size_t i = 0, n = lists_[kAll].size(); i < n; ++i)
    if (Component* c = lists_[kAll][i]) f(c);
  walking_ = was;
}

// ---- destroying ---------------------------------------------------------------------------

void Engine::destroy(SceneObject* object) {
  if (!object || object->destroying()) return;
  // From here destroying() is true and a second request is ignored, but the object stays in its
  // scene until the deferred pass.
  object->destroyQueued_ = true;
  destroyObjects_.push_back(object);
}

void Engine::destroy(Component* component) {
  if (!component || component->destroying()) return;
  component->destroyQueued_ = true;
  destroyComponents_.push_back(component);
}

void Engine::destroyImmediate(SceneObject* object) {
  if (object) destroyObjectNow(object);
}

void Engine::destroyImmediate(Component* component) {
  if (component) destroyComponentNow(component);
}

namespace {
// Collects the subtree parents first, so the callbacks in destroyObjectNow() reach an object's
// components before those of its children.
void markDestroyed(SceneObject& o, std::vector<Component*>& comps,
                   std::vector<SceneObject*>& objs) {
  objs.push_back(&o);
  for (auto& c : o.components()) comps.push_back(c.get());
  for (auto* ch : o.children()) markDestroyed(*ch, comps, objs);
}
}  // namespace

void Engine::destroyObjectNow(SceneObject* object) {
  if (object->destroyed_) return;
  for (SceneObject* p = object->parent_; p; p = p->parent_)
    if (p->destroyed_) return;  // the ancestor being destroyed takes this one along
  std::vector<Component*> comps;
  std::vector<SceneObject*> objs;
  markDestroyed(*object, comps, objs);
  // The whole subtree is marked before any callback runs, so a nested destroy of one of these
  // objects returns early instead of freeing it during the walk.
  for (SceneObject* o : objs) o->destroyed_ = true;
  std::vector<Ref<Component>> refs(comps.begin(), comps.end());
  // Disable the whole subtree first, then tell it that it is destroyed.
  for (auto& r : refs)
    if (Component* c = r.get()) {
      c->destroyed_ = true;
      if (c->runnable_) {
        // Cleared by hand before the callback. With destroyed_ set, refreshRunnable() also
        // computes false, so a setEnabled() call inside onDisable cannot trigger the callback
        // twice.
        c->runnable_ = false;
        guarded(c, "onDisable", [c] { c->onDisable(); });
      }
      c->stopAllRoutines();
    }
  for (auto& r : refs)
    if (Component* c = r.get())
      if (c->awake_) guarded(c, "onDestroy", [c] { c->onDestroy(); });
  // Done after the callbacks, so onDisable and onDestroy still see the activity state the object
  // had before.
  for (SceneObject* o : objs) o->activeInHierarchy_ = false;
  // Ownership leaves the parent or scene first, so the destructors run on a subtree that is no
  // longer part of the hierarchy.
  std::unique_ptr<SceneObject> owned = object->detach();
  owned.reset();
}

void Engine::destroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  // The handle tells after the callbacks whether c still exists; the raw pointer must not be read
  // before that check.
  Ref<Component> ref(c);
  c->destroyed_ = true;
  // Taken off ahead of the callbacks, so the count already leaves out this component while they
  // run.
  if (c->handlesTriggers()) --c->object_->triggerListeners_;
  if (c->runnable_) {
    c->runnable_ = false;
    guarded(c, "onDisable", [c] { c->onDisable(); });
  }
  c->stopAllRoutines();
  if (c->awake_) guarded(c, "onDestroy", [c] { c->onDestroy(); });
  if (!ref) return;  // the callback destroyed the whole object
  SceneObject& o = *c->object_;
  if (o.destroyed_) return;  // goes with its object
  auto it = std::find_if(o.components_.begin(), o.components_.end(),
                         [c](auto& p) { return p.get() == c; });
  if (it != o.components_.end()) o.components_.erase(it);
}

// ---- instantiate --------------------------------------------------------------------------

SceneObject* Engine::instantiate(const SceneObject& original, SceneObject* parent, bool keepWorld) {
  if (!detail::onEngineThread("instantiate")) return nullptr;
  CloneMap map;
  std::vector<Component*> cloned;
  // Build the copy detached and inactive, so nothing runs before references are remapped.
  struct Builder {
    Engine& engine;
    CloneMap& map;
    std::vector<Component*>& cloned;
    std::unique_ptr<SceneObject> build(const SceneObject& src, Scene* scene) {
      std::unique_ptr<SceneObject> o(new SceneObject(src.name_, scene));
      o->tag_ = src.tag_;
      o->layer_ = src.layer_;
      o->activeSelf_ = src.activeSelf_;
      o->transform_.copyLocal(src.transform_);
      // Objects and components are both entered in the map, so a reference to either inside the
      // original tree can be redirected to its copy.
      map.add(&src, o.get());
      for (auto& c : src.components_) {
        if (c->destroyed_) continue;
        if (!c->cloner_) {
          Log::error(std::string("instantiate: component ") + c->typeName() + " on '" + src.path() +
                     "' cannot be copied; it is left out");
          continue;
        }
        std::unique_ptr<Component> copy = c->cloner_(*c);
        // Carried over so that the copy can itself be instantiated later.
        copy->cloner_ = c->cloner_;
        copy->typeId_ = c->typeId_;
        copy->object_ = o.get();
        map.add(c.get(), copy.get());
        cloned.push_back(copy.get());
        engine.registerComponent(copy.get());
        if (copy->handlesTriggers()) ++o->triggerListeners_;
        o->components_.push_back(std::move(copy));
      }
      for (auto& ch : src.children_) {
        // Children merely queued for destruction are still copied; only those already being
        // destroyed are left out.
        if (ch->destroyed_) continue;
        auto child = build(*ch, scene);
        child->parent_ = o.get();
        o->children_.push_back(std::move(child));
      }
      return o;
    }
  } builder{*this, map, cloned};

  // Without a parent the copy goes to the active scene, which need not be the scene of the
  // original.
  Scene* scene = parent ? parent->scene_ : active_;
  std::unique_ptr<SceneObject> root = builder.build(original, scene);
  SceneObject* raw = root.get();
  // Waits for the complete tree, since a component may refer to an object that is built after it.
  for (Component* c : cloned) c->remapReferences(map);
  for (auto& hook : instantiateHooks) hook(map, *raw);

  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(root));
  } else {
    scene->roots_.push_back(std::move(root));
  }
  raw->transform_.markDirty();
  // A copy without a parent takes the original's world position and rotation even if keepWorld is
  // false. For an original at local (1,0,0) under an unrotated, unscaled parent at (10,0,0), it
  // lands at (11,0,0). Scale stays the copied local value.
  if (!parent || keepWorld) {
    raw->transform_.setPosition(original.transform_.position());
    raw->transform_.setRotation(original.transform_.rotation());
  }
  // Comes last because activation runs callbacks synchronously; by now references, parent and
  // position are final.
  raw->propagateActive(parent ? parent->activeInHierarchy_ : scene->isLoaded());
  return raw;
}

// ---- scenes -------------------------------------------------------------------------------

Scene& Engine::createScene(std::string name) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), nextSceneId_++, false)));
  // The scene lives behind a unique_ptr, so this reference stays valid when scenes_ grows.
  return *scenes_.back();
}

void Engine::setActiveScene(Scene& scene) {
  setActiveScene(scene, {});
}

void Engine::setActiveScene(Scene& scene, const std::function<void()>& beforeAnnouncing) {
  // Nothing changes here, so no event is sent, but the callback still runs because the caller may
  // depend on its work.
  if (&scene == active_ || scene.persistent_) {
    if (beforeAnnouncing) beforeAnnouncing();
    return;
  }
  Scene* old = active_;
  active_ = &scene;
  if (beforeAnnouncing) beforeAnnouncing();
  // If the callback switched to yet another scene, that nested call has announced its own change,
  // and announcing this one would report a scene that is no longer active.
  if (active_ == &scene) onActiveSceneChanged.invoke(old, &scene);
}

void Engine::unloadScene(Scene& scene) {
  if (scene.persistent_) {
    Log::error("the persistent scene cannot be unloaded");
    return;
  }
  while (!scene.roots_.empty()) destroyObjectNow(scene.roots_.back().get());
  scene.loaded_ = false;
  // A successor is chosen before the scene is erased, so active_ does not dangle and listeners can
  // still read the old scene during the event.
  if (active_ == &scene) {
    Scene* next = nullptr;
    for (auto& s : scenes_)
      if (s.get() != &scene && !s->persistent_) {
        next = s.get();
        break;
      }
    // Keeps a non-persistent scene available even when the last one is unloaded.
    if (!next) next = &createScene("Untitled");
    Scene* old = active_;
    active_ = next;
    onActiveSceneChanged.invoke(old, next);
  }
  // Looked up only now, because createScene() and the event's listeners may have changed the
  // vector.
  auto it =
      std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &scene; });
  if (it != scenes_.end()) scenes_.erase(it);
}

Scene* Engine::findScene(std::string_view name) const {
  // Names need not be unique; the first match in list order wins.
  for (auto& s : scenes_)
    if (!s->persistent_ && s->name_ == name) return s.get();
  return nullptr;
}

std::vector<Scene*> Engine::scenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (!s->persistent_) out.push_back(s.get());
  return out;
}

std::vector<Scene*> Engine::allScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  return out;
}

void Engine::markPersistent(SceneObject& object) {
  // Persistence applies to whole trees: marking Leaf in Root/Child/Leaf moves Root and everything
  // below it.
  SceneObject* root = &object;
  while (root->parent_) root = root->parent_;
  if (root->scene_ == persistent_) return;
  std::unique_ptr<SceneObject> owned = root->detach();
  persistent_->roots_.push_back(std::move(owned));
  root->setSceneRecursive(persistent_);
}

SceneObject* Engine::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    // "World/Body/Head" splits at 5 into the root name "World" and the child path "Body/Head". If
    // a root of that name has no active match, the search goes on with later roots.
    const size_t slash = nameOrPath.find('/');
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (Scene* s : allScenes())
      for (auto& r : s->roots_)
        if (!r->destroyed_ && r->name_ == rootName && r->activeInHierarchy_)
          if (SceneObject* o = r->findChild(nameOrPath.substr(slash + 1)))
            if (o->activeInHierarchy_) return o;
    return nullptr;
  }
  SceneObject* found = nullptr;
  for (Scene* s : allScenes()) {
    s->forEachObject([&](SceneObject& o) {
      // The walk cannot be stopped early, so !found protects the first match from later objects
      // with the same name.
      if (!found && !o.destroyed_ && o.activeInHierarchy_ && o.name_ == nameOrPath) found = &o;
    });
    if (found) break;
  }
  return found;
}

std::vector<SceneObject*> Engine::findWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (Scene* s : allScenes())
    s->forEachObject([&](SceneObject& o) {
      if (!o.destroyed_ && o.activeInHierarchy_ && o.tag_ == tag) out.push_back(&o);
    });
  return out;
}

// ---- application ------------------------------------------------------------------------

void Engine::broadcastPause(bool paused) {
  // Stored before the broadcast, so callbacks already see the new state.
  paused_ = paused;
  forEachComponent([paused](Component* c) {
    if (c->runnable_) guarded(c, "onApplicationPause", [&] { c->onApplicationPause(paused); });
  });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->onPause(paused);
}

void Engine::broadcastFocus(bool focused) {
  focused_ = focused;
  forEachComponent([focused](Component* c) {
    if (c->runnable_) guarded(c, "onApplicationFocus", [&] { c->onApplicationFocus(focused); });
  });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->onFocus(focused);
}

void Engine::quit() {
  if (quitRequested_) return;
  // Set first, so a quit() call from a quit callback returns instead of starting a second
  // broadcast.
  quitRequested_ = true;
  forEachComponent([](Component* c) {
    if (c->runnable_) guarded(c, "onApplicationQuit", [c] { c->onApplicationQuit(); });
  });
  runSystems("onQuit", [](System& s) { s.onQuit(); });
}

// ---- systems ------------------------------------------------------------------------------

namespace {
std::string systemName(const System& s) {
  const char* mangled = typeid(s).name();
  int status = 0;
  // Given no buffer, the call allocates the result with malloc, hence std::free below. On failure
  // the mangled name is used, and freeing null does nothing.
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && readable ? readable : mangled;
  std::free(readable);
  return out;
}
}  // namespace

// Walks the systems of one phase. A system added meanwhile joins after the walk; one removed
// meanwhile leaves a hole and is not called again. An exception is logged and the phase goes on.
template <class F>
void Engine::runSystems(const char* phase, F&& call) {
  // A counter rather than a flag, because a system may start another walk from its callback; list
  // changes wait until the outermost walk ends.
  ++systemWalks_;
  for (size_t i = 0; i < systems_.size(); ++i) {
    System* s = systems_[i];
    if (!s) continue;
    try {
      call(*s);
    } catch (const std::exception& e) {
      logSystemFailure(i, s, phase, e.what());
    } catch (...) {
      logSystemFailure(i, s, phase, nullptr);
    }
  }
  if (--systemWalks_ == 0) applySystemChanges();
}

void Engine::logSystemFailure(size_t index, System* s, const char* phase, const char* error) {
  // A system that removed itself may already be gone: name it only while it is listed.
  const std::string name = systems_[index] == s ? systemName(*s) : std::string("a removed system");
  Log::exception(std::string(phase) + " of system " + name + " threw" +
                 (error ? std::string(": ") + error : std::string(" an unknown exception")));
}

void Engine::applySystemChanges() {
  if (systemWalks_ > 0) return;
  std::erase(systems_, nullptr);
  if (addedSystems_.empty()) return;
  systems_.insert(systems_.end(), addedSystems_.begin(), addedSystems_.end());
  addedSystems_.clear();
  // The stable sort keeps systems of equal order in the sequence they were added. With orders 0
  // and 10 listed, a new system of order 0 goes between them.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](System* a, System* b) { return a->order() < b->order(); });
}

void Engine::addSystem(System* system) {
  if (!system || std::find(systems_.begin(), systems_.end(), system) != systems_.end() ||
      std::find(addedSystems_.begin(), addedSystems_.end(), system) != addedSystems_.end())
    return;
  addedSystems_.push_back(system);
  // Outside a walk the system is listed at once; during one it stays pending.
  applySystemChanges();
}

void Engine::removeSystem(System* system) {
  if (!system) return;
  // A pending system can be erased outright, since no walk goes over this list.
  std::erase(addedSystems_, system);
  // Nulling the slot keeps the indices of a running walk intact, and the walk skips it.
  std::replace(systems_.begin(), systems_.end(), system, static_cast<System*>(nullptr));
  applySystemChanges();
}

}  // namespace engine
