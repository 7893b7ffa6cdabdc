/*
 * Supplies the component, record and data asset types that the data tests load from JSON, and a
 * fixture that runs each test against its own temporary folder. registerTypes ties the C++ members
 * to their JSON keys, and SetUp calls it before a test reads its files. The resource root and the
 * asset caches are shared by the whole process, so SetUp and TearDown switch them together through
 * use. A test then puts files in place with write and loads them through the engine.
 */
#pragma once
// Test types with field tables, and a fixture with a throw-away assets folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/data_asset.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine_fixture.h"

namespace datatest {

enum class Mood { Calm, Wild };

struct Stats {
  int hp = 10;
  float speed = 1;
  std::vector<std::string> tags;
};

struct PetData : engine::DataAsset {
  float speed = 1;
  std::string title;
  engine::Color tint;
  // Lets one data asset refer to another of its own type; the target is const because loaded
  // assets are shared between their users.
  std::shared_ptr<const PetData> next;
};

// Every field kind.
struct Mover : engine::Component {
  int count = 0;
  float speed = 0;
  bool loud = false;
  std::string label;
  Mood mood = Mood::Calm;
  engine::Vec2 v2{0, 0};
  engine::Vec3 v3{0, 0, 0};
  engine::Vec4 v4{0, 0, 0, 0};
  engine::Color color;
  engine::Quat turn{1, 0, 0, 0};
  engine::AnimationCurve curve;
  std::vector<engine::Vec3> stops;
  std::vector<Mood> moods;
  std::vector<bool> flags;
  Stats stats;
  std::vector<Stats> history;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Mover> buddy;
  std::vector<engine::Ref<engine::SceneObject>> friends;
  std::shared_ptr<const engine::Template> spawn;
  std::shared_ptr<const PetData> data;
};

// A small type whose messages stay short; remembers what it saw when it woke.
struct Probe : engine::Component {
  float speed = 0;
  Mood mood = Mood::Calm;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Probe> buddy;
  std::vector<engine::Vec3> stops;
  std::shared_ptr<const PetData> data;

  // Counts over all Probes in the process, so SetUp sets it back to 0 for each test.
  static inline int created = 0;
  // Tells a test whether references were already bound when onCreate ran.
  bool targetSetOnCreate = false;
  void onCreate() override {
    ++created;
    targetSetOnCreate = target.alive();
  }
};

// Instantiates `source` under itself when created, as a level's placeholders for shared
// pieces do; `prize` must be a template whose root carries a Probe.
struct Spawner : engine::Component {
  std::shared_ptr<const engine::Template> source;
  std::shared_ptr<const engine::Template> prize;
  engine::SceneObject* made = nullptr;
  void onCreate() override {
    if (source) made = source->instantiate(&object());
  }
};

// Runs before every test, so the same types are registered again and again within one process.
inline void registerTypes() {
  using namespace engine;
  registerEnum<Mood>({{"Calm", Mood::Calm}, {"Wild", Mood::Wild}});
  registerRecord<Stats>("Stats", [](auto& t) {
    t.field("hp", &Stats::hp).field("speed", &Stats::speed).field("tags", &Stats::tags);
  });
  registerDataAsset<PetData>("PetData", [](auto& t) {
    t.field("speed", &PetData::speed).field("title", &PetData::title).field("tint", &PetData::tint);
    t.field("next", &PetData::next);
  });
  registerComponent<Mover>("Mover", [](auto& t) {
    t.field("count", &Mover::count).field("speed", &Mover::speed).field("loud", &Mover::loud);
    t.field("label", &Mover::label).field("mood", &Mover::mood).field("v2", &Mover::v2);
    t.field("v3", &Mover::v3).field("v4", &Mover::v4).field("color", &Mover::color);
    t.field("turn", &Mover::turn).field("curve", &Mover::curve).field("stops", &Mover::stops);
    t.field("moods", &Mover::moods).field("flags", &Mover::flags).field("stats", &Mover::stats);
    t.field("history", &Mover::history).field("target", &Mover::target);
    t.field("buddy", &Mover::buddy).field("friends", &Mover::friends);
    t.field("spawn", &Mover::spawn).field("data", &Mover::data);
  });
  registerComponent<Probe>("Probe", [](auto& t) {
    t.field("speed", &Probe::speed).field("mood", &Probe::mood).field("target", &Probe::target);
    t.field("buddy", &Probe::buddy).field("stops", &Probe::stops).field("data", &Probe::data);
  });
  registerComponent<Spawner>("Spawner", [](auto& t) {
    // The flag matches Spawner::onCreate, which instantiates this template as soon as the
    // component wakes.
    t.field("source", &Spawner::source).required().instantiatedOnCreate();
    t.field("prize", &Spawner::prize).rootComponent("Probe");
  });
}

// A fresh engine and an empty assets folder that Resources points at.
class DataTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerTypes();
    Probe::created = 0;
    saved_ = engine::Resources::root();
    // The suite and test names keep folders apart, for example
    // petshop-data-SceneFileTest-ReadsEveryFieldKind.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("petshop-data-") + info->test_suite_name() + "-" + info->name());
    // An aborted run can leave its folder behind, and stale files would change what names resolve
    // to.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    use(dir_);
  }
  void TearDown() override {
    // The old root goes back first, so Resources no longer points at the folder when it is
    // deleted.
    use(saved_);
    std::filesystem::remove_all(dir_);
    EngineTest::TearDown();
  }
  // Tests reuse relative paths such as data/Cat with different contents, so a change of root must
  // also drop what was cached under the old one.
  static void use(const std::filesystem::path& root) {
    engine::Resources::setRoot(root);
    engine::DataAssets::clearCache();
    engine::Template::clearCache();
  }
  // Replaces an existing file. The stream is a temporary that closes at the end of its statement,
  // so the text is on disk before the next load.
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_, saved_;
};

}  // namespace datatest
