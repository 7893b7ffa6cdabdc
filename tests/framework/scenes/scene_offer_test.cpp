// Scene offers: the order of asking, failing and invalid offers, redirects to an offer scene
// and back, the gates of SceneOfferBase, the sleepless offer, and the registry changing while
// it is checked.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_types.h"
#include "scenes_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::ScenesTest;
using testing::ScriptedOffer;

// An offer with its own scene "O", shown after A.
class OfferSceneOffer : public SceneOfferBase {
 public:
  int32_t priority() const override { return 10; }
  std::optional<std::string> OfferScene() const override { return "O"; }
  std::vector<std::string> ScenesList() const override { return after; }
  // The scenes after which the offer may be shown. Cases replace or clear the list to suit the
  // transition they run.
  std::vector<std::string> after{"A"};
};

// Keeps the screen awake while the target scene is in its list. The list is a plain field so that
// a case can empty it after registration.
class TestSleepless : public SleeplessSceneBaseOffer {
 public:
  std::vector<std::string> ScenesList() const override { return scenes; }
  std::vector<std::string> scenes{"Level"};
};

// Offers made by Add write into one trace, so it shows the order of the questions across offers.
// They hold a plain pointer to it, so none of them may be asked once the fixture is gone.
class SceneOfferTest : public ScenesTest {
 protected:
  // Registers the offer and also returns it, so that a case can script it afterwards. The default
  // reply is a pass, which lets the check go on to the next offer.
  std::shared_ptr<ScriptedOffer> Add(std::string name, int32_t prio,
                                     OfferReply reply = OfferReply::Skipped) {
    auto offer = std::make_shared<ScriptedOffer>(std::move(name), prio, &trace, reply);
    SceneLoaderBase::AddOffer(offer);
    return offer;
  }
  std::vector<std::string> trace;
};

TEST_F(SceneOfferTest, AskedByPriorityAndPassesGoOn) {
  engine::Application::setSleepTimeout(engine::Application::kSystemSleepSetting);
  auto sleepless = std::make_shared<TestSleepless>();
  SceneLoaderBase::AddOffer(sleepless);
  // Added before the loadable offer but asked after it: the higher priority goes first, 40 before
  // -300, whatever the order of adding.
  auto interstitial = Add("interstitial", -300);
  Add("loadable", 40);
  int sleepWhenAsked = 0;
  // The time-out is read while this offer is being asked, because a look after the check could not
  // tell which offer came first.
  interstitial->onAsk = [&] { sleepWhenAsked = engine::Application::sleepTimeout(); };
  EXPECT_EQ(SceneLoaderBase::CheckAllOffers("A", "Level"), OfferReply::Skipped);
  EXPECT_EQ(trace, (std::vector<std::string>{"loadable:A>Level", "interstitial:A>Level"}));
  EXPECT_EQ(sleepWhenAsked, engine::Application::kNeverSleep);  // the sleepless one came first
  // The target B is not in the sleepless offer's list, so the same offer now sets the time-out
  // back.
  SceneLoaderBase::CheckAllOffers("Level", "B");
  EXPECT_EQ(engine::Application::sleepTimeout(), 60);
  EXPECT_EQ(SceneLoaderBase::FindOffer<TestSleepless>(), sleepless);
}

TEST_F(SceneOfferTest, ThrowingOfferPassesAndInvalidOneIsDropped) {
  auto broken = Add("broken", 5);
  // The scripted offer notes the question before it throws, so it appears in the trace although it
  // gave no reply.
  broken->throws = true;
  auto stale = Add("stale", 3);
  // Validity is looked at before asking, so this offer leaves no entry in the trace.
  stale->valid = false;
  Add("last", 1);
  engine::LogCapture log;
  EXPECT_EQ(SceneLoaderBase::CheckAllOffers("A", "B"), OfferReply::Skipped);
  EXPECT_EQ(trace, (std::vector<std::string>{"broken:A>B", "last:A>B"}));
  EXPECT_TRUE(log.contains(LogLevel::Exception, "offer"));
  EXPECT_TRUE(log.contains(LogLevel::Info, "Check Scene Offers removed invalid"));
  // An exception costs an offer only this one question and it stays registered. Being invalid
  // removes it for good.
  EXPECT_TRUE(SceneLoaderBase::HasOffer(broken.get()));
  EXPECT_FALSE(SceneLoaderBase::HasOffer(stale.get()));
}

