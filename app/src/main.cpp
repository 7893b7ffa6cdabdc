// petshop: the game's executable. See `petshop --help` and docs/command-line.md.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <functional>
#endif

#include "app/cli.h"
#include "app/report.h"
#include "app/start_checks.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/core.h"
#include "engine/data/asset_check.h"
#include "engine/data/resources.h"
#include "engine/data/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/platform.h"
#include "engine/platform/web_request.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/ui_types.h"
#include "game/autoplay/auto_player.h"
#include "game/autoplay/game_invariants.h"
#include "game/autoplay/play_stats.h"
#include "game/ui/game_sounds.h"
#include "game/ui/game_ui_types.h"
#include "game/ui/localized_sounds.h"
#include "game/ui/screenshots_maker.h"
#include "game/ui/ui_main.h"
#include "game/ui/well_done_panel.h"
#include "game/units/units_types.h"
#include "game_run.h"
#include "quarn/ads/banner_listener.h"
#include "quarn/audio/vibration_stand_in.h"
#include "quarn/localization/localized_ui.h"
#include "quarn/localization/text_key_check.h"
#include "quarn/scenes/fade_types.h"
#include "quarn/scenes/loading_views.h"
#include "quarn/shell/dialogue_panel.h"
#include "quarn/shell/shell_types.h"
#include "quarn/shell/store_plugin_stand_ins.h"
#include "quarn/shell/ui_demo_scene.h"
#include "render_test_scene.h"
#include "scripted_input.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void onSignal(int) {
  g_interrupted = 1;
}

