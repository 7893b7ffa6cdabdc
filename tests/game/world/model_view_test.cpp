// The shipped models on objects: the whole tree or one part, materials of their own, the
// poses that only a display sees, and the buyers' hair cuts.

#include "game/units/model_view.h"

#include <gtest/gtest.h>

#include "engine/core/display.h"
#include "engine/data/resources.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "game/units/buyer_look.h"
#include "game/units/part_motion.h"
#include "game/units/pet.h"
#include "world_fixture.h"

namespace petshop {
namespace {

// The tests load real models, so the resource root points at the source tree's assets during each
// test and is put back afterwards. Models are built by switching on an object that already has its
// ModelView filled in, and the parts are then looked up by name.
class ModelViewTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    saved_ = engine::Resources::root();
    engine::Resources::setRoot(std::filesystem::path(PETSHOP_SOURCE_DIR) / "assets");
  }
  void TearDown() override {
    engine::Resources::setRoot(saved_);
    WorldTest::TearDown();
  }

  // A pet-like object whose "Model" child shows `model`, built when the child is made.
  engine::SceneObject* withModel(const std::string& model, bool animated) {
    engine::SceneObject* root = create("Pet");
    root->addComponent<Pet>();
    engine::SceneObject* m = create("Model", root);
    // Inactive while it is put together, so that the view has its model name, and any PartMotion
    // is in place, before the object wakes and builds.
    m->setActive(false);
    m->addComponent<ModelView>()->model = model;
    if (animated) m->addComponent<PartMotion>();
    m->setActive(true);
    return root;
  }

  // Searches depth first, so a match inside an earlier child wins over a later sibling. The
  // starting object itself is not tested, and null means no such name.
  static engine::SceneObject* find(engine::SceneObject& o, const std::string& name) {
    for (engine::SceneObject* c : o.children()) {
      if (c->name() == name) return c;
      if (engine::SceneObject* f = find(*c, name)) return f;
    }
    return nullptr;
  }

 private:
  std::filesystem::path saved_;
};

TEST_F(ModelViewTest, BuildsTheWholeTreeOrOnePartWithMaterialsOfItsOwn) {
  engine::SceneObject* dog = withModel("Models/dog", false);
  for (const char* part : {"Body", "Head", "Tail", "LegFL", "LegFR", "LegBL", "LegBR"})
    EXPECT_TRUE(find(*dog, part)) << part;
  engine::SceneObject* head = find(*dog, "Head");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->parent()->name(), "Body") << "the head rides on the body";
  auto* body = find(*dog, "Body")->getComponent<engine::MeshRenderer>();
  // The pet sits on the root and the model under its child, so building the view must also hand
  // the body's renderer up to the pet.
  EXPECT_EQ(dog->getComponent<Pet>()->mainRenderer.get(), body);
  ASSERT_TRUE(body && body->mesh);
  EXPECT_FALSE(body->mesh->colors().empty()) << "coloured by its vertices";

  // One part, twice: the mesh is shared, the materials are not.
  engine::SceneObject* a = create("ShirtA");
  engine::SceneObject* b = create("ShirtB");
  for (engine::SceneObject* o : {a, b}) {
    o->setActive(false);
    auto* v = o->addComponent<ModelView>();
    v->model = "Models/Buyer";
    v->node = "Shirt";
    o->setActive(true);
  }
  auto* ra = a->getComponent<engine::MeshRenderer>();
  auto* rb = b->getComponent<engine::MeshRenderer>();
  ASSERT_TRUE(ra && rb);
  // With a node named, the part's renderer sits on the object itself and no child objects are
  // made.
  EXPECT_EQ(a->childCount(), 0u);
  EXPECT_EQ(ra->mesh, rb->mesh);
  ra->material()->color = engine::Color(1, 0, 0, 1);
  EXPECT_NE(rb->material()->color, ra->material()->color) << "painting one buyer paints one";

  // A model that is not there leaves the object bare.
  engine::SceneObject* bare = withModel("Models/Unicorn", false);
  EXPECT_EQ(bare->child(0)->childCount(), 0u);
}

TEST_F(ModelViewTest, PosesOnlyForADisplayAndSwingsWithTheSpeed) {
  // Measures the turn between the rest pose and the current one in degrees. It gives a size
  // without a direction, so forward and backward swings both count as positive.
  auto legTurn = [](engine::SceneObject& leg, const engine::Quat& rest) {
    return glm::degrees(glm::angle(glm::inverse(rest) * leg.transform().localRotation()));
  };
  // Moves the pet by 2/60 a frame, which is 2 units a second at 60 frames a second, and steps
  // after each move so that the motion sees the change of position.
  auto walk = [this](engine::SceneObject& pet, int frames) {
    for (int i = 0; i < frames; ++i) {
      pet.transform().setPosition(pet.transform().position() + engine::Vec3(0, 0, 2.0f / 60));
      step();
    }
  };
  engine::SceneObject* pet = withModel("Models/Cat", true);
  engine::SceneObject* leg = find(*pet, "LegFL");
  ASSERT_TRUE(leg);
  const engine::Quat rest = leg->transform().localRotation();

  ASSERT_FALSE(engine::Display::shown());
  walk(*pet, 30);
  EXPECT_EQ(leg->transform().localRotation(), rest) << "nobody looks: no pose work";

  engine::Display::Viewer window;
  float widest = 0;
  // A swinging leg passes through its rest pose, so one frame could read near zero; the widest
  // turn over 40 frames is what counts.
  for (int i = 0; i < 40; ++i) {
    walk(*pet, 1);
    widest = std::max(widest, legTurn(*leg, rest));
  }
  EXPECT_GT(widest, 15) << "walking at full speed swings the legs";
  // The pet no longer moves. The legs only have to come within 3 degrees of rest, not match it
  // exactly.
  step(120);  // standing
  EXPECT_LT(legTurn(*leg, rest), 3) << "standing, the legs come to rest";
}

TEST_F(ModelViewTest, EachBuyerWearsOneHairCut) {
  engine::SceneObject* buyer = create("Buyer");
  auto* look = buyer->addComponent<BuyerLook>();
  look->hairs = {engine::Color(0.2f, 0.1f, 0, 1), engine::Color(0.9f, 0.8f, 0.3f, 1)};
  for (const char* cut : {"Short", "Bun", "Long"}) {
    engine::SceneObject* o = create(cut, buyer);
    look->hairStyles.push_back(o);
    look->hairParts.push_back(o);
  }
  engine::Random random;
  // A fixed seed makes the picks the same on every run. With an even choice among three cuts,
  // twelve random picks would still miss one about 2 times in 100.
  random.setSeed(3);
  std::set<int> cuts;
  for (int i = 0; i < 12; ++i) {
    look->Apply(random);
    int shown = 0;
    for (const auto& o : look->hairStyles) shown += o->activeSelf() ? 1 : 0;
    // The same look is applied over and over, so each pass must also hide the cut shown by the one
    // before.
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(look->hairStyles[size_t(look->pickedStyle)]->activeSelf());
    cuts.insert(look->pickedStyle);
  }
  EXPECT_EQ(cuts.size(), 3u) << "every cut comes up";
}

}  // namespace
}  // namespace petshop
