/*
 * Builds a running game out of engine parts that one object owns, then lets a test drive it frame
 * by frame. The constructor wires the parts in dependency order and keeps a failure as text, so
 * error() has to be empty before anything is stepped. Step is the one place where time advances;
 * StepUntil and Tap go through it, and the search helpers read the scenes as the last frame left
 * them. Input state belongs to the process, not to the object, so it is reset at both ends of a
 * game's life.
 */
#pragma once
// The whole game in the test's own process, started as the executable starts it (types,
// platform, sound, drawing, InitScene and the loading screen into the first scene), so a test
// can press on its screens and look at what they show.
//
//   InProcessGame game({.device = "android", .dataDir = dir});
//   game.StepUntil([] { return ...; });
//   game.Tap(*levelLabelRect);

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/core.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/platform.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "game/ui/game_ui_types.h"
#include "game/units/units_types.h"
#include "game_run.h"
#include "quarn/localization/localized_ui.h"
#include "quarn/scenes/fade_types.h"
#include "quarn/shell/shell_types.h"

namespace petshop::testing {

struct GameOptions {
  std::string device = "android";
  std::string dataDir;
  bool window = false;  // a window with the OpenGL renderer (needs a display)
};

class InProcessGame {
 public:
  explicit InProcessGame(const GameOptions& options) {
    // A function-local static runs its initialiser once per process, so a test binary that builds
    // one game after another registers the types only for the first.
    static const bool registered = [] {
      engine::ui::registerTypes();
      engine::registerPhysicsTypes();
      engine::registerNavTypes();
      engine::registerAudioTypes();
      RegisterUnitsTypes();
      registerGameTypes();
      RegisterGameUiTypes();
      Quarn::RegisterFadeTypes();
      Quarn::RegisterShellTypes();
      Quarn::RegisterLocalizationTypes();
      return true;
    }();
    (void)registered;
    engine::Resources::setRoot(PETSHOP_ASSET_DIR);
    engine::Input::reset();
    eng_ = std::make_unique<engine::Engine>(engine::EngineConfig{1, !options.window});
    engine::PlatformOptions p;
    p.device = options.device;
    p.dataDir = options.dataDir;
    p.assetsDir = PETSHOP_ASSET_DIR;
    p.headless = !options.window;
    platform_ = std::make_unique<engine::Platform>(*eng_, p);
    engine::AudioSystem::of(*eng_).open(engine::AudioOutput::Loopback);
    if (options.window) {
      std::string error;
      window_ =
          engine::Window::open(engine::WindowConfig::emulating(
                                   engine::Screen::width(), engine::Screen::height(),
                                   engine::deviceProfile(engine::Application::platform()).scale),
                               &error);
      // This early return leaves the renderer, input and runner null: after it only error() and
      // window() may be used, since Step and renderer() would dereference null.
      if (!window_) {
        error_ = error;
        return;
      }
      renderer_ = window_->createRenderer();
      // The engine is handed raw pointers here and below; this object keeps ownership, which is
      // why teardown order matters.
      eng_->addSystem(window_.get());
    } else {
      renderer_ = std::make_unique<engine::NullRenderer>();
    }
    eng_->addSystem(renderer_.get());
    input_ = std::make_unique<engine::InputSystem>(!options.window);
    eng_->addSystem(input_.get());
    // Each frame is a fixed 1/60 s whatever the real speed, so Step(30) is half a second of engine
    // time and Step(90) is one and a half.
    runner_ = std::make_unique<engine::HeadlessRunner>(*eng_, 1.0f / 60);
    const GameStart start = startGame(*eng_, "");
    error_ = start.error;
  }
  ~InProcessGame() {
    // As the executable ends: the engine's parts first, the engine last.
    if (eng_ && !eng_->quitRequested()) eng_->quit();
    // Runner, input, renderer, window and platform go while the engine they were built on or added
    // to still exists. Resetting them by hand also lets the input reset below come after all of
    // them.
    runner_.reset();
    input_.reset();
    renderer_.reset();
    window_.reset();
    platform_.reset();
    eng_.reset();
    engine::Input::reset();
  }

  const std::string& error() const { return error_; }
  engine::Engine& engine() { return *eng_; }
  engine::Renderer& renderer() { return *renderer_; }
  engine::Window* window() { return window_.get(); }

  void Step(uint64_t frames = 1) {
    for (uint64_t i = 0; i < frames; ++i) {
      runner_->run(1);
      if (window_) window_->present();
    }
  }
  bool StepUntil(const std::function<bool()>& done, uint64_t maxFrames = 3600) {
    // The condition is tested before each frame, so one that already holds costs no step. The
    // default 3600 frames come to 60 s at 1/60 s each.
    for (uint64_t i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Step();
    }
    // The last frame may have fulfilled the condition, so it is tested once more; with maxFrames 0
    // this is the only test.
    return done();
  }
  // A press and a release on the centre of a laid-out rectangle, one frame each.
  void Tap(engine::ui::RectTransform& rt) {
    // Layout is brought up to date first, so that the centre is computed from the current
    // rectangle.
    if (engine::ui::Canvas* c = engine::ui::rootCanvasOf(rt.object())) c->updateLayout();
    const engine::Vec2 p = rt.localToScreen(rt.rect().center());
    engine::Input::setPointer(0, p, true);
    // The press needs a frame of its own: without this step the release would replace it before
    // the game had seen it.
    Step();
    engine::Input::setPointer(0, p, false);
    Step();
  }

  // Every object of the loaded scenes, depth first.
  std::vector<engine::SceneObject*> AllObjects() {
    std::vector<engine::SceneObject*> out;
    std::function<void(engine::SceneObject*)> walk = [&](engine::SceneObject* o) {
      // Inactive objects are listed too, and a parent comes before its children; callers filter
      // for themselves.
      out.push_back(o);
      for (engine::SceneObject* c : o->children()) walk(c);
    };
    for (engine::Scene* s : eng_->scenes())
      for (engine::SceneObject* o : s->rootObjects()) walk(o);
    return out;
  }
  template <class T>
  T* Find() {
    for (engine::SceneObject* o : AllObjects())
      if (o->activeInHierarchy())
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  // The texts of the active objects under `root`.
  static std::vector<std::string> TextsUnder(engine::SceneObject& root) {
    std::vector<std::string> out;
    std::function<void(engine::SceneObject&)> walk = [&](engine::SceneObject& o) {
      // An inactive object cuts off its whole subtree, so an inactive root gives an empty list.
      if (!o.activeInHierarchy()) return;
      if (auto* t = o.getComponent<engine::ui::Text>()) out.push_back(t->text);
      for (engine::SceneObject* c : o.children()) walk(*c);
    };
    walk(root);
    return out;
  }

 private:
  // Declared first so that it is destroyed last, even if the constructor throws and the destructor
  // body never runs.
  std::unique_ptr<engine::Engine> eng_;
  std::unique_ptr<engine::Platform> platform_;
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Renderer> renderer_;
  std::unique_ptr<engine::InputSystem> input_;
  std::unique_ptr<engine::HeadlessRunner> runner_;
  std::string error_;
};

}  // namespace petshop::testing
