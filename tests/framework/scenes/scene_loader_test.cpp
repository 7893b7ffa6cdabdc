// The scene loader: start-up, the loadable list, queries, the progress event and the views
// that follow it.

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "quarn/core/startup.h"
#include "quarn/scenes/loadable_object.h"
#include "scenes_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::ScenesTest;

// A loadable with no work behind it: its null enumerator gives nothing to run, and the test sets
// the done flag by hand. Progress is therefore 0 or 1 and nothing between.
struct FixedLoadable : ILoadable {
  explicit FixedLoadable(std::string id) : id(std::move(id)) {}
  std::string identifier() const override { return id; }
  bool isDone() const override { return done; }
  float progress() const override { return done ? 1.0f : 0.0f; }
  std::string GetProgressBytesString() const override { return {}; }
  EnumeratorPtr GetEnumerator() override { return nullptr; }
  void Dispose() override {
    // Counted before the throw, so a disposal that fails still shows in the counter.
    ++disposed;
    if (throwOnDispose) throw std::runtime_error("dispose broke");
  }
  std::string id;
  bool done = false;
  bool throwOnDispose = false;
  int disposed = 0;
};

class SceneLoaderTest : public ScenesTest {};

TEST_F(SceneLoaderTest, StartUpSwitchesToTheFirstSceneAtTheEndOfTheFirstFrame) {
  StartIn("InitScene");
  SceneLoaderBase::RegisterStartupRoutine();
  StartupRoutines::Run(StartupPhase::AfterFirstScene);
  EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
  EXPECT_TRUE(SceneLoaderBase::IsSceneActive("None"));  // the initialization scene
  // Running the phase only queues the switch. One frame has to pass before a transition handler
  // exists.
  step();
  TransitionPtr t = SceneLoaderBase::GetTransitionHandler();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->target_scene, "A");
  EXPECT_FLOAT_EQ(t->fade_in_duration, 0.1f);  // the settings' duration
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(Active(), "A");
  EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "InitScene");

  // Started in any other scene: nothing is requested.
  testing::ResetScenes();
  // ResetScenes does not touch the startup routines, so they are reset separately before the
  // routine is registered a second time.
  StartupRoutines::Reset();
  StartIn("B");
  SceneLoaderBase::RegisterStartupRoutine();
  StartupRoutines::Run(StartupPhase::AfterFirstScene);
  // The first half saw the switch after one frame. Three frames here leave room for a request that
  // comes late.
  step(3);
  EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
  EXPECT_FALSE(SceneLoaderBase::IsSceneActive("None"));
}

TEST_F(SceneLoaderTest, StartUpSwitchOffCancelsTheSwitch) {
  // A first scene is still named, so the missing switch can only come from
  // static_awake_initialization being false.
  UseSettings(R"({"static_awake_initialization": false, "first_scene_name": "A"})");
  QuarnSettings::Reset();
  StartIn("InitScene");
  engine::LogCapture log;
  SceneLoaderBase::RegisterStartupRoutine();
  StartupRoutines::Run(StartupPhase::AfterFirstScene);
  step(3);
  EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
  EXPECT_TRUE(log.contains(LogLevel::Exception, "by Quarn Settings."));
}

TEST_F(SceneLoaderTest, LoadableListKeepsDuplicatesAndForgetsDoneOnes) {
  auto a = std::make_shared<FixedLoadable>("a");
  auto b = std::make_shared<FixedLoadable>("b");
  auto done = std::make_shared<FixedLoadable>("done");
  done->done = true;
  SceneLoaderBase::AddLoadable(a);
  SceneLoaderBase::AddLoadable(a);
  SceneLoaderBase::AddLoadable(done);
  SceneLoaderBase::AddLoadable(nullptr);
  SceneLoaderBase::AddLoadable(b);
  // Five adds leave three entries: a twice, then b. The finished loadable and the null do not
  // count.
  EXPECT_EQ(SceneLoaderBase::loaddable_list().size(), 3u);
  // The lookup goes by type. With several matches it gives the first one added, and with no match
  // it gives null.
  EXPECT_EQ(SceneLoaderBase::FindLoadable<FixedLoadable>(), a);
  EXPECT_EQ(SceneLoaderBase::FindLoadable<LoadableObject>(), nullptr);

  // Removing by identifier disposes every equal entry; a throwing dispose is logged.
  a->throwOnDispose = true;
  engine::LogCapture log;
  SceneLoaderBase::RemoveLoadable("a");
  // Both entries point at the same object, so its counter reaches 2. That also shows that the
  // first throw did not keep the second entry from being disposed.
  EXPECT_EQ(a->disposed, 2);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "Loadable"));
  EXPECT_EQ(SceneLoaderBase::loaddable_list().size(), 1u);

  EXPECT_TRUE(SceneLoaderBase::IsResourcesAreWaiting());
  // Nothing removes b by name. Being done is enough for it to stop counting as waiting and to be
  // gone from the list.
  b->done = true;
  EXPECT_FALSE(SceneLoaderBase::IsResourcesAreWaiting());
  EXPECT_TRUE(SceneLoaderBase::loaddable_list().empty());
  // With nothing left to wait for there is no action to hand to a transition: the result is null
  // and the reason is logged.
  EXPECT_EQ(SceneLoaderBase::LoadResourcesAction(), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Info, "Not found waiting respurces for target scene"));
}

