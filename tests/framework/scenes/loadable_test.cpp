// Loadables: registration, single flight, the scene loader's loading of them with progress,
// failures that must not block a later transition, byte texts, content paths, the buffer.

#include <gtest/gtest.h>

#include "quarn/scenes/loadable_async_operation.h"
#include "quarn/scenes/loadable_object.h"
#include "quarn/scenes/path_info_paths.h"
#include "scenes_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::ScenesTest;

// Loads in `steps` frames; throws at step `throwAt` (when >= 0) of its first `failures` runs.
class StepLoadable : public LoadableObject {
 public:
  StepLoadable(std::string id, int steps) : LoadableObject(std::move(id)), steps(steps) {}
  float progress() const override { return steps ? float(step) / float(steps) : 1.0f; }

  int steps;
  int step = 0;
  int runs = 0;
  int throwAt = -1;
  int failures = 1;

 protected:
  EnumeratorPtr GetInstruction() override {
    ++runs;
    return Run(runs <= failures ? throwAt : -1).Share();
  }

 private:
  Enumerator Run(int failAt) {
    for (step = 0; step < steps;) {
      if (step == failAt) throw std::runtime_error("table " + identifier() + " is broken");
      co_yield nullptr;
      ++step;
    }
  }
};

class LoadableTest : public ScenesTest {
 protected:
  std::shared_ptr<StepLoadable> Make(const std::string& id, int steps = 3) {
    return std::make_shared<StepLoadable>(id, steps);
  }
};

TEST_F(LoadableTest, RegistrationFollowsTheSceneAndTheTransition) {
  // In the initialization scene: registered, loaded by the first transition.
  StartIn("InitScene");
  auto zero = Make("zero");
  zero->LoadOnZeroScene();
  EXPECT_FALSE(zero->loadPrepared);
  EXPECT_EQ(SceneLoaderBase::loaddable_list().size(), 1u);

  // Elsewhere: loading starts at once, and the next transition waits for it too.
  StartIn("A");
  SceneLoaderBase::loaddable_list().clear();
  auto now = Make("now");
  now->LoadOnZeroScene();
  EXPECT_TRUE(now->loadPrepared);
  EXPECT_EQ(now->loadMode, LoadableObject::modeLoadAsync);
  EXPECT_EQ(SceneLoaderBase::loaddable_list().size(), 1u);
  step(5);
  EXPECT_TRUE(now->isDone());

  // Done: refused with the error, not registered.
  engine::LogCapture log;
  now->LoadForNextScene();
  now->LoadOnZeroScene();
  EXPECT_TRUE(log.contains(LogLevel::Error,
                           "LoadableObject already loaded, but you try call LoadForNextScene()."));
  EXPECT_TRUE(log.contains(LogLevel::Error,
                           "LoadableObject already loaded, but you try call LoadOnZeroScene()."));
  EXPECT_EQ(SceneLoaderBase::loaddable_list().size(), 1u);
}

TEST_F(LoadableTest, NecessaryForLoadsOnlyForItsScenes) {
  StartIn("A");
  auto forB = Make("forB");
  forB->SetNecessaryFor({"Level", "B"});
  EXPECT_TRUE(SceneLoaderBase::HasOffer(forB.get()));
  EXPECT_TRUE(SceneLoaderBase::loaddable_list().empty());

  SceneLoaderBase::SwitchToScene("Level");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_TRUE(forB->isDone());
  EXPECT_EQ(forB->loadMode, LoadableObject::modeLoadForNextScene);

  auto onlyB = Make("onlyB");
  onlyB->SetNecessaryFor({"B"});
  SceneLoaderBase::SwitchToScene("A");  // not for A: left alone
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_FALSE(onlyB->loadPrepared);

  // Declared during a transition into a covered scene: a loadable at once, not an offer.
  SceneLoaderBase::SwitchToScene("B");
  auto late = Make("late");
  late->SetNecessaryFor({"B"});
  EXPECT_FALSE(SceneLoaderBase::HasOffer(late.get()));
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_TRUE(late->isDone());
  EXPECT_TRUE(onlyB->isDone());
}

TEST_F(LoadableTest, SecondRequestWaitsInsteadOfLoadingAgain) {
  StartIn("A");
  auto table = Make("table", 10);
  table->LoadAsync();
  table->LoadAsync();
  EnumeratorPtr waiter = table->GetEnumerator();
  EXPECT_NE(std::dynamic_pointer_cast<LoadableObject::WaitUntilDone>(waiter), nullptr);
  int waited = 0;
  while (waiter->MoveNext()) {
    ++waited;
    step();
  }
  EXPECT_TRUE(table->isDone());
  EXPECT_EQ(table->runs, 1);
  EXPECT_GE(waited, 9);
}