TEST_F(SceneOfferTest, AdvertReplyStopsTheAsking) {
  Add("ads", 5, OfferReply::ShowWithAds);
  Add("after", 1);
  // The first reply other than a pass ends the check, so the offer with priority 1 is not asked.
  EXPECT_EQ(SceneLoaderBase::CheckAllOffers("A", "B"), OfferReply::ShowWithAds);
  EXPECT_EQ(trace, std::vector<std::string>{"ads:A>B"});
  // An advert does not redirect to another scene, so nothing is suspended and the scene being left
  // is recorded as the previous one.
  EXPECT_EQ(SceneLoaderBase::GetSuspendedSceneName(), "");
  EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "A");
}

// An offer that adds and removes offers while it is asked: nobody is skipped that is still
// registered, nobody is asked twice, and the one added waits for the next check.
TEST_F(SceneOfferTest, RegistryChangedDuringTheCheck) {
  auto top = Add("top", 9);
  auto doomed = Add("doomed", 5);
  auto kept = Add("kept", 1);
  std::shared_ptr<ScriptedOffer> added;
  top->onAsk = [&] {
    // This offer is still waiting for its turn at priority 5, so the removal has to take effect
    // within the running check.
    SceneLoaderBase::RemoveOffer(doomed.get());
    // The offer takes itself out while its own code is running. The local pointer keeps the object
    // alive until the call returns.
    SceneLoaderBase::RemoveOffer(top.get());
    // Priority 3 lies between the offer being asked (9) and the one still to come (1), so a loop
    // over the live list would reach it in this same check.
    added = std::make_shared<ScriptedOffer>("added", 3, &trace);
    SceneLoaderBase::AddOffer(added);
  };
  SceneLoaderBase::CheckAllOffers("A", "B");
  EXPECT_EQ(trace, (std::vector<std::string>{"top:A>B", "kept:A>B"}));
  top->onAsk = nullptr;
  trace.clear();
  // The first offer is no longer registered. The newcomer now takes its place by priority, 3
  // before 1.
  SceneLoaderBase::CheckAllOffers("A", "B");
  EXPECT_EQ(trace, (std::vector<std::string>{"added:A>B", "kept:A>B"}));
}

TEST_F(SceneOfferTest, RedirectRemembersWhereTheUserWasGoing) {
  StartIn("A");
  auto offer = std::make_shared<OfferSceneOffer>();
  // An offer that reports itself empty is refused by AddOffer, so the rest of the case depends on
  // this.
  ASSERT_FALSE(offer->IsEmpty());
  SceneLoaderBase::AddOffer(offer);
  SceneLoaderBase::SwitchToScene("B");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(Active(), "O");
  // The redirect replaces the target with O and keeps B aside as the scene to go on to.
  EXPECT_EQ(SceneLoaderBase::GetSuspendedSceneName(), "B");
  EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "A");

  // The offer lists only A as a scene to follow, so being asked again from O it passes, and the
  // user does not land in O a second time.
  offer->OnComplete();  // the user is done: on to B, asking the offers again from O
  EXPECT_EQ(SceneLoaderBase::GetTargetSceneName(), "B");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(Active(), "B");
  // The offer scene does not count as a place the user came from: the previous scene is still A.
  EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "A");
}

