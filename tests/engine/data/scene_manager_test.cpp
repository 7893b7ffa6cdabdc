// The scene manager stepped frame by frame: progress, the activation hold, single and
// additive loads, unloads, failures that leave the game running.

#include "engine/data/scene_manager.h"

#include <gtest/gtest.h>

#include "data_fixture.h"

namespace datatest {
namespace {

using engine::LoadMode;
using engine::Scene;
using engine::SceneOperation;

// Builds a scene of root objects named Rock0, Rock1 and so on, each with a Probe, so
// Probe::created tells how many have woken. The comma goes before each object but the first, and a
// count of 0 gives an empty list.
std::string sceneWithRoots(int count) {
  std::string objects;
  for (int i = 0; i < count; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "Rock)" + std::to_string(i) +
               R"(", "components": [{"type": "Probe"}]})";
  return R"({"format": "scene", "objects": [)" + objects + "]}";
}

// Records the manager's events as text in the order they fire, so a test can check their sequence
// with one comparison.
class SceneManagerTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // The position in this list is the build index: InitScene is 0, Shop 1 and Big 2. Broken and
    // Missing are listed so that they get past the build check and fail later, while loading.
    write("build.json", R"({"scenes": ["InitScene", "Shop", "Big", "Broken", "Missing"]})");
    write("scenes/InitScene.json", R"({"format": "scene", "objects": [{"name": "Boot"}]})");
    write("scenes/Shop.json", R"({"format": "scene", "objects": [{"name": "Counter", "id": "c",
      "components": [{"type": "Probe", "fields": {"target": "#c"}}]}]})");
    write("scenes/Big.json", sceneWithRoots(100));
    write("scenes/Broken.json", R"({"format": "scene", "objects": [{"name": "Desk",
      "components": [{"type": "Probe", "fields": {"speed": "fast"}}]}]})");
    manager_ = &engine::SceneManager::of(engine());
    EXPECT_EQ(manager_, &engine::SceneManager::of(engine())) << "one per engine";
    manager_->onActiveSceneChanged() += [this](Scene* from, Scene* to) {
      events_.push_back("active " + from->name() + " -> " + to->name());
    };
    manager_->onSceneLoaded += [this](Scene* s, LoadMode mode) {
      events_.push_back("loaded " + s->name() +
                        (mode == LoadMode::Single ? " single" : " additive"));
    };
    manager_->onSceneUnloaded += [this](Scene* s) { events_.push_back("unloaded " + s->name()); };
    // Gives every test InitScene as its active scene; the events of this load are then dropped so
    // that tests see only their own.
    ASSERT_TRUE(manager_->loadScene("InitScene"));
    events_.clear();
  }
  engine::SceneManager& scenes() { return *manager_; }

  engine::SceneManager* manager_ = nullptr;
  std::vector<std::string> events_;
};

TEST_F(SceneManagerTest, AsyncLoadProgressesFrameByFrameAndHoldsAtNinetyPercent) {
  scenes().setObjectsPerFrame(40);
  auto op = scenes().loadSceneAsync("Big");
  ASSERT_TRUE(op);
  // Must be set before the build is finished, or the scene would activate without stopping at 0.9.
  op->allowSceneActivation = false;
  int completions = 0;
  op->completed += [&](SceneOperation&) { ++completions; };

  std::vector<float> progress;
  for (int frame = 0; frame < 7; ++frame) {
    step();
    progress.push_back(op->progress());
  }
  // Read, three building frames (40 + 40 + 20 objects), then held.
  const std::vector<float> expected = {0.1f, 0.42f, 0.74f, 0.9f, 0.9f, 0.9f, 0.9f};
  // Reading accounts for the first 0.1 and building for the next 0.8, in proportion to the objects
  // built: 0.1 + 0.8 * 40 / 100 = 0.42, then 0.74 after 80 objects and 0.9 after all 100.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(progress[i], expected[i], 1e-5) << "frame " << i;
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(scenes().activeScene().name(), "InitScene");
  EXPECT_EQ(Probe::created, 0) << "held objects are built but asleep";
  EXPECT_TRUE(events_.empty());

  op->allowSceneActivation = true;
  step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1);
  EXPECT_EQ(completions, 1);
  // The limit of 40 applies to building only; all 100 objects wake in the one activating step.
  EXPECT_EQ(Probe::created, 100);
  EXPECT_EQ(&scenes().activeScene(), op->scene());
  EXPECT_EQ(op->scene()->buildIndex(), 2);
  // The new scene becomes active before the old one is unloaded, and the loaded event comes last.
  EXPECT_EQ(events_, (std::vector<std::string>{"active InitScene -> Big", "unloaded InitScene",
                                               "loaded Big single"}));
  EXPECT_FALSE(scenes().findScene("InitScene"));
  // Further frames must not report the finished operation a second time.
  step(3);
  EXPECT_EQ(completions, 1);
}