TEST_F(LoadableTest, LoadResourcesReportsOverallProgressAndPicksUpLateOnes) {
  StartIn("A");
  auto first = Make("first", 0), second = Make("second", 4), third = Make("third", 2);
  for (auto& l : {first, second, third}) SceneLoaderBase::AddLoadable(l);
  first->Dispose();

  // The second of three at 0.5 aims at 1/3 + 0.5/3; the shown value moves one frame's
  // duration per report at most.
  step();
  LoadResources resources;
  ASSERT_TRUE(resources.MoveNext());
  EXPECT_NEAR(resources.done_percent, 1.0f / 3.0f, 1e-6);
  const float frame = engine().time().deltaTime;
  resources.UpdateLoadPercent(0.5f);
  EXPECT_NEAR(resources.load_percent, frame, 1e-6);
  for (int i = 0; i < 40; ++i) resources.UpdateLoadPercent(0.5f);
  EXPECT_NEAR(resources.load_percent, 0.5f, 1e-6);

  // In a transition: one added while loading is loaded too.
  SceneLoaderBase::loaddable_list().clear();
  SceneLoaderBase::AddLoadable(second);
  SceneLoaderBase::SwitchToScene("B");
  auto late = Make("late", 2);
  ASSERT_TRUE(runner().runUntil([&] { return second->step > 1; }, 30));
  SceneLoaderBase::AddLoadable(late);
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_TRUE(second->isDone());
  EXPECT_TRUE(late->isDone());
  EXPECT_TRUE(SceneLoaderBase::loaddable_list().empty());
}

TEST_F(LoadableTest, ThrowingLoadableIsLoggedAndTheRestLoad) {
  StartIn("A");
  auto broken = Make("broken", 3), fine = Make("fine", 2);
  broken->throwAt = 1;
  broken->LoadForNextScene();
  fine->LoadForNextScene();
  engine::LogCapture log;
  SceneLoaderBase::SwitchToScene("B");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(Active(), "B");
  EXPECT_TRUE(fine->isDone());
  EXPECT_TRUE(log.contains(LogLevel::Exception, "Loadable"));
  EXPECT_TRUE(log.contains(LogLevel::Exception, "table broken is broken"));
  // Failed, not loaded; the next request loads it again.
  EXPECT_FALSE(broken->isDone());
  EXPECT_TRUE(broken->isFailed());
  EXPECT_FALSE(broken->loadPrepared);
  broken->LoadForNextScene();
  SceneLoaderBase::SwitchToScene("A");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_TRUE(broken->isDone());
  EXPECT_EQ(broken->runs, 2);
}

// A loading that died (its step threw, or its routine was stopped) never blocks a waiter or
// a later transition, and is not counted as loaded.
TEST_F(LoadableTest, DeadLoadingNeverBlocksALaterTransition) {
  StartIn("A");
  // Threw in the background while a transition waited for it.
  auto thrown = Make("thrown", 30);
  thrown->throwAt = 15;  // after the transition began waiting for it
  thrown->LoadAsync();
  thrown->LoadForNextScene();
  SceneLoaderBase::SwitchToScene("B");
  ASSERT_TRUE(StepUntilIdle(200));
  EXPECT_TRUE(thrown->isFailed());
  EXPECT_FALSE(thrown->isDone());
  EXPECT_EQ(thrown->runs, 1);

  // Stopped with its transition: the next transition loads it again, to its end.
  auto stopped = Make("stopped", 30);
  stopped->LoadForNextScene();
  SceneLoaderBase::SwitchToScene("A");
  ASSERT_TRUE(runner().runUntil([&] { return stopped->step > 2; }, 60));
  TransitionHandler::Stop();
  EXPECT_TRUE(stopped->isFailed());
  EXPECT_FALSE(stopped->loadPrepared);
  SceneLoaderBase::SwitchToScene("A");
  ASSERT_TRUE(StepUntilIdle(200));
  EXPECT_TRUE(stopped->isDone());
  EXPECT_FALSE(stopped->isFailed());
  EXPECT_EQ(stopped->runs, 2);
}

