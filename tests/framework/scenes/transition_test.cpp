// Scene transitions, frame by frame: the default kind, held activation, the animation wait,
// fallbacks, the via-empty kind, the simulations with adverts, and stopping.

#include <gtest/gtest.h>

#include "quarn/scenes/loadable_object.h"
#include "scenes_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::AdsStandIn;
using testing::ScenesTest;
using testing::ScriptedOffer;

// Five loading steps, one per frame; the step numbered `stopAt` calls `stop`.
Enumerator StepsThatStop(int stopAt, int* steps, const std::function<void()>* stop) {
  // A coroutine copies its parameters into its frame, so passing the counter and the callback as
  // pointers keeps it working on the test's own objects. Both must outlive the enumerator.
  for (int i = 0; i < 5; ++i) {
    ++*steps;
    // The count goes up before the call, so with stopAt 2 the counter reads 3 at the moment of
    // stopping. The call comes from inside the running coroutine, which afterwards still reaches
    // its co_yield; from then on nobody may resume it.
    if (i == stopAt) (*stop)();
    co_yield nullptr;
  }
}

class TransitionTest : public ScenesTest {
 protected:
  // Takes the fade's first child to be the loading view. A missing fade, or one without children,
  // counts as not shown; placing another child first would make this check read the wrong object.
  bool LoadingUiShown() {
    ServiceFade* fade = ServiceFade::Instance();
    return fade && !fade->children.empty() && fade->children[0]->activeSelf();
  }
};

// Walks one transition through its states: waiting to prepare, preparing and covering, covered,
// loading, activation, uncovering. Each block of checks belongs to the frame reached by the step
// before it.
TEST_F(TransitionTest, DefaultKindRunsEveryStepInOrder) {
  StartIn("A");
  engine::LogCapture log;
  TransitionPtr t = SceneLoaderBase::SwitchToScene("Level");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Info, "Apply TransitionHandlerMain: Level"));
  EXPECT_EQ(t->loadState, TransitionHandler::loadStateWaitOfPrepare);
  EXPECT_EQ(SceneLoaderBase::GetTargetSceneName(), "Level");
  // The call itself only registers the handler and its target. The picture is untouched until the
  // next frame, which leaves the caller time to adjust the returned handler.
  EXPECT_EQ(Alpha(), 0.0f);

  step();  // the next frame prepares and starts covering
  EXPECT_EQ(t->loadState, TransitionHandler::loadStatePrepare);
  EXPECT_TRUE(log.contains(LogLevel::Info, "Prepare default transition"));
  EXPECT_NE(ServiceFade::CurrentJob(), nullptr);
  EXPECT_LT(Alpha(), 1.0f);
  EXPECT_EQ(obscured, 0);

  // Covered: the event, the offers and the start of loading, in that frame.
  ASSERT_TRUE(runner().runUntil([&] { return obscured > 0; }, 20));
  EXPECT_EQ(Alpha(), 1.0f);
  EXPECT_TRUE(log.contains(LogLevel::Info, "Check Scene Offers skipped, offers not found"));
  // The first report, 0.01, comes in the covered frame, before the load has given a progress value
  // of its own.
  EXPECT_EQ(progress, std::vector<float>{0.01f});
  EXPECT_TRUE(LoadingUiShown());
  EXPECT_TRUE(t->loadActionStarted());

  // Loading: the load's progress + 0.05 each frame, then 1, activation and uncovering.
  ASSERT_TRUE(StepUntilIdle(30));
  EXPECT_EQ(Active(), "Level");
  // Read 0.1, then a quarter of 0.8 per root object; the last one activates at once.
  const std::vector<float> expected{0.01f, 0.05f, 0.15f, 0.35f, 0.55f, 0.75f, 1.0f};
  // The load reads 0, 0.1, 0.3, 0.5 and 0.7, and adding 0.05 gives 0.05, 0.15, 0.35, 0.55 and
  // 0.75. The last root object would bring it to 0.9, but activation follows at once, so 1 is
  // reported instead of 0.95.
  ASSERT_EQ(progress.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(progress[i], expected[i], 1e-5) << i;
  EXPECT_FALSE(LoadingUiShown());
  EXPECT_TRUE(log.contains(LogLevel::Info, "Complete TransitionHandlerMain: Level"));
  EXPECT_GT(Alpha(), 0.0f);  // uncovering has begun
  // The loader goes idle before the uncovering has ended, so the cover needs this extra time to
  // reach 0.
  stepSeconds(0.12);
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_EQ(obscured, 1);
}

