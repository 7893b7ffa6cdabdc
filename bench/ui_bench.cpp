// Cost of the canvas per frame (layout, geometry, pointer casts) and of the tween runner.

#include <benchmark/benchmark.h>

#include "engine/platform/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui.h"

namespace {

using namespace engine;

// A play screen's worth of elements: `n` panels, each an image with a text label and a
// radially filled ring.
struct Hud {
  explicit Hud(int n) {
    Screen::setSize(1280, 720);
    SceneObject* root = engine.createObject("Canvas");
    canvas = root->addComponent<ui::Canvas>();
    root->addComponent<ui::GraphicRaycaster>();
    for (int i = 0; i < n; ++i) {
      SceneObject* panel = engine.createObject("Panel", root);
      auto* rt = ui::rectOf(*panel);
      // Ten columns at a pitch of 60, with integer division choosing the row: panel 23 lands at
      // (-120, -80). The size of 56 leaves a gap of 4 between neighbours.
      rt->anchoredPosition = {float(i % 10) * 60 - 300, float(i / 10) * 60 - 200};
      rt->sizeDelta = {56, 56};
      panel->addComponent<ui::Image>();
      SceneObject* label = engine.createObject("Label", panel);
      ui::rectOf(*label)->stretchToParent();
      auto* text = label->addComponent<ui::Text>();
      text->text = "+" + std::to_string(i * 7) + "<sprite index=0>";
      text->fontSize = 18;
      text->alignment = ui::TextAnchor::MiddleCenter;
      SceneObject* ring = engine.createObject("Ring", panel);
      ui::rectOf(*ring)->stretchToParent();
      auto* img = ring->addComponent<ui::Image>();
      img->type = ui::Image::Type::Filled;
      // A partial fill, so the ring can't be drawn as a plain full rectangle.
      img->fillAmount = 0.37f;
    }
  }
  // Owns the scene that canvas points into, so that pointer is good only while the Hud lives.
  Engine engine;
  ui::Canvas* canvas = nullptr;
};

void BM_CanvasDrawList(benchmark::State& state) {
  Hud hud(int(state.range(0)));
  // Kept outside the loop so that iterations can reuse its storage.
  ui::DrawList list;
  for (auto _ : state) {
    list.clear();
    hud.canvas->buildDrawList(list);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  // The list is cleared at the top of each iteration, so this is one frame's count and not a
  // running total.
  state.counters["vertices"] = double(list.vertices.size());
}
BENCHMARK(BM_CanvasDrawList)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_CanvasRaycast(benchmark::State& state) {
  Hud hud(int(state.range(0)));
  // The point is the centre of the 1280 x 720 screen. The call is static and never names hud, yet
  // hud must stay alive because it holds the canvas and raycaster being queried.
  for (auto _ : state) benchmark::DoNotOptimize(ui::EventSystem::raycastAll({640, 360}));
}
BENCHMARK(BM_CanvasRaycast)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_TweenUpdate(benchmark::State& state) {
  Engine engine;
  // Sized once and never grown: each tween's callback holds a reference to its element, which a
  // reallocation would leave dangling.
  std::vector<float> values(size_t(state.range(0)));
  for (auto& v : values)
    Tween::value(0, 1, 1e9f, [&v](float x) { v = x; }).setEase(Ease::InOutSine);
  // With a duration of 1e9 seconds and steps of 1/60, no tween finishes during a run, so each
  // update handles the full set.
  for (auto _ : state) Tween::update(1.0f / 60, 1.0f / 60);
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Baking the house font's atlas (done once per process for each face).
void BM_FontBake(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(ui::Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
}
// A fixed count of three replaces the library's own search for an iteration count.
BENCHMARK(BM_FontBake)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
