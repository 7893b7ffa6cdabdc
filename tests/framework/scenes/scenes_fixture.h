#pragma once
// Scene management on a fresh engine: a build list of small test scenes (each root object
// costs one frame to build or destroy), a cover template with the loading views, the scene
// loader's process-wide state reset around each case, and a trace of what a transition did.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/scene_manager.h"
#include "engine/ui/ui_types.h"
#include "quarn/analytics/analytics_manager.h"
#include "quarn/scenes/buffer_manager.h"
#include "quarn/scenes/fade_types.h"
#include "quarn/scenes/loading_views.h"
#include "quarn/scenes/scene_hooks.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/scenes/scene_offer_base.h"
#include "quarn/scenes/service_fade.h"
#include "quarn/scenes/transition_handler.h"
#include "quarn_fixture.h"

namespace Quarn::testing {

inline void ResetScenes() {
  SceneLoaderBase::Reset();
  InitializeSceneOfferAttribute::Reset();
  SceneHooks::Reset();
  ServiceFade::Reset();
  BufferManager::buffer.reset();
  AnalyticsManager::Reset();
}

class ScenesTest : public QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    engine::ui::registerTypes();
    RegisterFadeTypes();
    ResetScenes();
    UseSettings(R"({"scene_loader_debug": true, "transition_duration": 0.1,
                    "first_scene_name": "A"})");
    WriteCover();
    WriteBuild({"InitScene", "A", "B", "Level", "O"});
    for (const char* name : {"InitScene", "A", "B", "O"}) WriteScene(name, 1);
    WriteScene("Level", 4);
    scenes().setObjectsPerFrame(1);
    SceneLoaderBase::AddLoadProgressListener(SceneLoaderBase::ProgressListener::keyed(
        this, 1, [this](float p) { progress.push_back(p); }));
    SceneLoaderBase::OnScreenObscured().Add([this] { ++obscured; });
  }
  void TearDown() override {
    ResetScenes();
    QuarnTest::TearDown();
  }

  void WriteBuild(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
    std::ofstream(dir() / "assets" / "build.json") << "{\"scenes\": [" + list + "]}";
  }
  // A scene of `roots` empty root objects.
  void WriteScene(const std::string& name, int roots) {
    std::filesystem::create_directories(dir() / "assets" / "scenes");
    std::string objects;
    for (int i = 0; i < roots; ++i)
      objects += std::string(i ? ", " : "") + "{\"name\": \"R" + std::to_string(i) + "\"}";
    std::ofstream(dir() / "assets" / "scenes" / (name + ".json"))
        << "{\"format\": \"scene\", \"objects\": [" + objects + "]}";
  }
  // The cover with a percent text and a bar, as the shipped one carries them.
  void WriteCover() {
    std::ofstream(dir() / "assets" / "Resources" / "FadeScreen.json") << R"({
      "format": "template", "root": {"name": "FadeScreen",
        "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "fields": {"alpha": 0}},
                       {"type": "Image", "fields": {"color": "#000000FF"}},
                       {"type": "ServiceFade"}],
        "children": [
          {"name": "Percent", "components": [{"type": "RectTransform"},
             {"type": "Text", "id": "pct"},
             {"type": "LoadingPercent", "fields": {"percent_field": "#pct"}}]},
          {"name": "Bar", "components": [{"type": "RectTransform", "id": "bar"},
             {"type": "Image", "id": "ring"},
             {"type": "LoadingProgressRect", "fields": {"transform": "#bar"}},
             {"type": "LoadingIndicator", "fields": {"indicator": "#ring"}}]}]}})";
  }

  engine::SceneManager& scenes() { return engine::SceneManager::of(engine()); }
  void StartIn(const std::string& name) { ASSERT_NE(scenes().loadScene(name), nullptr); }
  std::string Active() { return engine().activeScene().name(); }
  float Alpha() { return ServiceFade::CurrentAlpha(); }
  uint64_t Frame() { return engine().time().frameCount; }
  // Steps until the loader is idle (false when it still is not after `maxFrames`).
  bool StepUntilIdle(uint64_t maxFrames = 600) {
    return runner().runUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, maxFrames);
  }

  std::vector<float> progress;  // every load-progress report
  int obscured = 0;             // screen-obscured events
};

// Stands in for the ads service: an accepted advert is visible when the show call returns and
// closes on a later frame, through the next-frame queue; a refused one never becomes visible.
struct AdsStandIn {
  bool accept = true;
  int shown = 0;
  TransitionHandler::Callback Show() {
    return [this] {
      ++shown;
      if (accept) AdsInterop::isFullscreenAdVisible(true);
    };
  }
  void Close() {
    NextFrameCall::Add([] { AdsInterop::isFullscreenAdVisible(false); });
  }
};

// An offer with a scripted reply that notes every question in a shared trace.
struct ScriptedOffer : ISceneOffer {
  ScriptedOffer(std::string name, int32_t prio, std::vector<std::string>* trace,
                OfferReply reply = OfferReply::Skipped)
      : name(std::move(name)), prio(prio), trace(trace), reply(reply) {}
  bool IsEmpty() const override { return false; }
  bool IsValid() const override { return valid; }
  int32_t priority() const override { return prio; }
  OfferReply TryShow(const std::string& from, const std::string& to) override {
    if (trace) trace->push_back(name + ":" + from + ">" + to);
    if (onAsk) onAsk();
    if (throws) throw std::runtime_error(name + " broke");
    return reply;
  }
  std::vector<std::string> ScenesList() const override { return {}; }
  std::optional<std::string> OfferScene() const override { return std::nullopt; }

  std::string name;
  int32_t prio;
  std::vector<std::string>* trace;
  OfferReply reply;
  bool valid = true;
  bool throws = false;
  std::function<void()> onAsk;
};

}  // namespace Quarn::testing