TEST_F(TransitionTest, HeldActivationKeepsTheCoverUntilReleased) {
  StartIn("A");
  TransitionPtr t = SceneLoaderBase::SwitchToScene("Level");
  // Set in the same frame as the request, before the transition prepares, so the load cannot slip
  // through to activation first.
  t->AllowSceneActivation(false);
  // The default run above is allowed 20 frames to cover and 30 to load. After 60 frames, a
  // transition that is still loading is waiting for its release and not for the scene.
  step(60);
  EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
  EXPECT_EQ(Active(), "A");
  EXPECT_EQ(Alpha(), 1.0f);
  ASSERT_FALSE(progress.empty());
  EXPECT_NEAR(progress.back(), 0.95f, 1e-5);  // held at 0.9, + 0.05
  // A report of 1 goes with activation, so listeners must not get it while the scene is held back.
  EXPECT_LT(*std::max_element(progress.begin(), progress.end()), 1.0f);

  t->AllowSceneActivation();
  ASSERT_TRUE(StepUntilIdle(10));
  EXPECT_EQ(Active(), "Level");
  EXPECT_EQ(progress.back(), 1.0f);
}

TEST_F(TransitionTest, AnimationDurationKeepsTheCoverPastAShortLoad) {
  WriteScene("Level", 60);  // one second of building
  StartIn("A");
  // The build takes about one second and the animation asks for three, so it is the animation that
  // decides when the cover may go.
  SceneLoaderBase::SwitchToScene("Level")->AnimationDuration(3);
  // The clock starts at the first report, because the frames spent covering come before loading
  // and do not count towards the three seconds.
  ASSERT_TRUE(runner().runUntil([&] { return !progress.empty(); }, 20));
  const float loadingStarted = engine().time().unscaledTime;
  ASSERT_TRUE(StepUntilIdle(400));
  EXPECT_NEAR(engine().time().unscaledTime - loadingStarted, 3.0f, 0.1f);
  EXPECT_EQ(Active(), "Level");
}

// Covers two levels of failure. A missing target leads to the first scene; if that is missing too,
// there is nowhere left to go, so the transition stays open under the cover and the no-connection
// hook is called.
TEST_F(TransitionTest, MissingTargetFallsBackAndMissingFirstSceneStaysCovered) {
  StartIn("B");
  SceneLoaderBase::SwitchToScene("Nowhere");
  ASSERT_TRUE(StepUntilIdle(60));
  EXPECT_EQ(Active(), "A");  // the first scene

  UseSettings(R"({"transition_duration": 0.1, "first_scene_name": "Gone"})");
  QuarnSettings::Reset();
  int warnings = 0;
  // The sum grows by 1 only when both flags are true, so a final count of 1 means exactly one call
  // with both set.
  SceneHooks::SetNoConnection([&](bool a, bool b) { warnings += a && b; });
  engine::LogCapture log;
  SceneLoaderBase::SwitchToScene("Nowhere");
  // A fixed number of frames is used because this transition never completes, and waiting for the
  // loader to go idle would fail.
  step(120);
  EXPECT_TRUE(log.contains(LogLevel::Error, "First scene Gone are not found."));
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
  EXPECT_EQ(Alpha(), 1.0f);
  EXPECT_EQ(Active(), "A");
}

TEST_F(TransitionTest, ViaEmptyUnloadsIntoNoneThenLoads) {
  WriteScene("A", 4);
  StartIn("A");
  std::vector<std::pair<std::string, float>> seen;
  // Stores the scene that is active at the moment of each report, since the number alone does not
  // show whether the old scene, the empty one or the target was in place.
  SceneLoaderBase::AddLoadProgressListener([&](float p) { seen.emplace_back(Active(), p); });
  ASSERT_NE(SceneLoaderBase::SwitchViaEmpty("Level"), nullptr);
  ASSERT_TRUE(StepUntilIdle(60));
  EXPECT_EQ(Active(), "Level");
  bool sawEmpty = false;
  for (auto& [scene, p] : seen) {
    if (scene == "A") {
      EXPECT_LE(p, 0.5f);  // unloading
    }
    // Unloading reports up to 0.5 and loading reports from 0.6, so a value such as 0.55 belongs to
    // neither part and fails.
    if (scene == "None") {
      sawEmpty = true;
      EXPECT_TRUE(p <= 0.5f || p >= 0.6f) << p;  // the last of unloading, then loading
    }
  }
  // Without this check the loop would also pass for a run that went straight from A to Level.
  EXPECT_TRUE(sawEmpty);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](auto& s) { return s.second >= 0.6f; }));
  EXPECT_EQ(seen.back().second, 1.0f);
}

