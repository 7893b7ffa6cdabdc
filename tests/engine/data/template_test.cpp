// Templates and copies: references inside a template or an instantiated tree point into the
// copy; references to the outside stay; data assets are loaded once and shared.

#include "engine/data/template.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "data_fixture.h"
#include "engine/data/scene_file.h"

namespace datatest {
namespace {

// Writes small JSON templates and data files, loads them by path and compares object pointers to
// tell shared objects from copied ones. SetUp provides a pet template and two linked data assets;
// cases needing other files write their own before loading. Within the JSON, "#id" names a part of
// the same template and "@path" names another file. The last case builds spawners that instantiate
// further templates, then follows the resulting objects and the log to see where the chain was
// cut.
class TemplateTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // Cat's next names Dog, so loading Cat has to bring in a second asset; Dog has no next, which
    // ends the chain.
    write(
        "data/Cat.json",
        R"({"format": "data", "type": "PetData", "fields": {"title": "Cat", "next": "@data/Dog"}})");
    write("data/Dog.json", R"({"format": "data", "type": "PetData", "fields": {"title": "Dog"}})");
    // The references run both ways: body names tailProbe, which is declared further down, and
    // tailProbe names the root that contains it.
    write("templates/Pet.json", R"({"format": "template", "root": {
      "name": "Pet", "id": "pet",
      "components": [{"type": "Probe", "id": "body", "fields": {"target": "#head", "buddy": "#tailProbe", "data": "@data/Cat"}}],
      "children": [{"name": "Head", "id": "head"},
                   {"name": "Tail", "components": [{"type": "Probe", "id": "tailProbe", "fields": {"target": "#pet"}}]}]}})");
  }
};

TEST_F(TemplateTest, EachInstanceReferencesItsOwnParts) {
  auto pet = engine::Template::load("templates/Pet");
  ASSERT_TRUE(pet);
  // The extension is optional, and both spellings must give the same pointer.
  EXPECT_EQ(pet, engine::Template::load("templates/Pet.json")) << "cached by file";

  engine::SceneObject* a = pet->instantiate();
  engine::SceneObject* b = pet->instantiate(engine::Vec3(5, 0, 0), engine::Quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  // Checking both copies matters: a reference left pointing into the first one would pass for a
  // and fail for b.
  for (engine::SceneObject* copy : {a, b}) {
    auto* body = copy->getComponent<Probe>();
    auto* tail = copy->findChild("Tail")->getComponent<Probe>();
    EXPECT_EQ(body->target.get(), copy->findChild("Head"));
    EXPECT_EQ(body->buddy.get(), tail);
    EXPECT_EQ(tail->target.get(), copy);
    EXPECT_TRUE(body->targetSetOnCreate) << "references are in place before onCreate";
  }
  EXPECT_EQ(b->transform().position(), engine::Vec3(5, 0, 0));
  // Two probes per pet times two instances makes 4, so loading the template must not add to the
  // count.
  EXPECT_EQ(Probe::created, 4);
}

TEST_F(TemplateTest, EngineInstantiateRemapsRegisteredReferences) {
  engine::SceneObject* original = engine::Template::load("templates/Pet")->instantiate();
  engine::SceneObject* outside = create("Outside");
  // One list holds both kinds of reference, an outside object at index 0 and the tree's own root
  // at index 1; the checks below rely on that order.
  original->findChild("Head")->addComponent<Mover>()->friends = {outside, original};

  engine::SceneObject* copy = engine().instantiate(*original);
  auto* body = copy->getComponent<Probe>();
  EXPECT_EQ(body->target.get(), copy->findChild("Head"));
  EXPECT_EQ(body->buddy.get(), copy->findChild("Tail")->getComponent<Probe>());
  auto* mover = copy->findChild("Head")->getComponent<Mover>();
  ASSERT_TRUE(mover);
  EXPECT_EQ(mover->friends[0].get(), outside) << "outside the copied tree: unchanged";
  EXPECT_EQ(mover->friends[1].get(), copy);
  // Remapping must write to the copy only, so the source still points at its own head.
  EXPECT_EQ(original->getComponent<Probe>()->target.get(), original->findChild("Head"));
}

TEST_F(TemplateTest, DataAssetsAreLoadedOnceAndShared) {
  auto cat = engine::DataAssets::load<PetData>("data/Cat");
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat, engine::DataAssets::load<PetData>("data/Cat.json"));
  ASSERT_TRUE(cat->next);
  EXPECT_EQ(cat->next->title, "Dog");
  // Dog was first loaded through Cat's reference; asking for it directly must find that same
  // object.
  EXPECT_EQ(cat->next, engine::DataAssets::load<PetData>("data/Dog")) << "one instance per file";
  EXPECT_EQ(cat->assetPath(), "data/Cat");

  engine::SceneObject* a = engine::Template::load("templates/Pet")->instantiate();
  EXPECT_EQ(a->getComponent<Probe>()->data, cat);

  // The capture has to exist before the failing load, or the error would be missed.
  engine::LogCapture log;
  EXPECT_FALSE(engine::DataAssets::load<PetData>("data/Nope"));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "data/Nope.json: file not found"));
  EXPECT_FALSE(engine::DataAssets::load<PetData>("../outside"));
}