TEST_F(SceneManagerTest, ASingleLoadAnnouncesTheActiveSceneOnceItsObjectsAreAwake) {
  struct Case {
    const char* scene;
    bool async;
  };
  for (const Case& c : {Case{"Big", true}, Case{"Shop", false}, Case{"Big", false}}) {
    SCOPED_TRACE(std::string(c.scene) + (c.async ? " async" : ""));
    std::vector<std::string> seen;
    // Probe::created keeps counting from one case to the next, so each case measures from its own
    // start.
    const int createdBefore = Probe::created;
    // Kept in a variable and keyed so that the -= below can remove this same listener. It captures
    // locals of this loop pass and must be gone before they are.
    auto listener = engine::Action<void(Scene*, Scene*)>::keyed(this, 7, [&](Scene*, Scene* to) {
      size_t awake = 0;
      for (auto* root : to->rootObjects()) awake += root->activeInHierarchy();
      seen.push_back(to->name() + ": " + std::to_string(awake) + " of " +
                     std::to_string(to->rootCount()) + " awake, " +
                     std::to_string(Probe::created - createdBefore) + " created");
    });
    manager_->onActiveSceneChanged() += listener;
    if (c.async) {
      auto op = scenes().loadSceneAsync(c.scene);
      ASSERT_TRUE(op);
      // The frame cap turns a load that never finishes into a failed check instead of an endless
      // loop.
      for (int frame = 0; frame < 20 && !op->isDone(); ++frame) step();
    } else {
      ASSERT_TRUE(scenes().loadScene(c.scene));
    }
    manager_->onActiveSceneChanged() -= listener;
    const bool big = std::string(c.scene) == "Big";
    EXPECT_EQ(seen, (std::vector<std::string>{
                        std::string(c.scene) +
                        (big ? ": 100 of 100 awake, 100 created" : ": 1 of 1 awake, 1 created")}));
  }
}

TEST_F(SceneManagerTest, AdditiveLoadsKeepTheActiveSceneAndActivateInRequestOrder) {
  auto first = scenes().loadSceneAsync("Big", LoadMode::Additive);
  auto second = scenes().loadSceneAsync(1, LoadMode::Additive);  // Shop, by build index
  ASSERT_TRUE(first && second);
  first->allowSceneActivation = false;
  // Enough frames for both loads to be built; the second is allowed to activate but still stops at
  // 0.9 behind the first.
  step(4);
  EXPECT_FLOAT_EQ(second->progress(), 0.9f);
  EXPECT_FALSE(second->isDone()) << "waits for the load requested before it";
  first->allowSceneActivation = true;
  // One step releases both, in the order they were requested.
  step();
  EXPECT_TRUE(first->isDone() && second->isDone());
  EXPECT_EQ(events_, (std::vector<std::string>{"loaded Big additive", "loaded Shop additive"}));
  EXPECT_EQ(scenes().activeScene().name(), "InitScene");
  // InitScene, Big and Shop.
  EXPECT_EQ(engine().scenes().size(), 3u);
  auto* counter = second->scene()->rootObjects()[0];
  // Counter's Probe targets its own object through "#c", so this shows that references are bound
  // before onCreate runs.
  EXPECT_TRUE(counter->getComponent<Probe>()->targetSetOnCreate);
}

