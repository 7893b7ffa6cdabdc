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

// A pet's trigger sphere (its object hears nothing itself) walks into the zone, its body is
// rebuilt or put back into the world while inside, and it walks out: one enter, one exit.
TEST_F(TriggerTest, APetEntersAndExitsOnceAcrossABodyRebuild) {
  struct Case {
    const char* name;
    std::function<void(TriggerTest&, SceneObject&, SphereCollider&)> change;
    const char* zoneHears;
  };
  const std::vector<Case> cases = {
      {"nothing", [](TriggerTest&, SceneObject&, SphereCollider&) {}, "E S+ X"},
      {"radius grows", [](TriggerTest&, SceneObject&, SphereCollider& s) { s.radius = 0.4f; },
       "E S+ X"},
      {"scaled",
       [](TriggerTest&, SceneObject& o, SphereCollider&) {
         o.transform().setLocalScale(Vec3(1.5f));
       },
       "E S+ X"},
      {"moved to another layer",
       [](TriggerTest&, SceneObject& o, SphereCollider&) { o.setLayer(Layers::define("Pets")); },
       "E S+ X"},
      {"solid for a while",
       [](TriggerTest& t, SceneObject&, SphereCollider& s) {
         s.isTrigger = false, t.step(3), s.isTrigger = true;
       },
       "E S+ X"},
      {"rebuilt and moved in one step",
       [](TriggerTest&, SceneObject& o, SphereCollider& s) {
         s.radius = 0.3f, o.setLayer(Layers::define("Pets")), o.transform().translate({0.2f, 0, 0});
       },
       "E S+ X"},
      {"its layer stops colliding with the zone's, then again",
       [](TriggerTest& t, SceneObject& o, SphereCollider&) {
         auto& w = PhysicsWorld::get();
         w.setLayerCollision(o.layer(), t.zone->layer(), false), t.step(3);
         w.setLayerCollision(o.layer(), t.zone->layer(), true);
       },
       "E S+ X E S+ X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SceneObject* pet = create("Pet");
    pet->transform().setPosition({-5, 0, 0});
    auto* sphere = pet->addComponent<SphereCollider>();
    sphere->radius = 0.25f;
    sphere->isTrigger = true;
    step(3);
    pet->transform().setPosition({0, 0, 0});
    step(10);
    c.change(*this, *pet, *sphere);
    step(10);
    pet->transform().setPosition({5, 0, 0});
    step(10);
    EXPECT_EQ(fold(zoneLog), c.zoneHears);
  }
}

// Pairs are made only where someone hears them: two pets' spheres overlapping, or a pet in
// a zone of a layer that does not collide with the pets', cost nothing and report nothing.
TEST_F(TriggerTest, NoContactsWhereNobodyHears) {
  auto pet = [&](const char* name, float x) {
    SceneObject* o = create(name);
    o->setLayer(Layers::define("Pets"));
    o->transform().setPosition({x, 10, 0});
    auto* s = o->addComponent<SphereCollider>();
    s->isTrigger = true;
    return o;
  };
  pet("A", 0);
  pet("B", 0.5f);
  zone->setLayer(Layers::define("Zones"));
  PhysicsWorld::get().setLayerCollision(Layers::index("Pets"), Layers::index("Zones"), false);
  pet("InZone", 0.8f)->transform().setPosition({0.8f, 0, 0});
  step(10);
  EXPECT_EQ(PhysicsWorld::get().contactCount(), 0u);
  EXPECT_EQ(zoneLog, "");
  // The walker still hears the zone (its layer collides with everything).
  at(0);
  step(5);
  EXPECT_EQ(fold(zoneLog), "E S+");
  EXPECT_EQ(PhysicsWorld::get().contactCount(), 1u);
}

}  // namespace
}  // namespace engine