TEST_F(TransitionTest, RefusalsLeaveTheRunningTransitionAlone) {
  StartIn("A");
  engine::LogCapture log;
  for (const char* target : {"", "None"}) {
    EXPECT_EQ(SceneLoaderBase::SwitchToScene(target), nullptr) << target;
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
  }
  // Each refused target logs one error and leaves the loader idle, so two targets give two errors.
  EXPECT_EQ(log.messages(LogLevel::Error).size(), 2u);
  EXPECT_TRUE(log.contains(LogLevel::Error, "Switch to Null scene is impossible!"));

  TransitionPtr first = SceneLoaderBase::SwitchToScene("Level");
  // A request made during a transition returns the running handler and not null. The caller can
  // tell that its request was not taken by looking at the target, which is still Level.
  EXPECT_EQ(SceneLoaderBase::SwitchToScene("B"), first);
  EXPECT_EQ(first->target_scene, "Level");
  EXPECT_TRUE(log.contains(
      LogLevel::Error,
      "There is still a transition to the scene, so the next transition is impossible!"));

  // Another handler completing does not end this one.
  TransitionHandlerMain stranger("B", 0);
  // The stranger was never applied, so the loader has to compare handlers by identity before it
  // lets one end the transition.
  SceneLoaderBase::CompleteTransition(stranger);
  EXPECT_EQ(SceneLoaderBase::GetTransitionHandler(), first);

  ASSERT_TRUE(StepUntilIdle());
  log.clear();
  // The test still holds the handler after completion, so it can offer it again. A completed
  // handler is refused with null.
  EXPECT_EQ(SceneLoaderBase::ApplyTransition(first), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error,
                           "The current transition is considered completed and cannot be reused."));
}

TEST_F(TransitionTest, MethodNoneSwitchesWithoutFading) {
  UseSettings(R"({"transition_method": "None", "first_scene_name": "A"})");
  QuarnSettings::Reset();
  StartIn("A");
  // The call asks for Default, which leaves the choice to the settings. There the method is None,
  // so the fade-in lasts 0.
  TransitionPtr t =
      SceneLoaderBase::SwitchToScene("B", TransitionMethod::Default, 1, engine::LoadMode::Single);
  EXPECT_EQ(t->fade_in_duration, 0.0f);
  step();
  EXPECT_EQ(obscured, 1);  // covered within the preparing frame
}

// Stopping in each phase: the screen is clear at once, the loader idle, and nothing the old
// transition had pending runs afterwards.
TEST_F(TransitionTest, StopInEveryPhaseDropsWhatWasPending) {
  AdsStandIn ads;
  int changed = 0;
  const char* const phases[] = {"fade-in", "advert", "loading"};
  for (const std::string phase : phases) {
    SCOPED_TRACE(phase);
    StartIn("A");
    AdsInterop::isFullscreenAdVisible(false);
    obscured = 0;
    progress.clear();
    const bool advert = phase == "advert";
    TransitionPtr t = advert ? SceneLoaderBase::SimulateTransition([&] { ++changed; }, ads.Show())
                             : SceneLoaderBase::SwitchToScene("Level");
    // Each branch brings the transition to the phase in which it will be stopped. More than two
    // reports means that the opening 0.01 has been followed by at least two from the load.
    if (phase == "fade-in")
      step(3);
    else if (advert)
      runner().runUntil([] { return AdsInterop::isFullscreenAdVisible(); }, 20);
    else
      runner().runUntil([&] { return progress.size() > 2; }, 30);
    const int obscuredBefore = obscured;
    const size_t reportsBefore = progress.size();

    TransitionHandler::Stop();
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_TRUE(t->completed());

    // Closing the advert after the stop would wake a transition that still listened for it and
    // raise the changed count. The listener count of 0 further down shows that it has
    // unsubscribed.
    ads.Close();
    step(20);
    EXPECT_EQ(obscured, obscuredBefore);  // a pending covered step was dropped
    EXPECT_EQ(progress.size(), reportsBefore);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(AdsInterop::OnFullscreenAdVisibilityChanged().Count(), 0u);
    EXPECT_EQ(SceneLoaderBase::ApplyTransition(t), nullptr);  // never again

    // The stopped handler is spent, but the loader is not: a new request must give a different
    // handler that runs to its end.
    TransitionPtr next = SceneLoaderBase::SwitchToScene("B");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, t);
    ASSERT_TRUE(StepUntilIdle());
  }
}