TEST_F(SceneManagerTest, UnloadReportsProgressAndTheLastSceneStays) {
  ASSERT_TRUE(scenes().loadScene("Big", LoadMode::Additive));
  scenes().setObjectsPerFrame(40);
  auto op = scenes().unloadSceneAsync("Big");
  ASSERT_TRUE(op);
  step();
  // Removing objects accounts for the first 0.9: 0.9 * 40 / 100 = 0.36, then 0.72 after 80. The
  // third step removes the last 20 and finishes the unload.
  EXPECT_NEAR(op->progress(), 0.36f, 1e-5);
  step();
  EXPECT_NEAR(op->progress(), 0.72f, 1e-5);
  step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1);
  EXPECT_FALSE(scenes().findScene("Big"));
  EXPECT_EQ(events_.back(), "unloaded Big");

  engine::LogCapture log;
  // A refused unload gives back no operation at all, so callers must check the result before using
  // it.
  EXPECT_FALSE(scenes().unloadSceneAsync(scenes().activeScene())) << "the last loaded scene";
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "last loaded scene"));
}

TEST_F(SceneManagerTest, UnloadingTheActiveScenePassesItToALoadedSceneNotAHeldOne) {
  auto held = scenes().loadSceneAsync("Big", LoadMode::Additive);
  held->allowSceneActivation = false;
  step(4);
  ASSERT_FLOAT_EQ(held->progress(), 0.9f);
  // An immediate load goes through even while an earlier asynchronous one is held.
  Scene* shop = scenes().loadScene("Shop", LoadMode::Additive);  // listed after the held one
  auto op = scenes().unloadSceneAsync("InitScene");
  ASSERT_TRUE(op);
  step();
  EXPECT_TRUE(op->isDone());
  // Choosing simply the next scene in the list would land on Big, whose objects are still asleep.
  EXPECT_EQ(&scenes().activeScene(), shop);
}

TEST_F(SceneManagerTest, FailedLoadsAreReportedAndTheGameGoesOn) {
  engine::LogCapture log;
  // Both names are in the build list, so each call returns an operation and the failure shows up
  // on it some frames later.
  auto broken = scenes().loadSceneAsync("Broken");
  auto missing = scenes().loadSceneAsync("Missing");
  ASSERT_TRUE(broken && missing);
  std::string reported;
  // completed fires for failures too, so a handler has to look at the operation before using its
  // scene.
  broken->completed += [&](SceneOperation& op) { reported = op.error(); };
  step(3);
  const std::string expected =
      R"(scenes/Broken.json: Desk: Probe.speed: expected a number, found "fast")";
  EXPECT_TRUE(broken->isDone() && broken->failed());
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(missing->error(), "scenes/Missing.json: file not found");
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, expected));
  EXPECT_FALSE(broken->scene());
  EXPECT_FALSE(scenes().findScene("Broken")) << "the half-built scene is gone";
  EXPECT_EQ(scenes().activeScene().name(), "InitScene");

  // Names and indices outside the build list are refused at once with an empty result, not with a
  // failed operation.
  EXPECT_FALSE(scenes().loadSceneAsync("NotInBuild"));
  EXPECT_FALSE(scenes().loadScene(99));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                           "'NotInBuild' cannot be loaded: it is not in the build list"));
  step(2);  // still running
  EXPECT_TRUE(scenes().loadScene("Shop"));
}

TEST_F(SceneManagerTest, BuildListAndRunTimeScenes) {
  EXPECT_EQ(scenes().buildScenes().front(), "InitScene");
  EXPECT_TRUE(scenes().isInBuild("Shop"));
  // Scene names are case-sensitive.
  EXPECT_FALSE(scenes().isInBuild("shop"));
  EXPECT_EQ(scenes().buildIndexOf("Big"), 2);
  EXPECT_EQ(scenes().buildIndexOf("None"), -1);

  Scene& extra = scenes().createScene("Extra");
  EXPECT_TRUE(extra.isLoaded());
  EXPECT_EQ(extra.rootCount(), 0u);
  // Names must be unique and not empty; breaking this throws, unlike a failed load, which is only
  // reported.
  EXPECT_THROW(scenes().createScene("Extra"), std::invalid_argument);
  EXPECT_THROW(scenes().createScene(""), std::invalid_argument);
  EXPECT_TRUE(scenes().setActiveScene(extra));
  EXPECT_EQ(events_.back(), "active InitScene -> Extra");
  engine::LogCapture quiet;
  // The persistent scene can't be made active; the call returns false and does not throw.
  EXPECT_FALSE(scenes().setActiveScene(engine().persistentScene()));
}

}  // namespace
}  // namespace datatest