TEST_F(TemplateTest, ResourcesLoadTemplatesAndDataByName) {
  // The title differs from that of data/Cat.json, so picking up the wrong Cat would show.
  write("Resources/Pets/Cat.json",
        R"({"format": "data", "type": "PetData", "fields": {"title": "Resource cat"}})");
  write("Resources/Ui/Panel.json", R"({"format": "template", "root": {"name": "Panel"}})");
  engine::LogCapture log;
  auto cat = engine::Resources::loadData<PetData>("Pets/Cat");
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->title, "Resource cat");
  auto panel = engine::Resources::loadTemplate("Ui/Panel");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->instantiate()->name(), "Panel");
  EXPECT_FALSE(engine::Resources::loadTemplate("Ui/Missing"));
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u) << "not found is not an error";
}

TEST_F(TemplateTest, InstantiatingInACircleOrTooDeepFailsWithTheChain) {
  const char* kSpawner =
      R"({"format": "template", "root": {"name": "%s", "components": [{"type": "Spawner", "fields": {"source": "@templates/%s"}}]}})";
  auto spawner = [&](const char* name, const char* source) {
    // snprintf cuts off what does not fit, which would leave broken JSON, so template names here
    // must stay short.
    char text[256];
    std::snprintf(text, sizeof text, kSpawner, name, source);
    write(std::string("templates/") + name + ".json", text);
  };
  spawner("Self", "Self");
  spawner("A", "B");
  spawner("B", "C");
  spawner("C", "A");
  // A chain without a circle is still cut off when it goes too deep.
  const size_t deepest = engine::Template::kMaxInstantiationDepth;
  write("templates/End.json", R"({"format": "template", "root": {"name": "End"}})");
  std::string chain;
  // The loop runs to deepest inclusive, giving one spawner more than the limit. With a limit of 2,
  // D0 and D1 would be built and D2 refused, so End is never reached and the reported chain ends
  // at D2.
  for (size_t i = 0; i <= deepest; ++i) {
    const std::string name = "D" + std::to_string(i), next = "D" + std::to_string(i + 1);
    spawner(name.c_str(), i < deepest ? next.c_str() : "End");
    chain += (i ? " -> templates/" : "templates/") + name;
  }
  const std::string deep = "templates/D" + std::to_string(deepest) +
                           ".json: templates instantiated inside each other deeper than " +
                           std::to_string(deepest) + " levels: " + chain;
  struct Case {
    const char* start;
    int built;  // objects made before the chain closes
    std::string chain;
  } cases[] = {
      {"Self", 1,
       "templates/Self.json: the template instantiates itself: templates/Self -> "
       "templates/Self"},
      {"A", 3,
       "templates/A.json: the template instantiates itself: templates/A -> templates/B -> "
       "templates/C -> templates/A"},
      {"D0", int(deepest), deep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    engine::LogCapture log;
    // Loading a circular template succeeds; the circle only shows when it is instantiated.
    auto t = engine::Template::load(std::string("templates/") + c.start);
    ASSERT_TRUE(t);
    engine::SceneObject* top = t->instantiate();
    ASSERT_TRUE(top);
    int depth = 0;
    // Follows each spawner to the object it made. The refused instantiation leaves made null,
    // which ends the walk: A, B and C give 3, and the second A is never built.
    for (engine::SceneObject* o = top; o; ++depth) {
      auto* s = o->getComponent<Spawner>();
      o = s ? s->made : nullptr;
    }
    EXPECT_EQ(depth, c.built);
    // Comparing the whole list also proves that the failure is logged once, not again by each
    // enclosing level.
    EXPECT_EQ(log.messages(engine::LogLevel::Error), std::vector<std::string>{c.chain});
  }
}

}  // namespace
}  // namespace datatest
