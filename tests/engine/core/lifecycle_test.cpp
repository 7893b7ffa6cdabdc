// The order of component callbacks, one table of cases.

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace engine {
namespace {

std::vector<std::string> g_log;

class Probe : public Component {
 public:
  explicit Probe(std::string id = "p", bool enabled = true) : id_(std::move(id)) {
    if (!enabled) setEnabled(false);
  }
  void onCreate() override { rec("create"); }
  void onEnable() override { rec("enable"); }
  void start() override { rec("start"); }
  void update() override { rec("update"); }
  void lateUpdate() override { rec("late"); }
  void onDisable() override { rec("disable"); }
  void onDestroy() override { rec("destroy"); }
  void onApplicationPause(bool p) override { rec(p ? "pause" : "resume"); }
  void onApplicationFocus(bool f) override { rec(f ? "focus" : "blur"); }
  void onApplicationQuit() override { rec("quit"); }

 private:
  void rec(const char* what) { g_log.push_back(id_ + ":" + what); }
  std::string id_;
};

struct LifecycleCase {
  const char* name;
  std::function<void(Engine&, testing::EngineTest&)> script;
  std::vector<std::string> expected;
};

class LifecycleTest : public testing::EngineTest {
 public:
  using EngineTest::create;
  using EngineTest::step;
};

TEST_F(LifecycleTest, CallbackOrderTable) {
  using V = std::vector<std::string>;
  auto mark = [](const char* m) { g_log.push_back(std::string("--") + m); };
  const std::vector<LifecycleCase> cases = {
      {"added to an active object",
       [&](Engine&, auto&) {
         create("o")->addComponent<Probe>();
         mark("frame");
       },
       V{"p:create", "p:enable", "--frame", "p:start", "p:update", "p:late"}},
      {"added to an inactive object, then activated",
       [&](Engine&, auto&) {
         auto* o = create("o");
         o->setActive(false);
         o->addComponent<Probe>();
         mark("activate");
         o->setActive(true);
       },
       V{"--activate", "p:create", "p:enable", "p:start", "p:update", "p:late"}},
      {"added disabled: created but neither enabled nor started",
       [&](Engine& e, auto&) {
         auto* p = create("o")->addComponent<Probe>("p", false);
         e.step(0.01f);
         mark("enable");
         p->setEnabled(true);
       },
       V{"p:create", "--enable", "p:enable", "p:start", "p:update", "p:late"}},
      {"disable and enable are synchronous",
       [&](Engine& e, auto&) {
         auto* p = create("o")->addComponent<Probe>();
         e.step(0.01f);
         g_log.clear();
         p->setEnabled(false);
         p->setEnabled(true);
         mark("frame");
       },
       V{"p:disable", "p:enable", "--frame", "p:update", "p:late"}},
      {"deactivating the parent disables the children, parent first",
       [&](Engine& e, auto&) {
         auto* parent = create("parent");
         parent->addComponent<Probe>("a");
         create("child", parent)->addComponent<Probe>("b");
         e.step(0.01f);
         g_log.clear();
         parent->setActive(false);
         mark("frame");
       },
       V{"a:disable", "b:disable", "--frame"}},
      {"deferred destroy runs at the end of the frame",
       [&](Engine& e, auto&) {
         auto* o = create("o");
         o->addComponent<Probe>();
         e.step(0.01f);
         g_log.clear();
         e.destroy(o);
         mark("frame");
       },
       V{"--frame", "p:update", "p:late", "p:disable", "p:destroy"}},
      {"destroying a never activated object calls nothing",
       [&](Engine& e, auto&) {
         auto* o = create("o");
         o->setActive(false);
         o->addComponent<Probe>();
         e.destroyImmediate(o);
         mark("frame");
       },
       V{"--frame"}},
      {"destroying one component leaves its siblings",
       [&](Engine& e, auto&) {
         auto* o = create("o");
         auto* a = o->addComponent<Probe>("a");
         o->addComponent<Probe>("b");
         e.step(0.01f);
         g_log.clear();
         e.destroyImmediate(a);
         mark("frame");
       },
       V{"a:disable", "a:destroy", "--frame", "b:update", "b:late"}},
      {"application broadcasts reach active components only",
       [&](Engine& e, auto&) {
         create("o")->addComponent<Probe>("a");
         auto* off = create("off");
         off->addComponent<Probe>("b");
         off->setActive(false);
         e.step(0.01f);
         g_log.clear();
         e.broadcastPause(true);
         e.broadcastFocus(false);
         e.quit();
         mark("frame");
       },
       V{"a:pause", "a:blur", "a:quit", "--frame"}},  // the runner stops once quit is asked
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    g_log.clear();
    c.script(engine(), *this);
    step(1);
    EXPECT_EQ(g_log, c.expected);
  }
  g_log.clear();
}

class Counter : public Component {
 public:
  int fixed = 0, updates = 0;
  void fixedUpdate() override { ++fixed; }
  void update() override { ++updates; }
};

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
  auto* c = create("o")->addComponent<Counter>();
  step(60);  // one second at 60 Hz
  EXPECT_EQ(c->updates, 60);
  EXPECT_NEAR(c->fixed, 50, 1);
  engine().time().timeScale = 0;
  step(30);
  EXPECT_NEAR(c->fixed, 50, 1);
  EXPECT_FLOAT_EQ(engine().time().deltaTime, 0);
  EXPECT_GT(engine().time().unscaledDeltaTime, 0);
}

class SpawnsInUpdate : public Component {
 public:
  int spawned = 0;
  void update() override {
    if (spawned++ < 3) object().scene()->createObject("spawned")->addComponent<Counter>();
  }
};

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame) {
  create("spawner")->addComponent<SpawnsInUpdate>();
  step(1);
  auto counters = engine().findAll<Counter>();
  ASSERT_EQ(counters.size(), 1u);
  EXPECT_EQ(counters[0]->updates, 0);
  step(1);
  EXPECT_EQ(counters[0]->updates, 1);
}

class Thrower : public Component {
 public:
  void update() override { throw std::runtime_error("boom"); }
  const char* typeName() const override { return "Thrower"; }
};

TEST_F(LifecycleTest, AnExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  create("bad")->addComponent<Thrower>();
  auto* c = create("good")->addComponent<Counter>();
  step(2);
  EXPECT_EQ(c->updates, 2);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "update of Thrower on 'bad' threw: boom"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class DestroysOther : public Component {
 public:
  Ref<SceneObject> victim;
  bool started = false;
  void start() override {
    started = true;
    if (victim) Engine::get().destroyImmediate(victim.get());
  }
};

class StartCounter : public Component {
 public:
  int starts = 0;
  void start() override { ++starts; }
};

TEST_F(LifecycleTest, DestroyingAQueuedComponentDuringAnotherStartIsSafe) {
  auto* killer = create("killer")->addComponent<DestroysOther>();
  auto* victimObject = create("victim");
  victimObject->addComponent<StartCounter>();
  killer->victim = victimObject;
  auto* survivor = create("survivor")->addComponent<StartCounter>();
  step(1);
  EXPECT_TRUE(killer->started);
  EXPECT_FALSE(killer->victim);
  EXPECT_EQ(survivor->starts, 1);
}

}  // namespace
}  // namespace engine