// Stop() from the transition's own callbacks, with nobody else holding the handler: when Stop
// returns the screen is clear and the loader idle, and nothing of the stopped transition runs
// afterwards (no report, no loading step, no offer).
TEST_F(TransitionTest, StopFromItsOwnCallbacksEndsItThere) {
  enum class At { FirstReport, SceneLoaded, FirstLoadingStep, LaterLoadingStep, ViaEmptyOffer };
  const std::pair<At, const char*> cases[] = {{At::FirstReport, "first report"},
                                              {At::SceneLoaded, "scene loaded"},
                                              {At::FirstLoadingStep, "first loading step"},
                                              {At::LaterLoadingStep, "later loading step"},
                                              {At::ViaEmptyOffer, "offer via empty"}};
  for (auto [at, name] : cases) {
    SCOPED_TRACE(name);
    StartIn("A");
    progress.clear();
    bool stopped = false, clearWhenStopped = false;
    size_t reportsAtStop = 0;
    // Reads the state right after Stop returns, still inside the callback, so clearing the screen
    // a frame later would not pass. The flag is set before the call, so the listener below ignores
    // anything reported from then on.
    const std::function<void()> stopHere = [&] {
      stopped = true;
      TransitionHandler::Stop();
      clearWhenStopped = Alpha() == 0.0f && !SceneLoaderBase::IsLoadingLevel();
      reportsAtStop = progress.size();
    };
    SceneLoaderBase::AddLoadProgressListener([&](float p) {
      if (stopped) return;
      // The first case stops on whatever value arrives first. The second waits for 1, which is
      // reported once the scene has loaded.
      if ((at == At::FirstReport) || (at == At::SceneLoaded && p == 1.0f)) stopHere();
    });
    int steps = 0;
    if (at == At::FirstLoadingStep || at == At::LaterLoadingStep) {
      const int stopAt = at == At::FirstLoadingStep ? 0 : 2;
      SceneLoaderBase::AddLoadable(std::make_shared<LoadableObject::LoadableEnumerator>(
          StepsThatStop(stopAt, &steps, &stopHere).Share(), "stopper"));
    }
    std::vector<std::string> asked;
    auto offer = std::make_shared<ScriptedOffer>("stopper", 1, &asked);
    if (at == At::ViaEmptyOffer) {
      offer->onAsk = [&] {
        if (!stopped) stopHere();
      };
      SceneLoaderBase::AddOffer(offer);
    }
    // The returned shared pointer is gone at the end of this statement, so the test does not keep
    // the handler alive. Its expiry later shows that the loader and the pending steps have let go
    // of it too.
    std::weak_ptr<TransitionHandler> t = at == At::ViaEmptyOffer
                                             ? SceneLoaderBase::SwitchViaEmpty("Level")
                                             : SceneLoaderBase::SwitchToScene("Level");
    ASSERT_FALSE(t.expired());
    ASSERT_TRUE(runner().runUntil([&] { return stopped; }, 60));
    EXPECT_TRUE(clearWhenStopped);
    const int stepsAtStop = steps;
    step(30);
    EXPECT_EQ(progress.size(), reportsAtStop);
    EXPECT_EQ(steps, stepsAtStop);
    // The offer is registered in one of the five cases, where it may be asked once before the
    // stop. In the other cases the list stays empty.
    EXPECT_LE(asked.size(), 1u);
    EXPECT_TRUE(t.expired());  // nothing of it is left running
    EXPECT_EQ(Alpha(), 0.0f);

    SceneLoaderBase::Reset();  // the listener and the offer go
    // Reset also removes the listener that fills the progress list, so it is added again for the
    // next case.
    SceneLoaderBase::AddLoadProgressListener([this](float p) { progress.push_back(p); });
    ASSERT_NE(SceneLoaderBase::SwitchToScene("B"), nullptr);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(Active(), "B");
  }
}

