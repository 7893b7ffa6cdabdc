// Trigger contacts: what each side hears, step by step, for the ways a contact can end.

#include <functional>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine_fixture.h"

namespace engine {
namespace {

// Writes "E", "S" or "X" per callback; runs of stays are folded to "S+" when read.
struct Recorder : Component {
  std::string* log = nullptr;
  void onTriggerEnter(Collider& other) override { add("E", other); }
  void onTriggerStay(Collider& other) override { add("S", other); }
  void onTriggerExit(Collider& other) override { add("X", other); }
  void add(const char* what, Collider& other) {
    // Touch the other side: it must still be alive when a callback names it.
    if (other.object().name().empty()) return;
    *log += what;
  }
};

std::string fold(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size();) {
    if (raw[i] == 'S') {
      while (i < raw.size() && raw[i] == 'S') ++i;
      out += "S+ ";
    } else {
      out += raw[i++];
      out += ' ';
    }
  }
  if (!out.empty()) out.pop_back();
  return out;
}

class TriggerTest : public testing::EngineTest {
 public:
  // The table's scripts drive the fixture from outside.
  using EngineTest::engine;
  using EngineTest::step;

  void SetUp() override {
    EngineTest::SetUp();
    zoneLog.clear();
    walkerLog.clear();
    zone = create("Zone");
    auto* box = zone->addComponent<BoxCollider>();
    box->size = Vec3(2);
    box->isTrigger = true;
    zone->addComponent<Recorder>()->log = &zoneLog;

    walker = create("Walker");
    walker->transform().setPosition(Vec3(-5, 0, 0));
    walkerCollider = walker->addComponent<SphereCollider>();
    walkerCollider->radius = 0.25f;
    walker->addComponent<Recorder>()->log = &walkerLog;
  }
  void at(float x) { walker->transform().setPosition(Vec3(x, 0, 0)); }

  SceneObject* zone = nullptr;
  SceneObject* walker = nullptr;
  SphereCollider* walkerCollider = nullptr;
  std::string zoneLog, walkerLog;
};

TEST_F(TriggerTest, EnterStayExitOrder) {
  struct Case {
    const char* name;
    std::function<void(TriggerTest&)> script;
    const char* zoneHears;
    const char* walkerHears;
  };
  const std::vector<Case> cases = {
      {"walk in", [](TriggerTest& t) { t.step(5), t.at(0), t.step(4); }, "E S+", "E S+"},
      {"stand", [](TriggerTest& t) { t.at(0), t.step(60); }, "E S+", "E S+"},
      {"walk out", [](TriggerTest& t) { t.at(0), t.step(10), t.at(5), t.step(10); }, "E S+ X",
       "E S+ X"},
      {"in, out, in again",
       [](TriggerTest& t) { t.at(0), t.step(5), t.at(5), t.step(5), t.at(0.9f), t.step(5); },
       "E S+ X E S+", "E S+ X E S+"},
      {"destroy inside",
       [](TriggerTest& t) { t.at(0), t.step(10), t.engine().destroy(t.walker), t.step(10); },
       "E S+ X", "E S+"},
      {"destroy the trigger",
       [](TriggerTest& t) { t.at(0), t.step(10), t.engine().destroyImmediate(t.zone), t.step(10); },
       "E S+", "E S+ X"},
      {"disable the collider inside",
       [](TriggerTest& t) { t.at(0), t.step(10), t.walkerCollider->setEnabled(false), t.step(10); },
       "E S+ X", "E S+ X"},
      {"disable, enable again",
       [](TriggerTest& t) {
         t.at(0), t.step(10), t.walkerCollider->setEnabled(false), t.step(5),
             t.walkerCollider->setEnabled(true), t.step(5);
       },
       "E S+ X E S+", "E S+ X E S+"},
      {"moved out while disabled",
       [](TriggerTest& t) {
         t.at(0), t.step(10), t.walkerCollider->setEnabled(false), t.at(5),
             t.walkerCollider->setEnabled(true), t.step(10);
       },
       "E S+ X", "E S+ X"},
      {"deactivate the object inside",
       [](TriggerTest& t) { t.at(0), t.step(10), t.walker->setActive(false), t.step(10); },
       "E S+ X", "E S+"},
      {"never touching", [](TriggerTest& t) { t.at(1.3f), t.step(30); }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.script(*this);
    EXPECT_EQ(fold(zoneLog), c.zoneHears);
    EXPECT_EQ(fold(walkerLog), c.walkerHears);
  }
}

TEST_F(TriggerTest, StayComesOncePerFixedStep) {
  at(0);
  step(1);  // 1/60 s: not a whole fixed step yet
  EXPECT_EQ(zoneLog, "");
  stepSeconds(1.0);
  // 50 fixed steps a second: one enter, then a stay on each later step.
  EXPECT_EQ(zoneLog.front(), 'E');
  EXPECT_NEAR(double(zoneLog.size()), 50.0, 1.0);
}

TEST_F(TriggerTest, TwoSolidsNeverReportContacts) {
  zone->getComponent<BoxCollider>()->isTrigger = false;
  at(0);
  step(30);
  EXPECT_EQ(zoneLog, "");
  EXPECT_EQ(PhysicsWorld::get().contactCount(), 0u);
}

}  // namespace
}  // namespace engine