// A yielded enumerator is advanced at once and runs depth-first; one that throws ends alone
// and the enclosing one goes on.
TEST_F(LoadableTest, NestedStepsRunDepthFirstWithoutLosingAFrame) {
  std::vector<std::string> trace;
  auto note = [&](const std::string& what) {
    trace.push_back(what + "@" + std::to_string(Frame()));
  };
  auto inner = [&](bool fails) -> Enumerator {
    note("inner");
    co_yield nullptr;
    if (fails) throw std::runtime_error("inner broke");
    note("inner done");
  };
  auto outer = [&]() -> Enumerator {
    note("outer");
    co_yield inner(false);
    note("between");
    co_yield inner(true);
    note("outer done");
  };
  engine::LogCapture log;
  RoutineHandler::Start(RunEnumerator(outer().Share()));
  step(5);
  EXPECT_EQ(trace, (std::vector<std::string>{"outer@0", "inner@0", "inner done@1", "between@1",
                                             "inner@1", "outer done@2"}));
  EXPECT_TRUE(log.contains(LogLevel::Exception, "Loadable"));
}

// A loadable that knows its size shows its byte progress in the service message, in the
// current language, and the message goes when loading ends.
TEST_F(LoadableTest, ByteProgressShowsTheServiceMessage) {
  std::vector<std::string> shown;
  int hidden = 0;
  SceneHooks::SetServiceMessage({[&](const std::string& t) { shown.push_back("show:" + t); },
                                 [&](const std::string& t) { shown.push_back(t); },
                                 [&] { ++hidden; }});
  SceneHooks::SetCurrentLanguage([] { return Language::Russian; });
  StartIn("A");
  auto update = Make("update", 2);
  update->content_length = 3 * 1024 * 1024;
  update->LoadForNextScene();
  SceneLoaderBase::SwitchToScene("B");
  ASSERT_TRUE(StepUntilIdle());
  const std::string message = " Пожалуйста, подождите, скачивается обновление.";
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], "show:" + message);
  EXPECT_EQ(shown[1], "0/3 Mb" + message);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "1.5/3 Mb" + message), shown.end());
  EXPECT_EQ(hidden, 1);
}

