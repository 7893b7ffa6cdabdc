// petshop: the game's executable. See `petshop --help` and docs/command-line.md.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/cli.h"
#include "app/report.h"
#include "engine/core.h"
#include "engine/platform.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void onSignal(int) { g_interrupted = 1; }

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
    std::fputs(petshop::usage(), stdout);
    return 0;
  }
  for (auto [set, name] : {std::pair{opt.checkAssets, "--check-assets"},
                           std::pair{opt.autoplay, "--autoplay"},
                           std::pair{!opt.screenshotFile.empty(), "--screenshot"},
                           std::pair{!opt.scene.empty(), "--scene"}}) {
    if (set) {
      std::fprintf(stderr, "petshop: %s is not available in this build yet\n%s", name,
                   petshop::usage());
      return 2;
    }
  }

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  engine::Engine eng(engine::EngineConfig{opt.seed, opt.headless});
  // Device emulation, reachability and the data folder; saves preferences at quit.
  engine::PlatformOptions platformOptions;
  platformOptions.device = opt.device;
  platformOptions.offline = opt.offline;
  platformOptions.dataDir = opt.dataDir;
  platformOptions.assetsDir = opt.assetsDir.empty() ? PETSHOP_ASSET_DIR : opt.assetsDir;
  platformOptions.headless = opt.headless;
  engine::Platform platform(eng, platformOptions);
  engine::HeadlessRunner runner(eng, opt.dt);
  runner.recordCosts(!opt.reportFile.empty());

  uint64_t limit = UINT64_MAX;
  if (opt.frames) limit = *opt.frames;
  if (opt.seconds) limit = uint64_t(std::ceil(*opt.seconds / double(opt.dt) - 1e-9));

  const auto wallStart = std::chrono::steady_clock::now();
  RunFigures fig;
  if (opt.headless) {
    while (fig.frames < limit && !g_interrupted && !eng.quitRequested())
      fig.frames += runner.run(std::min<uint64_t>(limit - fig.frames, 600));
  } else {
    // No window yet: pace the frames in real time.
    auto next = std::chrono::steady_clock::now();
    const auto frame = std::chrono::duration<double>(opt.dt);
    while (fig.frames < limit && !g_interrupted && !eng.quitRequested()) {
      fig.frames += runner.run(1);
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
      std::this_thread::sleep_until(next);
    }
  }
  eng.quit();
  fig.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  fig.simSeconds = eng.time().unscaledTime;
  fig.update = engine::percentiles(runner.frameCostsUs());

  if (!opt.reportFile.empty()) {
    nlohmann::ordered_json report;
    report["frames"] = fig.frames;
    report["sim_seconds"] = fig.simSeconds;
    report["wall_seconds"] = fig.wallSeconds;
    report["update_us_p50"] = fig.update.p50;
    report["update_us_p99"] = fig.update.p99;
    if (std::string err = petshop::writeReport(opt.reportFile, report); !err.empty()) {
      std::fprintf(stderr, "petshop: %s\n", err.c_str());
      return 1;
    }
  }
  return 0;
}