// A simulated transition whose offer shows its scene on top of the present one: the screen
// returns while the user is in the offer scene, and after the offer the offer scene goes, the
// screen-changed callback runs once, and the handler is spent.
TEST_F(SceneOfferTest, OfferSceneDuringASimulatedTransition) {
  StartIn("A");
  auto offer = std::make_shared<OfferSceneOffer>();
  // The simulated transition is matched by the name it was given, so the offer lists Pause and not
  // the active scene A.
  offer->after = {"Pause"};
  SceneLoaderBase::AddOffer(offer);
  int changed = 0;
  TransitionPtr t = SceneLoaderBase::SimulateTransition("Pause", [&] { ++changed; });
  ASSERT_TRUE(runner().runUntil([&] { return Active() == "O"; }, 60));
  // Ten more frames let the cover fade away, so the alpha of 0 below is the settled state and not
  // a moment in the fade.
  step(10);
  EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
  // The flag is down again although O has been loaded, while the loader still counts as busy: the
  // transition is parked until the offer completes.
  EXPECT_FALSE(t->loadActionStarted());
  EXPECT_EQ(Alpha(), 0.0f);
  // A simulated transition has no real scene to go on to, so a placeholder name is suspended in
  // its place.
  EXPECT_EQ(SceneLoaderBase::GetSuspendedSceneName(), "Simulation-Scene");

  offer->OnComplete();
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(scenes().findScene("O"), nullptr);
  EXPECT_EQ(Active(), "A");
  // The redirect to O was temporary: the handler ends with the target it was created with.
  EXPECT_EQ(t->target_scene, "Pause");
  engine::LogCapture log;
  EXPECT_EQ(SceneLoaderBase::ApplyTransition(t), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "cannot be reused"));
}

TEST_F(SceneOfferTest, OfferSceneLeavesTheListenerToThePresentScene) {
  // The scene file below names the AudioListener type, which has to be registered before the
  // loader can build it.
  engine::registerAudioTypes();
  // Overwrites the one-object O scene written by the fixture. It must happen before the offer
  // loads it.
  std::ofstream(dir() / "assets" / "scenes" / "O.json") << R"({"format": "scene", "objects": [
      {"name": "Ears", "components": [{"type": "AudioListener"}]},
      {"name": "More ears", "components": [{"type": "AudioListener"}]}]})";
  StartIn("A");
  // The listener of the present scene, which is still loaded while O lies on top of it.
  engine().activeScene().createObject("Camera")->addComponent<engine::AudioListener>();
  auto offer = std::make_shared<OfferSceneOffer>();
  offer->after = {"Pause"};
  SceneLoaderBase::AddOffer(offer);
  SceneLoaderBase::SimulateTransition("Pause", [] {});
  ASSERT_TRUE(runner().runUntil([&] { return Active() == "O"; }, 60));
  std::map<std::string, bool> enabled;
  for (auto* l : engine().findAll<engine::AudioListener>())
    enabled[l->object().name()] = l->enabled();
  // The present scene keeps its listener and the first one found in the offer scene is switched
  // off. The second one in O is left as it was.
  EXPECT_EQ(enabled,
            (std::map<std::string, bool>{{"Camera", true}, {"Ears", false}, {"More ears", true}}));
  offer->OnComplete();
  ASSERT_TRUE(StepUntilIdle());
}

// The offer is done before its scene has finished loading: the transition goes on once the
// scene is there, without showing it, and the loader is free again.
TEST_F(SceneOfferTest, OfferCompletedWhileItsSceneLoadsStillEndsTheTransition) {
  // The fixture builds one object per frame, so six roots keep the load going for several frames
  // and leave time to complete the offer in the middle of it.
  WriteScene("O", 6);
  StartIn("A");
  auto offer = std::make_shared<OfferSceneOffer>();
  offer->after = {"Pause"};
  SceneLoaderBase::AddOffer(offer);
  int changed = 0;
  TransitionPtr t = SceneLoaderBase::SimulateTransition("Pause", [&] { ++changed; });
  // Waits for the load to have begun. The single step after it is far short of the six frames
  // needed, so the offer completes with O half built.
  ASSERT_TRUE(runner().runUntil([&] { return t->loadActionStarted(); }, 60));
  step();
  offer->OnComplete();
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(scenes().findScene("O"), nullptr);
  EXPECT_EQ(Active(), "A");
  // The loader can be idle while the cover is still fading. 0.2 s is twice the configured 0.1 s,
  // enough for the screen to be clear.
  stepSeconds(0.2);
  EXPECT_EQ(Alpha(), 0.0f);
}