TEST_F(SceneLoaderTest, QueriesDuringATransition) {
  // StartIn loads through the scene manager and not through the loader, so no transition is
  // running and setting a target is refused with an error.
  StartIn("A");
  engine::LogCapture log;
  SceneLoaderBase::SetTargetScene("B");
  EXPECT_TRUE(log.contains(
      LogLevel::Error, "You can set the target scene only when switching the scene transition."));
  SceneLoaderBase::SwitchToScene("Level");
  // No frame has passed yet. The target changes as soon as the switch is requested, while the
  // current scene stays A until the load.
  EXPECT_EQ(SceneLoaderBase::GetTargetSceneName(), "Level");
  EXPECT_EQ(SceneLoaderBase::GetCurrentSceneName(), "A");
  EXPECT_TRUE(SceneLoaderBase::IsSceneActive("a"));  // letter case ignored
  EXPECT_FALSE(SceneLoaderBase::IsSceneActive("None"));
  // The call refused above is accepted now that a transition is running. It replaces Level before
  // the load, so B becomes active.
  SceneLoaderBase::SetTargetScene("B");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(Active(), "B");
}

TEST_F(SceneLoaderTest, ThrowingProgressListenerIsLoggedAndOthersHear) {
  engine::LogCapture log;
  float heard = -1;
  // The throwing listener is added first, so the second one hears the value only if the report
  // goes on after the exception.
  SceneLoaderBase::AddLoadProgressListener([](float) { throw std::runtime_error("view broke"); });
  SceneLoaderBase::AddLoadProgressListener([&](float p) { heard = p; });
  SceneLoaderBase::ChangeLoadProgress(0.25f);
  EXPECT_EQ(heard, 0.25f);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "OnLoadProgressChange"));
}

// A listener that takes another away during a report: that one hears nothing more.
TEST_F(SceneLoaderTest, ProgressListenerRemovedDuringAReportIsNotCalled) {
  std::vector<float> heard;
  // A wrapped lambda cannot be compared with another, so the key made of the owner and 7 is what
  // lets the removal find this listener. The fixture's own listener uses 1.
  const auto second =
      SceneLoaderBase::ProgressListener::keyed(this, 7, [&](float p) { heard.push_back(p); });
  // Added before the second listener, so it runs first and the removal happens while the same
  // report is still on its way.
  SceneLoaderBase::AddLoadProgressListener(
      [&](float) { SceneLoaderBase::RemoveLoadProgressListener(second); });
  SceneLoaderBase::AddLoadProgressListener(second);
  SceneLoaderBase::ChangeLoadProgress(0.25f);
  // The remover runs again here and asks for a listener that is already gone, which must do no
  // harm.
  SceneLoaderBase::ChangeLoadProgress(0.5f);
  EXPECT_TRUE(heard.empty());
}

TEST_F(SceneLoaderTest, LoadingViewsFollowTheProgressWhileEnabled) {
  EXPECT_EQ(LoadingPercent::Format(0.456f), "45.6%");
  EXPECT_EQ(LoadingPercent::Format(1.0f), "100.0%");
  // The {0} marks the place of the number and the last argument replaces the decimal point: 0.5
  // becomes 50.0, then 50,0, and the pattern puts the percent sign in front.
  EXPECT_EQ(LoadingPercent::Format(0.5f, "%{0}", ","), "%50,0");
  EXPECT_EQ(LoadingPercent::Format(0.5f, " %"), "50.0 %") << "no place: the number comes first";
  ServiceFade::FadeScreen(1, 0, {});  // the cover, active
  ServiceFade::ShowLoadingUI();
  ServiceFade* fade = ServiceFade::Instance();
  ASSERT_NE(fade, nullptr);
  ASSERT_EQ(fade->children.size(), 2u);
  // The indexes follow the order of the children in the fixture's cover template: Percent first,
  // then Bar, which carries both the rectangle and the ring image.
  auto* text = fade->children[0]->getComponent<engine::ui::Text>();
  auto* bar = fade->children[1]->getComponent<engine::ui::RectTransform>();
  auto* ring = fade->children[1]->getComponent<engine::ui::Image>();

  SceneLoaderBase::ChangeLoadProgress(0.456f);
  EXPECT_EQ(text->text, "45.6%");
  // The bar grows by moving its right anchor to the progress value. Its top anchor stays at 1.
  EXPECT_FLOAT_EQ(bar->anchorMax.x, 0.456f);
  EXPECT_FLOAT_EQ(bar->anchorMax.y, 1.0f);
  EXPECT_FLOAT_EQ(ring->fillAmount, 0.456f);

  // The player's language gives the pattern and the decimal mark.
  SceneHooks::SetText([](std::string_view key, std::string_view fallback) {
    if (key == "loading.percent") return std::string("{0} %");
    if (key == "loading.decimal_mark") return std::string(",");
    return std::string(fallback);
  });
  // The new pattern and mark are picked up by the next report, without building the view again:
  // 0.906 gives 90.6, written as 90,6.
  SceneLoaderBase::ChangeLoadProgress(0.906f);
  EXPECT_EQ(text->text, "90,6 %");

  ServiceFade::HideLoadingUI();
  // Hiding the loading UI switches the views off, so this report does not reach the text, which
  // would otherwise change to 10,0 %.
  SceneLoaderBase::ChangeLoadProgress(0.1f);
  EXPECT_EQ(text->text, "90,6 %");
}

}  // namespace
}  // namespace Quarn