struct RunFigures {
  uint64_t frames = 0;
  double simSeconds = 0;
  double wallSeconds = 0;
  engine::Percentiles update;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const petshop::ParseResult parsed = petshop::parseCommandLine(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "petshop: %s\n%s", parsed.error.c_str(), petshop::usage());
    return 2;
  }
  const petshop::Options& opt = parsed.options;
  if (opt.help) {
    std::printf("%s\n%s", petshop::usage(), petshop::helpText());
    return 0;
  }
  // A run that cannot work stops here with one line (status 1): it must not pretend to play.
  auto cannotStart = [](const std::string& why) {
    std::fprintf(stderr, "petshop: %s\n", why.c_str());
    return 1;
  };
  if (!opt.headless && !opt.checkAssets)
    if (std::string why = petshop::displayProblem(std::getenv); !why.empty())
      return cannotStart(why);
  // Scenes, templates, data assets and the resource folder come from here.
  if (!opt.assetsDir.empty()) engine::Resources::setRoot(opt.assetsDir);
  const std::string assetsRoot = engine::Resources::root().string();
  if (std::string why = petshop::assetsFolderProblem(assetsRoot); !why.empty())
    return cannotStart(why);
  engine::ui::registerTypes();     // canvas components in scene files
  engine::registerPhysicsTypes();  // colliders and the character controller
  engine::registerNavTypes();      // navigation agents
  engine::registerAudioTypes();    // audio listeners and sources
  petshop::RegisterUnitsTypes();   // units, abilities, zones, vision cones
  petshop::registerGameTypes();    // the level, hero, cash desk, coins, save and screens
  petshop::RegisterGameUiTypes();  // screens, feedback, well-done panel, tutorial
  Quarn::RegisterFadeTypes();      // the screen fade's cover template and its loading views
  Quarn::RegisterShellTypes();     // screen adaptation and the small scene helpers
  Quarn::RegisterBannerTypes();    // the collider that keeps touches off the banner
  // Localized labels, language toggles, the language button and its sliding panel.
  Quarn::RegisterLocalizationTypes();
  if (opt.checkAssets) {
    // The game's component and data types must be registered before this line.
    std::vector<std::string> problems = engine::checkAssets(engine::Resources::root());
    // The keys that code looks up itself: the level label, the loading percent, the quit
    // question, the well-done panel's name for a tomato bed.
    const std::vector<std::string> codeKeys = {
        petshop::UI_Ingame::kLevelKey, Quarn::LoadingPercent::kPatternKey,
        Quarn::LoadingPercent::kDecimalMarkKey, Quarn::QuitMenu::kDefaultKey,
        petshop::WellDonePanel::kBedKey};
    for (std::string& line : Quarn::CheckTextKeys(engine::Resources::root(), codeKeys))
      problems.push_back(std::move(line));
    for (const std::string& line : problems) std::printf("%s\n", line.c_str());
    return problems.empty() ? 0 : 1;
  }
  if (opt.headless && !opt.screenshotFile.empty()) {
    std::fprintf(stderr, "petshop: --screenshot needs a window: leave out --headless\n%s",
                 petshop::usage());
    return 2;
  }
  if (!opt.dataDir.empty())
    if (std::string why = petshop::dataFolderProblem(opt.dataDir); !why.empty())
      return cannotStart(why + " (--data-dir)");

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  engine::Engine eng(engine::EngineConfig{opt.seed, opt.headless});
  // Device emulation, reachability and the data folder; saves preferences at quit.
  engine::PlatformOptions platformOptions;
  platformOptions.device = opt.device;
  platformOptions.offline = petshop::runsOffline(opt);
  platformOptions.dataDir = opt.dataDir;
  platformOptions.assetsDir = opt.assetsDir.empty() ? PETSHOP_ASSET_DIR : opt.assetsDir;
  platformOptions.headless = opt.headless;
  engine::Platform platform(eng, platformOptions);
  if (opt.newGame) {
    // Nothing has read the preferences yet; the next reader opens an empty store.
    engine::Preferences::closeShared();
    std::string keptAs;
    if (std::string why = petshop::keepOldSaveAside(engine::Folders::persistentData(), keptAs);
        !why.empty())
      return cannotStart(why);
    engine::Log::info(keptAs.empty() ? std::string("--new-game: no earlier save; a fresh one")
                                     : "--new-game: a fresh save; the old one is kept as " +
                                           petshop::quoted(keptAs));
  }
  // Sound: the sound card in a window; headless, a loopback mix that follows the stepped clock.
  engine::AudioSystem::of(eng).open(opt.headless ? engine::AudioOutput::Loopback
                                                 : engine::AudioOutput::Device);
  Quarn::RegisterVibrationStandIn();  // the phone's vibrator, for --device android
  // The store's update and review plug-ins (Resources/StorePluginStandIns.json), on every
  // device: a desktop run checks for updates the same way and is told to skip.
  Quarn::StorePluginStandIns::Register();
  struct StandInsOff {
    ~StandInsOff() { Quarn::StorePluginStandIns::Unregister(); }
  } standInsOff;                      // their threads end before the engine does
  petshop::ConnectLocalizedSounds();  // voiced lines in the player's language
  // Drawing: a window with the OpenGL renderer, or the null renderer when headless.
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  if (opt.headless) {
    renderer = std::make_unique<engine::NullRenderer>();
  } else {
    std::string error;
    engine::WindowConfig windowConfig;
    // An emulated phone gets a window of its screen's shape and size in points, drawing at
    // its pixels.
    if (opt.device != "desktop")
      windowConfig = engine::WindowConfig::emulating(
          engine::Screen::width(), engine::Screen::height(),
          engine::deviceProfile(engine::Application::platform()).scale);
    window = engine::Window::open(windowConfig, &error);
    if (!window) {
      std::fprintf(stderr,
                   "petshop: %s (--headless runs without a window; xvfb-run -a gives a virtual "
                   "display)\n",
                   error.c_str());
      return 1;
    }
    renderer = window->createRenderer();
    eng.addSystem(window.get());
  }
  eng.addSystem(renderer.get());
  // Without a window nothing starts the input frames; this system does, after each frame.
  engine::InputSystem inputFrames(/*autoBeginFrame=*/!window);
  eng.addSystem(&inputFrames);
  petshop::ScriptedInput script(opt.script);  // --press and --tap
  if (!opt.script.empty()) eng.addSystem(&script);
  if (const auto& scenes = engine::SceneManager::of(eng); scenes.buildScenes().empty())
    return cannotStart("the assets folder " + petshop::quoted(assetsRoot) +
                       " cannot be used: " + scenes.buildListError());
  if (opt.stressPets) petshop::setStressPets(*opt.stressPets);
  if (opt.scene == petshop::kRenderTestScene) {
    petshop::buildRenderTestScene(eng);
  } else if (opt.scene == Quarn::kUiDemoScene) {
    Quarn::BuildUiDemoScene(eng);
  } else if (petshop::GameStart start = petshop::startGame(eng, opt.scene); !start.error.empty()) {
    std::fprintf(stderr, "petshop: %s\n%s", start.error.c_str(),
                 start.badArgument ? petshop::usage() : "");
    return start.badArgument ? 2 : 1;
  } else {
    petshop::PlayStats::Install();                     // shop figures for --report
    petshop::GameInvariants::Install();                // coins and pets add up (--report)
    petshop::GameSounds::Install();                    // music, coins, taming, purchases
    if (opt.autoplay) petshop::AutoPlayer::Install();  // the built-in player holds the stick
  }
  petshop::ScreenshotsMaker::SetCapture(
      [&renderer](const std::string& path) { return renderer->saveScreenshot(path); });
  engine::HeadlessRunner runner(eng, opt.dt);
  runner.recordCosts(!opt.reportFile.empty());

  // A window's frames have the real length, so --seconds counts simulated time there.
  const uint64_t limit = window && opt.seconds ? UINT64_MAX : petshop::frameLimit(opt);
  double simulated = 0;  // seconds stepped in the window

  const auto wallStart = std::chrono::steady_clock::now();
  RunFigures fig;
  std::vector<float> stepCosts, frameCosts;  // windowed: microseconds without / with presenting
  int status = 0;
  if (opt.headless) {
    while (fig.frames < limit && !g_interrupted && !eng.quitRequested())
      fig.frames += runner.run(std::min<uint64_t>(limit - fig.frames, 600));
  } else {
#ifdef __EMSCRIPTEN__
    // The page's pace: the browser calls one frame per animation frame and the rest of this
    // function never runs; main's locals stay where they are for the frames.
    static std::function<void()> pageFrame;
    (void)simulated;
    double last = emscripten_get_now();
    pageFrame = [&] {
      const double now = emscripten_get_now();
      const float dt = std::clamp(float((now - last) / 1000.0), 0.001f, 0.25f);
      last = now;
      eng.step(dt);
      ++fig.frames;
      window->present();
      EM_ASM({ Module['petshopFrame'] = $0; }, int(fig.frames));
      if (g_interrupted || eng.quitRequested()) {
        emscripten_cancel_main_loop();
        eng.quit();
      }
    };
    emscripten_set_main_loop([] { pageFrame(); }, 0, true);
#else
    // Real time at the display's pace: the swap waits where vsync works, and the sleep caps
    // the rate at the display's refresh rate (60 Hz when unknown) where it does not.
    using Clock = std::chrono::steady_clock;
    auto micros = [](Clock::duration d) {
      return float(std::chrono::duration<double, std::micro>(d).count());
    };
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(window->frameInterval()));
    auto last = Clock::now(), next = last;
    float dt = float(window->frameInterval());
    auto timeUp = [&] { return opt.seconds && simulated >= *opt.seconds - 1e-6; };
    while (fig.frames < limit && !timeUp() && !g_interrupted && !eng.quitRequested()) {
      // The last frame is cut to end exactly at --seconds.
      if (opt.seconds) dt = float(std::min<double>(dt, *opt.seconds - simulated));
      const auto t0 = Clock::now();
      eng.step(dt);
      const auto t1 = Clock::now();
      ++fig.frames;
      simulated += dt;
      const bool lastFrame =
          fig.frames == limit || timeUp() || g_interrupted || eng.quitRequested();
      if (lastFrame && !opt.screenshotFile.empty()) {
        if (std::string err = renderer->saveScreenshot(opt.screenshotFile); !err.empty()) {
          std::fprintf(stderr, "petshop: --screenshot: %s\n", err.c_str());
          status = 1;
        }
      }
      window->present();
      const auto t2 = Clock::now();
      stepCosts.push_back(micros(t1 - t0));
      frameCosts.push_back(micros(t2 - t0));
      next = std::max(next + interval, t2);
      std::this_thread::sleep_until(next);
      const auto now = Clock::now();
      dt = std::min(float(std::chrono::duration<double>(now - last).count()), 0.25f);
      last = now;
    }