TEST_F(LoadableTest, BytesToStringTable) {
  const struct {
    double current, total;
    const char* text;
  } cases[] = {
      {1536, 3.25 * 1024 * 1024, "0/3.25 Mb"},
      {512, 1000, "512/1000 b"},
      {1024, 1024, "1/1 Kb"},
      {1048576, 1048576, "1/1 Mb"},
      {1023, 1023, "1023/1023 b"},
      {131072, 1048576, "0.12/1 Mb"},  // 0.125: the half goes to the even 2
      {393216, 1048576, "0.38/1 Mb"},  // 0.375: the half goes to the even 8
      {1610612736, 1073741824, "1.5/1 Gb"},
      {0, 0, "0/0 b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LoadableObject::BytesToString(c.current, c.total), c.text) << c.text;

  auto sized = Make("sized", 2);
  EXPECT_EQ(sized->GetProgressBytesString(), "");
  sized->content_length = 2048;
  sized->step = 1;
  EXPECT_EQ(sized->GetProgressBytesString(), "1/2 Kb");
}

TEST_F(LoadableTest, ValidUrlAndEnumeratorProgress) {
  for (auto [id, valid] : std::vector<std::pair<std::string, bool>>{
           // any absolute, well-formed https address
           {"https://cdn.example.com/texts.json", true},
           {"https://example.com", true},
           {"https://example.com/", true},
           {"HTTPS://Example.COM/a", true},
           {"https://example.com?lang=en", true},
           {"https://example.com/a?lang=en&v=2#top", true},
           {"https://example.com#top", true},
           {"https://user@example.com/a", true},
           {"https://user:secret@example.com:8443/a", true},
           {"https://example.com:443", true},
           {"https://127.0.0.1/a", true},
           {"https://[::1]:8080/a", true},
           {"https://example.com/a%20b/c;p=1/~x!$&'()*+,=:@", true},
           {"https://example.com/a?q=/b?c", true},
           // anything else
           {"http://cdn.example.com/texts.json", false},
           {"texts.json", false},
           {"/texts.json", false},
           {"//example.com/a", false},
           {"https://", false},
           {"https:///a", false},
           {"https:example.com", false},
           {"https://user@/a", false},
           {"https://example.com:port/a", false},
           {"https://example.com:70000/a", false},
           {"https://exa mple.com/a", false},
           {"https://example.com/a b", false},
           {"https://example.com/a%2", false},
           {"https://example.com/a%zz", false},
           {"https://example.com/a#b#c", false},
           {"https://[::1/a", false},
           {"https://[not-an-address]/a", false},
           {"https://example.com/\u00e4", false},
           {"https://example.com/a\tb", false},
           {"", false}}) {
    EXPECT_EQ(Make(id)->IsValidURL(), valid) << id;
  }
  auto wrapped = std::make_shared<LoadableObject::LoadableEnumerator>(nullptr, "wrapped");
  stepSeconds(1.0);
  EXPECT_NEAR(wrapped->progress(), 0.3f, 0.01f);
  stepSeconds(3.0);  // 4 s * 0.3 = 1.2: the sawtooth is back at 0.2
  EXPECT_NEAR(wrapped->progress(), 0.2f, 0.01f);
}

TEST_F(LoadableTest, AsyncOperationAdapter) {
  StartIn("A");
  auto none = std::make_shared<LoadableAsyncOperation>(nullptr);
  EXPECT_TRUE(none->isDone());
  EXPECT_EQ(none->identifier(), "");
  EXPECT_THROW(none->OnComplete(nullptr), ArgumentNullException);

  int completed = 0;
  auto op =
      LoadableExtensions::OnComplete(scenes().loadSceneAsync("Level", engine::LoadMode::Additive),
                                     [&](engine::SceneOperation&) { ++completed; });
  EXPECT_FALSE(op->identifier().empty());
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(op->GetEnumerator().get(), static_cast<IEnumerator*>(op.get()));
  step(10);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->MoveNext());
  EXPECT_EQ(completed, 1);

  // Attached once the operation has finished, or while it announces that: still called, once.
  int late = 0, during = 0;
  op->OnComplete([&](engine::SceneOperation&) { ++late; });
  EXPECT_EQ(late, 1);
  std::weak_ptr<LoadableAsyncOperation> weak;
  auto other = LoadableExtensions::OnComplete(
      scenes().loadSceneAsync("B", engine::LoadMode::Additive), [&](engine::SceneOperation&) {
        if (auto self = weak.lock()) self->OnComplete([&](engine::SceneOperation&) { ++during; });
      });
  weak = other;
  step(10);
  EXPECT_TRUE(other->isDone());
  EXPECT_EQ(during, 1);
}

TEST_F(LoadableTest, BufferKeepsTypedValues) {
  BufferManager::SetVar("reward", 250);
  EXPECT_EQ(BufferManager::GetVar<int>("reward"), 250);
  EXPECT_EQ(BufferManager::GetVar<std::string>("reward", "none"), "none");  // another type
  EXPECT_EQ(BufferManager::GetVar<int>("missing", 7), 7);
  BufferManager::RemoveVar("reward");
  EXPECT_EQ(BufferManager::buffer, nullptr);
}

TEST_F(LoadableTest, PathInfoPaths) {
  UseSettings(R"({"global_bundle_storage_path": "https://cdn.example.com/content/",
                  "custom_global_assets_version": 12, "localized_local_storage": ["Russian"]})");
  QuarnSettings::Reset();
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  const std::string streaming = engine::Folders::streamingAssets();
  const PathInfo main = PathInfoExtensions::Make("x.bundle", false);
  const PathInfo local = PathInfoExtensions::Make("x.bundle", true);
  using P = PathInfoExtensions;
  EXPECT_EQ(P::GetPlatformFolderName(), "AndroidBundles");
  EXPECT_EQ(P::GetPlatformFolderName(engine::RuntimePlatform::IPhonePlayer), "iOSBundles");
  EXPECT_EQ(P::GetPlatformFolderName(engine::RuntimePlatform::DesktopPlayer),
            "DesktopPlayerBundles");
  EXPECT_EQ(P::Path(main, Language::English),
            "https://cdn.example.com/content/AndroidBundles/12/englishx.bundle");
  EXPECT_EQ(P::Path(main, Language::Russian), streaming + "/AndroidBundles/russianx.bundle");
  EXPECT_EQ(P::Path(local, Language::None), streaming + "/AndroidBundles/x.bundle");
  EXPECT_TRUE(P::IsHttps(main, Language::English, true));
  EXPECT_TRUE(P::IsLocal(main, Language::Russian, true));
  EXPECT_EQ(P::ToString(main), "https://cdn.example.com/content/x.bundle");

  const struct {
    std::string prefix;
    bool force;
    std::optional<std::string> root;
  } roots[] = {
      {"a/b/c/", true, "c/"},      {"a/b/c", true, "b/c"},   {"abc", true, "abc"},
      {"a/b/c/", false, "a/b/c/"}, {"", true, std::nullopt},
  };
  for (const auto& r : roots) {
    const PathInfo info{r.prefix, "t.json"};
    EXPECT_EQ(P::GetRootForResource(info, Language::English, false, r.force), r.root) << r.prefix;
  }
  EXPECT_EQ(P::PathResource({"Texts/All/", "t.json"}, Language::Russian, true, false),
            "All/russiant.json");
  EXPECT_TRUE(P::IsUnique(local));
  EXPECT_FALSE(P::IsUnique(main));
  const PathInfo same{"main", "x.bundle"};
  EXPECT_TRUE(main == same);
}

}  // namespace
}  // namespace Quarn