// Offers with nothing to do are refused at the door, so no transition asks them.
TEST_F(SceneOfferTest, EmptyOffersAreNeverRegistered) {
  struct EmptyScripted : ScriptedOffer {
    using ScriptedOffer::ScriptedOffer;
    bool IsEmpty() const override { return true; }
  };
  // Names a scene that the fixture does not put in the build list, so the offer could not be
  // shown.
  struct MissingScene : OfferSceneOffer {
    std::optional<std::string> OfferScene() const override { return "Missing"; }
  };
  auto noScenes = std::make_shared<OfferSceneOffer>();
  noScenes->after.clear();
  const std::vector<std::pair<const char*, std::shared_ptr<ISceneOffer>>> empty{
      {"says it is empty", std::make_shared<EmptyScripted>("empty", 5, &trace)},
      {"no scenes", noScenes},
      {"offer scene not in the build", std::make_shared<MissingScene>()}};
  for (const auto& [name, offer] : empty) {
    SCOPED_TRACE(name);
    SceneLoaderBase::AddOffer(offer);
    EXPECT_FALSE(SceneLoaderBase::HasOffer(offer.get()));
  }
  engine::LogCapture log;
  EXPECT_EQ(SceneLoaderBase::CheckAllOffers("A", "B"), OfferReply::Skipped);
  // The check finds no offers at all, which shows that the refused ones were not stored and then
  // passed over.
  EXPECT_TRUE(log.contains(LogLevel::Info, "Check Scene Offers skipped, offers not found"));
  EXPECT_TRUE(trace.empty());
}

// An offer that cannot name its scene (asked for the log lines and for the previous scene):
// logged, a pass, and this transition and the later ones go on.
TEST_F(SceneOfferTest, OfferSceneThatThrowsIsAPass) {
  // Only the question for its scene fails. TryShow is inherited and passes as usual, so the trace
  // still gets an entry for each transition.
  struct Nameless : ScriptedOffer {
    using ScriptedOffer::ScriptedOffer;
    std::optional<std::string> OfferScene() const override { throw std::runtime_error("no name"); }
  };
  StartIn("A");
  SceneLoaderBase::AddOffer(std::make_shared<Nameless>("nameless", 5, &trace));
  engine::LogCapture log;
  // Going to B and back to A with the same offer registered shows that the first failure leaves
  // nothing behind that blocks the second transition.
  for (const char* target : {"B", "A"}) {
    SCOPED_TRACE(target);
    ASSERT_NE(SceneLoaderBase::SwitchToScene(target), nullptr);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(Active(), target);
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"nameless:A>B", "nameless:B>A"}));
  EXPECT_TRUE(log.contains(LogLevel::Exception, "no name"));
  EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "B");
}