// A via-empty transition whose offer answers with an advert: the cover is lifted only while
// an advert is actually on the screen, and the target loads under the cover in either case.
TEST_F(TransitionTest, ViaEmptyKeepsTheTargetCoveredUnlessAnAdvertIsUp) {
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    StartIn("A");
    AdsStandIn ads;
    ads.accept = accept;
    auto offer = std::make_shared<ScriptedOffer>("advert", 1, nullptr, OfferReply::ShowWithAds);
    TransitionHandler::Callback show = ads.Show();
    offer->onAsk = [show] { show(); };
    SceneLoaderBase::AddOffer(offer);
    std::vector<float> alphaWhileLoading;
    // The listener is kept in a variable because it must be handed back for removal at the end of
    // the pass. It writes to a vector that lives no longer than that.
    const auto listener = SceneLoaderBase::ProgressListener::keyed(this, 2, [&](float p) {
      if (p >= 0.6f) alphaWhileLoading.push_back(Alpha());
    });
    SceneLoaderBase::AddLoadProgressListener(listener);
    SceneLoaderBase::SwitchViaEmpty("Level");
    ASSERT_TRUE(runner().runUntil([&] { return ads.shown > 0; }, 60));
    // The offer gives the same reply in both passes; what differs is whether the advert comes up.
    // An accepted one lifts the cover to 0, a refused one leaves it at 1.
    EXPECT_EQ(Alpha(), accept ? 0.0f : 1.0f);
    if (accept) {
      step(5);
      EXPECT_EQ(Alpha(), 0.0f);
      EXPECT_TRUE(alphaWhileLoading.empty());  // waiting for the advert
      ads.Close();
    }
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(Active(), "Level");
    // An empty list would let the loop below pass without checking a single value.
    ASSERT_FALSE(alphaWhileLoading.empty());
    for (float a : alphaWhileLoading) EXPECT_EQ(a, 1.0f);
    SceneLoaderBase::RemoveOffer(offer.get());
    SceneLoaderBase::RemoveLoadProgressListener(listener);
    AdsInterop::isFullscreenAdVisible(false);
  }
}

TEST_F(TransitionTest, SimulationWaitsForTheAdvertAndContinuesWhenRefused) {
  StartIn("A");
  // The scene is started once for both passes, because a simulation leaves A active.
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    AdsStandIn ads;
    ads.accept = accept;
    int changed = 0;
    engine::LogCapture log;
    TransitionPtr t = SceneLoaderBase::SimulateTransition([&] { ++changed; }, ads.Show());
    EXPECT_EQ(t->target_scene, "Simulation-Scene");
    EXPECT_FALSE(t->visible_loading_ui);
    ASSERT_TRUE(runner().runUntil([&] { return ads.shown > 0; }, 20));
    EXPECT_GT(obscured, 0);
    if (accept) {
      step(30);  // the advert is up: the transition waits
      EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
      EXPECT_EQ(changed, 0);
      ads.Close();
    }
    ASSERT_TRUE(StepUntilIdle(30));
    // The callback runs once in both passes: after the advert closes, or without waiting when the
    // advert was refused.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Active(), "A");
    EXPECT_EQ(AdsInterop::OnFullscreenAdVisibilityChanged().Count(), 0u);
    EXPECT_TRUE(log.contains(LogLevel::Info, "Simulation call Screen Changed event"));
    // Clears the count so that the second pass cannot meet its covered check with the event from
    // the first.
    obscured = 0;
  }
}

TEST_F(TransitionTest, ThrowingScreenChangedIsLogged) {
  StartIn("A");
  engine::LogCapture log;
  SceneLoaderBase::SimulateTransition([] { throw std::runtime_error("listener broke"); }, {});
  // The exception must not leave the loader stuck: the simulation still reaches its end, and the
  // error goes to the log.
  ASSERT_TRUE(StepUntilIdle(30));
  EXPECT_TRUE(log.contains(LogLevel::Exception, "On Screen Changed"));
}

}  // namespace
}  // namespace Quarn
