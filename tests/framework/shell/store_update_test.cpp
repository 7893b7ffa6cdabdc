// The in-app update check against the update plug-in's stand-in, which answers from a
// thread of its own: the byte progress on the service line, the check's end by a skip, a
// failing or throwing plug-in, a total of 0, and a plug-in that never answers.

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/native_bridge.h"
#include "quarn/scenes/scene_hooks.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/shell/in_app_update.h"
#include "quarn/shell/store_plugin_stand_ins.h"
#include "quarn_fixture.h"

namespace Quarn::testing {
namespace {

using engine::LogLevel;
using Step = StorePluginScript::Step;

// Plays scripted plug-in answers into the in-app update check while it runs as a loadable of the
// scene loader. Start registers the script, lets InAppUpdate::Init add the loadable and begins the
// loading routine. Tests then step frames until the check reports progress or its end. Answers
// come from another thread, so tests wait with StepUntil instead of expecting a result on a given
// frame. The loader, the hooks and the time-out are static and are put back after each test.
class InAppUpdateTest : public QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    SceneLoaderBase::Reset();
    SceneHooks::Reset();
    // Both text callbacks write to the same list, so Shown finds a line whichever of them
    // delivered it.
    SceneHooks::SetServiceMessage({[this](const std::string& t) { shown.push_back(t); },
                                   [this](const std::string& t) { shown.push_back(t); },
                                   [this] { hidden = true; }});
  }
  void TearDown() override {
    StorePluginStandIns::Unregister();
    SceneLoaderBase::Reset();
    SceneHooks::Reset();
    InAppUpdateLoadable::answerTimeout = 10;
    QuarnTest::TearDown();
  }
  // Registers the check with a stand-in playing `steps`, and starts loading it as the first
  // transition does.
  std::shared_ptr<InAppUpdateLoadable> Start(std::vector<Step> steps, std::string call = "ok") {
    StorePluginScript script;
    script.update = {std::move(call), std::move(steps)};
    StorePluginStandIns::Register(script);
    InAppUpdate::Init();
    auto loadable = SceneLoaderBase::FindLoadable<InAppUpdateLoadable>();
    EXPECT_TRUE(loadable);
    RoutineHandler::Start(RunEnumerator(SceneLoaderBase::LoadResourcesAction(), "Loadables"));
    return loadable;
  }
  bool Shown(const std::string& text) const {
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  }

  std::vector<std::string> shown;
  bool hidden = false;
};

TEST_F(InAppUpdateTest, DownloadShowsTheBytesUntilTheSkip) {
  // 1703936 of 3407872 bytes is 0.5. Divided by 1048576 they are 1.625 and 3.25, and the text cuts
  // the first to 1.62. The skip comes only after 3 s, which leaves time to look at the unfinished
  // state.
  auto l = Start({{0, "onBeginLoadAppUpdate", 3407872},
                  {0, "onLoadProgressAppUpdated", 1703936},
                  {3, "onSkippedAppUpdate", -1}});
  ASSERT_TRUE(StepUntil([&] { return l->progress() > 0; }));
  EXPECT_FLOAT_EQ(l->progress(), 0.5f);
  EXPECT_EQ(l->totalBytes(), 3407872);
  EXPECT_EQ(l->GetProgressBytesString(), "1.62/3.25 Mb");
  EXPECT_FALSE(l->isDone()) << "the check goes on until the plug-in skips";
  ASSERT_TRUE(
      StepUntil([&] { return Shown("1.62/3.25 Mb Please wait, the update is downloading."); }));
  ASSERT_TRUE(StepUntil([&] { return l->isDone(); }));
  // The check drops its plug-in object when it ends; the other endings are held to the same rule.
  EXPECT_EQ(l->platform(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return !SceneLoaderBase::IsResourcesAreWaiting(); }));
}