TEST_F(SceneOfferTest, OfferBaseGates) {
  StartIn("A");
  struct Case {
    const char* name;
    float sinceCompletion;  // game seconds
    bool online;
    std::string from, to;
    OfferReply reply;
  };
  const Case cases[] = {
      {"30 s after completing", 30, true, "A", "B", OfferReply::Skipped},
      {"66 s after completing", 66, true, "A", "B", OfferReply::ShownNoAds},
      {"offline", 66, false, "A", "B", OfferReply::Skipped},
      {"same scene", 66, true, "A", "A", OfferReply::Skipped},
      {"not after this scene", 66, true, "B", "A", OfferReply::Skipped},
      {"target is the offer scene", 66, true, "A", "O", OfferReply::Skipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfferSceneOffer offer;
    // Moves the last showing into the past instead of stepping the clock. A value of 66 makes the
    // offer look completed 66 s ago, which passes the waiting time, while 30 does not.
    offer.last_show_time = engine().time().time - c.sinceCompletion;
    // Reachability belongs to the whole application, so it is set in each round and the offline
    // case does not affect those after it.
    engine::Application::setInternetReachability(
        c.online ? engine::NetworkReachability::ViaLocalAreaNetwork
                 : engine::NetworkReachability::NotReachable);
    // The loader accepts a new target only during a transition, so one has to be running for the
    // offer to put its scene in place of B.
    SceneLoaderBase::SwitchToScene("B");  // a transition whose target the offer may replace
    engine::LogCapture log;
    // The offer is asked directly and is not registered. The scene names come from the table and
    // need not match the running transition.
    EXPECT_EQ(offer.TryShow(c.from, c.to), c.reply);
    if (c.to == "O") {
      EXPECT_TRUE(log.contains(LogLevel::Error, "You can't call transition to O!"));
    }
    // Only a shown offer changes the target. A pass leaves B in place.
    EXPECT_EQ(SceneLoaderBase::GetTargetSceneName(), c.reply == OfferReply::ShownNoAds ? "O" : "B");
    // Ends the transition so that the next round starts its own with target B.
    TransitionHandler::Stop();
  }
}

TEST_F(SceneOfferTest, RegistrationTableCreatesMarkedOffersOnFirstUse) {
  InitializeSceneOfferAttribute::Register<TestSleepless>("TestSleepless");
  // The name is the key: a second registration under the same one is refused and reports false.
  EXPECT_FALSE(InitializeSceneOfferAttribute::Register<TestSleepless>("TestSleepless"));
  // The factory succeeds but its offer has no scenes, so it is created and then refused like other
  // empty offers.
  InitializeSceneOfferAttribute::Register("Empty", [] {
    auto s = std::make_shared<TestSleepless>();
    s->scenes.clear();
    return s;
  });
  InitializeSceneOfferAttribute::Register("NotAnOffer", [] { return nullptr; });
  // The return type is written out because a lambda that only throws would be deduced as returning
  // void.
  InitializeSceneOfferAttribute::Register(
      "Broken", []() -> std::shared_ptr<ISceneOffer> { throw std::runtime_error("no"); });
  engine::LogCapture log;
  // The first look at the list runs the factories. The log capture starts after the registrations
  // and still gets the messages, so nothing was created earlier.
  const auto& offers = SceneLoaderBase::offers_list();
  // Of the four names one offer is left: the empty, the null and the throwing one are each dropped
  // without stopping the others.
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<TestSleepless>(offers[0]), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "Offer NotAnOffer are not ISceneOffer"));
  EXPECT_TRUE(log.contains(LogLevel::Exception, "create offer"));
  EXPECT_TRUE(log.contains(LogLevel::Info, "Initialize Scene Offers count: 1"));
}

TEST_F(SceneOfferTest, SleeplessOfferWithoutScenesIsDroppedAndRestoresTheTimeOut) {
  auto offer = std::make_shared<TestSleepless>();
  SceneLoaderBase::AddOffer(offer);
  // Emptied only after the registration, since AddOffer would refuse an offer without scenes.
  offer->scenes.clear();
  // Stands for a time-out that the offer set earlier. Dropping the offer has to undo it, or the
  // screen would stay awake with nobody left to restore it.
  engine::Application::setSleepTimeout(engine::Application::kNeverSleep);
  SceneLoaderBase::CheckAllOffers("A", "B");
  EXPECT_FALSE(SceneLoaderBase::HasOffer(offer.get()));
  EXPECT_EQ(engine::Application::sleepTimeout(), 60);
}

TEST_F(SceneOfferTest, CompletingOutsideATransitionWithNothingSuspendedIsRefused) {
  StartIn("A");
  OfferSceneOffer offer;
  engine::LogCapture log;
  // No transition is running and no scene is suspended, so there is no target to go on to. The
  // call logs an error and starts nothing.
  SceneOfferExtension::CompleteOffer(offer);
  EXPECT_TRUE(log.contains(LogLevel::Error, "Switch to Null scene is impossible!"));
  EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
}

}  // namespace
}  // namespace Quarn