#endif
  }
  if (!eng.quitRequested()) eng.quit();
  // A headless run outpaces the network: let the requests it started finish (up to 2 s of
  // real time, without further frames), so what they leave behind, such as the store caches,
  // is not lost to the simulation's speed.
  if (engine::WebClient* web = engine::WebClient::current(); web && opt.headless) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (web->pendingCount() > 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      web->poll();
    }
  }
  fig.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  fig.simSeconds = eng.time().unscaledTime;
  fig.update = engine::percentiles(window ? stepCosts : runner.frameCostsUs());

  if (!opt.reportFile.empty()) {
    nlohmann::ordered_json report;
    report["frames"] = fig.frames;
    report["sim_seconds"] = fig.simSeconds;
    report["wall_seconds"] = fig.wallSeconds;
    report["update_us_p50"] = fig.update.p50;
    report["update_us_p99"] = fig.update.p99;
    report["audio_peak"] = engine::AudioSystem::of(eng).highestPeak();  // loopback mix, 0..1
    petshop::addGameReport(report);
    petshop::PlayStats::AddToReport(report);
    petshop::GameInvariants::AddToReport(report);
    if (window) {
      // The whole frame with presenting: what software rendering costs.
      const engine::Percentiles frame = engine::percentiles(frameCosts);
      report["frame_us_p50"] = frame.p50;
      report["frame_us_p99"] = frame.p99;
      const engine::RenderTotals& drawn = renderer->totals();  // per-frame averages
      report["draw_calls"] = drawn.perFrame(drawn.drawCalls);
      report["triangles"] = drawn.perFrame(drawn.triangles);
      report["uploads"] = drawn.perFrame(drawn.uploads);
    }
    if (std::string err = petshop::writeReport(opt.reportFile, report); !err.empty()) {
      std::fprintf(stderr, "petshop: %s\n", err.c_str());
      return 1;
    }
  }
  return status;
}