TEST_F(InAppUpdateTest, EveryEndOfTheCheck) {
  struct Case {
    const char* name;
    std::string call;
    std::vector<Step> steps;
    const char* line;
  };
  const Case cases[] = {
      {"skip at once", "ok", {{0, "onSkippedAppUpdate", -1}}, nullptr},
      {"the plug-in refuses the call", "fail", {}, "Check app version"},
      {"the plug-in throws", "throw", {}, "Check app version"},
      {"no such class", "missing", {}, "Check app version"},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    // Removes the loadable of the case before, so the lookup by type returns the new one.
    SceneLoaderBase::Reset();
    std::shared_ptr<InAppUpdateLoadable> l;
    if (c.call == "missing") {
      StorePluginStandIns::Unregister();
      InAppUpdate::Init();
      l = SceneLoaderBase::FindLoadable<InAppUpdateLoadable>();
      RoutineHandler::Start(RunEnumerator(SceneLoaderBase::LoadResourcesAction(), "Loadables"));
    } else {
      l = Start(c.steps, c.call);
    }
    ASSERT_TRUE(StepUntil([&] { return l->isDone(); })) << c.name;
    EXPECT_EQ(l->platform(), nullptr) << c.name;
    if (c.line) {
      EXPECT_TRUE(log.contains(LogLevel::Exception, c.line)) << c.name;
    }
  }
}

TEST_F(InAppUpdateTest, ProgressBeforeASizeIsZero) {
  auto l = Start({{0, "onBeginLoadAppUpdate", 0}, {0, "onLoadProgressAppUpdated", 5000}});
  // The text is "..." until an answer arrives, so its change shows that the answers have come in.
  // With a total of 0 the progress must stay 0 instead of dividing 5000 by 0.
  ASSERT_TRUE(StepUntil([&] { return l->GetProgressBytesString() != "..."; }));
  EXPECT_EQ(l->progress(), 0.0f);
  EXPECT_FALSE(l->isDone());
  // The script holds no skip, so the check would stay open; Dispose must end it and release the
  // plug-in object.
  l->Dispose();
  EXPECT_TRUE(l->isDone());
  EXPECT_EQ(l->platform(), nullptr);
}

TEST_F(InAppUpdateTest, ProgressStaysBetweenNoneAndAll) {
  struct Case {
    int64_t total, loaded;
    float progress;
  };
  // 250 of 100 is held at 1 and -30 of 100 at 0. The callbacks are called directly on a loadable
  // without a platform object, so no thread or waiting is involved.
  for (const Case c : {Case{100, 50, 0.5f}, Case{100, 250, 1}, Case{100, -30, 0}}) {
    auto l = std::make_shared<InAppUpdateLoadable>(nullptr);
    l->OnBeginLoadUpdate(c.total);
    l->OnLoadProgressChanged(c.loaded);
    EXPECT_FLOAT_EQ(l->progress(), c.progress) << c.loaded << " of " << c.total;
  }
}

TEST_F(InAppUpdateTest, ASilentPlugInEndsTheCheckAfterTheTimeOut) {
  engine::LogCapture log;
  // Set before Start so that this check uses it. The looks at 2 s and 3 s fall on either side of
  // the 2.5 s limit; TearDown restores the static value.
  InAppUpdateLoadable::answerTimeout = 2.5;
  auto l = Start({});
  stepSeconds(2);
  EXPECT_FALSE(l->isDone());
  stepSeconds(1);
  EXPECT_TRUE(l->isDone());
  EXPECT_TRUE(log.contains(LogLevel::Warning, "said nothing for 2.5 s"));
}

TEST_F(InAppUpdateTest, ScriptFromJson) {
  engine::LogCapture log;
  const StorePluginScript s = StorePluginScript::FromJson(
      R"({"update": {"steps": [{"after": 0.5, "call": "onBeginLoadAppUpdate", "bytes": 3407872}]},
          "review": {"call": "nope"}})",
      "test.json");
  ASSERT_EQ(s.update.steps.size(), 1u);
  EXPECT_EQ(s.update.steps[0].bytes, 3407872);
  EXPECT_EQ(s.update.steps[0].after, 0.5);
  EXPECT_EQ(s.review.steps.size(), 1u) << "a bad review script keeps the default";
  EXPECT_TRUE(log.contains(LogLevel::Warning, "test.json: 'review'"));
  // An unclosed bracket cannot be parsed, so the whole script falls back to the default. Its first
  // update step is a skip, so a check played from it ends.
  const StorePluginScript d = StorePluginScript::FromJson("[", "broken.json");
  EXPECT_EQ(d.update.steps[0].call, "onSkippedAppUpdate");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "broken.json"));
}

}  // namespace
}  // namespace Quarn::testing
