// Scene files through the registry: every field kind read, saved and read again.

#include "engine/data/scene_file.h"

#include <gtest/gtest.h>

#include "data_fixture.h"

namespace datatest {
namespace {

using engine::SceneFile;
using engine::Vec3;

// In field values "#" leads to an id in this file and "@" to an asset. Hero's Mover points forward
// to Tail and to Pet's Mover, which points back, so references can be bound only after all the
// objects exist. Some fields are left out on purpose, such as speed in "stats", to show that
// defaults survive.
const char* kFullScene = R"({
  "format": "scene",
  "objects": [
    {"name": "Hero", "id": "hero", "tag": "Player", "layer": "Heroes",
     "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [
       {"type": "Mover", "id": "heroMover", "fields": {
         "count": -3, "speed": 2.5, "loud": true, "label": "hi", "mood": "Wild",
         "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "color": "#FF000080",
         "turn": [0, 45, 0],
         "curve": [{"time": 0, "value": 0}, {"time": 1, "value": 2, "in": 1, "out": 1}],
         "stops": [[0, 0, 1], [0, 0, 2]], "moods": ["Calm", "Wild"], "flags": [true, false],
         "stats": {"hp": 7, "tags": ["a", "b"]},
         "history": [{"hp": 1}, {"speed": 3}],
         "target": "#tail", "buddy": "#petMover", "friends": ["#pet", null, "#hero"],
         "spawn": "@templates/Ball", "data": "@data/Cat"}}],
     "children": [{"name": "Tail", "id": "tail", "active": false}]},
    {"name": "Pet", "id": "pet",
     "components": [{"type": "Mover", "id": "petMover", "enabled": false,
                     "fields": {"buddy": "#heroMover", "target": "#hero"}}]}
  ]
})";

// Adds the scene and the two assets it names; "@templates/Ball" and "@data/Cat" are paths below
// the assets root, without the extension.
class SceneFileTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    write("templates/Ball.json", R"({"format": "template", "root": {"name": "Ball"}})");
    write("data/Cat.json", R"({"format": "data", "type": "PetData", "fields": {"title": "Cat"}})");
    write("scenes/Full.json", kFullScene);
  }
};

TEST_F(SceneFileTest, ReadsEveryFieldKind) {
  engine::Scene& scene = engine().createScene("Full");
  std::string error;
  ASSERT_TRUE(SceneFile::load(dir() / "scenes/Full.json", scene, &error)) << error;
  // Hero and Pet; Tail is a child and does not count as a root.
  ASSERT_EQ(scene.rootCount(), 2u);
  engine::SceneObject* hero = scene.rootObjects()[0];
  engine::SceneObject* pet = scene.rootObjects()[1];
  engine::SceneObject* tail = hero->child(0);
  EXPECT_EQ(hero->tag(), "Player");
  EXPECT_EQ(engine::Layers::name(hero->layer()), "Heroes");
  // Rotations are given in degrees but pass through a quaternion, so they come back with rounding
  // error and need a tolerance.
  EXPECT_NEAR(hero->transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(hero->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_FALSE(tail->activeSelf());

  auto* m = hero->getComponent<Mover>();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->count, -3);
  EXPECT_FLOAT_EQ(m->speed, 2.5f);
  EXPECT_TRUE(m->loud);
  EXPECT_EQ(m->label, "hi");
  EXPECT_EQ(m->mood, Mood::Wild);
  EXPECT_EQ(m->v4, engine::Vec4(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(m->color.r, 1);
  // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, and 128 / 255 is about
  // 0.502.
  EXPECT_NEAR(m->color.a, 128 / 255.0f, 1e-6);
  EXPECT_NEAR(engine::eulerFromQuat(m->turn).y, 45, 1e-3);
  EXPECT_FLOAT_EQ(m->curve.evaluate(1), 2);
  EXPECT_EQ(m->stops.size(), 2u);
  EXPECT_EQ(m->moods, (std::vector<Mood>{Mood::Calm, Mood::Wild}));
  EXPECT_EQ(m->flags, (std::vector<bool>{true, false}));
  EXPECT_EQ(m->stats.hp, 7);
  EXPECT_FLOAT_EQ(m->stats.speed, 1);  // not in the file: the default stays
  EXPECT_EQ(m->stats.tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_FLOAT_EQ(m->history[1].speed, 3);
  EXPECT_EQ(m->target.get(), tail);
  EXPECT_EQ(m->buddy.get(), pet->getComponent<Mover>());
  ASSERT_EQ(m->friends.size(), 3u);
  EXPECT_EQ(m->friends[0].get(), pet);
  // A null in a list keeps its slot as an empty reference, so "#hero" stays at index 2.
  EXPECT_FALSE(m->friends[1]);
  EXPECT_EQ(m->friends[2].get(), hero);
  ASSERT_TRUE(m->spawn);
  EXPECT_EQ(m->spawn->path(), "templates/Ball");
  ASSERT_TRUE(m->data);
  EXPECT_EQ(m->data->title, "Cat");

  auto* pm = pet->getComponent<Mover>();
  // A disabled component is still found by getComponent and still has its references bound.
  EXPECT_FALSE(pm->enabled());
  EXPECT_EQ(pm->buddy.get(), m);
}

// Loads a scene, saves it, loads the result into a second scene and saves that too. Equal saves
// show that nothing the writer emits is lost or changed by the reader.
TEST_F(SceneFileTest, SaveAndLoadAgainKeepsEverything) {
  engine::Scene& first = engine().createScene("Full");
  ASSERT_TRUE(SceneFile::load(dir() / "scenes/Full.json", first));
  const engine::DataJson saved = SceneFile::save(first);

  engine::Scene& second = engine().createScene("Again");
  std::string error;
  // This overload takes parsed JSON; the second argument stands in for the file name at the start
  // of error messages.
  ASSERT_TRUE(SceneFile::load(saved, "saved", second, &error)) << error << "\n" << saved.dump(2);
  EXPECT_EQ(SceneFile::save(second), saved) << saved.dump(2);

  // References still lead to the same places in the copy, and values match field by field.
  auto* m = second.rootObjects()[0]->getComponent<Mover>();
  // Comparing with the original objects also catches a field that the writer leaves out, since
  // both saves would then agree with each other.
  auto* original = first.rootObjects()[0]->getComponent<Mover>();
  EXPECT_EQ(m->target.get(), second.rootObjects()[0]->child(0));
  EXPECT_EQ(m->buddy.get(), second.rootObjects()[1]->getComponent<Mover>());
  EXPECT_EQ(m->data, original->data);  // data assets are shared, not copied
  EXPECT_EQ(m->curve, original->curve);
  // Stats has no equality operator, so the two values are compared through their JSON description.
  EXPECT_EQ(engine::describeComponent(*m)["stats"], engine::describeComponent(*original)["stats"]);
  // Only referenced targets carry ids; plain values are written tidily.
  const auto& hero = saved["objects"][0];
  EXPECT_EQ(hero["components"][0]["fields"]["speed"].dump(), "2.5");
  // The source file used the id "tail". The saved reference follows the object's name instead, so
  // ids from a file are not kept through a load and save.
  EXPECT_EQ(hero["components"][0]["fields"]["target"], "#Tail");
  EXPECT_FALSE(saved["objects"][1]["components"][0]["fields"].contains("id"));
}

TEST_F(SceneFileTest, ReferencesOutsideTheSavedSceneAreWrittenNull) {
  engine::Scene& scene = engine().createScene("Out");
  engine::SceneObject* elsewhere = create("Elsewhere");  // in the active scene, not `scene`
  engine::SceneObject* local = scene.createObject("Local");
  local->addComponent<Probe>()->target = elsewhere;
  // A "#" reference can lead only to something in the same file, so a live target in another scene
  // has nothing to be written as.
  EXPECT_TRUE(SceneFile::save(scene)["objects"][0]["components"][0]["fields"]["target"].is_null());
}

// A member type without a built-in kind, with a codec of its own: "50%" in the file.
struct Percent {
  int value = 0;
};
// Converts between the JSON string and the member behind the untyped pointer, which must be a
// Percent because both methods cast it without a check. The text from expected also goes into
// read's error message.
class PercentCodec final : public engine::ValueCodec {
 public:
  std::string expected() const override { return "a percentage \"N%\""; }
  bool read(const engine::DataJson& in, void* value, engine::ReadContext& ctx) const override {
    // A value that is not a string becomes empty text here and so fails the length check below.
    const std::string text = in.is_string() ? in.get<std::string>() : "";
    // Two characters are the least that can hold a digit and the sign, so "%" alone is refused.
    if (text.size() < 2 || text.back() != '%')
      return ctx.fail("expected " + expected() + ", found " + engine::ReadContext::found(in));
    // stoi stops at the first character that is not part of the number, so "30%" gives 30.
    static_cast<Percent*>(value)->value = std::stoi(text);
    return true;
  }
  engine::DataJson write(const void* value, engine::WriteContext&) const override {
    return std::to_string(static_cast<const Percent*>(value)->value) + "%";
  }
};
struct Discount : engine::Component {
  Percent off;
};

TEST_F(SceneFileTest, MembersWithTheirOwnCodec) {
  // Static, so the lambda below can name it without a capture and the codec outlives this test
  // along with the registration.
  static const PercentCodec percent;
  engine::registerComponent<Discount>("Discount",
                                      [](auto& t) { t.field("off", &Discount::off, percent); });
  const char* text = R"({"format": "scene", "objects": [{"name": "Sale", "components": [
    {"type": "Discount", "fields": {"off": "30%"}}]}]})";
  engine::Scene& scene = engine().createScene("Sale");
  ASSERT_TRUE(SceneFile::load(engine::DataJson::parse(text), "sale.json", scene));
  EXPECT_EQ(scene.rootObjects()[0]->getComponent<Discount>()->off.value, 30);
  EXPECT_EQ(SceneFile::save(scene)["objects"][0]["components"][0]["fields"]["off"], "30%");

  std::string error;
  engine::Scene& bad = engine().createScene("Bad");
  EXPECT_FALSE(
      SceneFile::load(engine::DataJson::parse(R"({"format": "scene", "objects": [{"name": "Sale",
    "components": [{"type": "Discount", "fields": {"off": 30}}]}]})"),
                      "sale.json", bad, &error));
  // The codec supplies the words from "expected" onwards; the loader puts the file, the object and
  // the field in front of them.
  EXPECT_EQ(error, R"(sale.json: Sale: Discount.off: expected a percentage "N%", found 30)");
}

// With flat tangents the smooth curve is 3t² - 2t³, so at 0.25 it gives 0.1875 - 0.03125 =
// 0.15625. The line rises from 2 to 6 over two seconds, so at 0.5 it gives 3. Times outside the
// keys take the nearest end's value, and a curve without keys gives 0.
TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndHoldsTheEnds) {
  const engine::AnimationCurve smooth({{0, 0, 0, 0}, {1, 1, 0, 0}});
  const engine::AnimationCurve line = engine::AnimationCurve::linear(0, 2, 2, 6);
  struct Case {
    // A reference avoids copying the curves. The temporary in the last row stays alive as long as
    // the array, because brace initialisation of an aggregate extends its life.
    const engine::AnimationCurve& curve;
    float t, expected;
  } cases[] = {
      {smooth, -1, 0},      {smooth, 0, 0},  {smooth, 0.25f, 0.15625f},
      {smooth, 0.5f, 0.5f}, {smooth, 1, 1},  {smooth, 9, 1},
      {line, 1, 4},         {line, 0.5f, 3}, {engine::AnimationCurve(), 3, 0},
  };
  for (auto& c : cases) EXPECT_NEAR(c.curve.evaluate(c.t), c.expected, 1e-5) << "t=" << c.t;
}

// Overrides find their object by its path of names, such as "Hero/Tail", and the component by its
// type; ids play no part there. New objects in a variant may still use ids from the base.
TEST_F(SceneFileTest, VariantChangesFieldsOfItsBaseAndAddsObjects) {
  // The first override is valid and the second is not, since Tail has no Probe. The message counts
  // from zero, hence overrides[1].
  write("scenes/Fast.json", R"({"format": "scene", "base": "Full",
    "overrides": [{"object": "Hero", "component": "Mover", "fields": {"speed": 9, "count": 4}},
                  {"object": "Hero/Tail", "component": "Probe", "fields": {"speed": 1}}],
    "objects": []})");
  std::string error;
  {
    engine::Scene& scene = engine().createScene("Fast");
    EXPECT_FALSE(SceneFile::load(dir() / "scenes/Fast.json", scene, &error));
    EXPECT_EQ(
        error,
        R"(scenes/Fast.json: overrides[1].component: "Hero/Tail" has no Probe in the base scene "Full")");
    engine().unloadScene(scene);
  }
  // A variant of the variant, with an object of its own that points into the base.
  write("scenes/Fast.json", R"({"format": "scene", "base": "Full",
    "overrides": [{"object": "Hero", "component": "Mover", "fields": {"speed": 9, "count": 4}}]})");
  // Three files are stacked here: Faster on Fast on Full. "#hero" is an id from Full, two levels
  // down.
  write("scenes/Faster.json", R"({"format": "scene", "base": "Fast",
    "overrides": [{"object": "Pet", "component": "Mover", "fields": {"label": "quick"}}],
    "objects": [{"name": "Extra", "components": [{"type": "Probe", "fields": {"target": "#hero"}}]}]})");
  engine::Scene& scene = engine().createScene("Faster");
  ASSERT_TRUE(SceneFile::load(dir() / "scenes/Faster.json", scene, &error)) << error;
  // Hero and Pet come first from Full, and Extra follows them.
  ASSERT_EQ(scene.rootCount(), 3u);
  auto* hero = scene.rootObjects()[0]->getComponent<Mover>();
  // Full says 2.5; the 9 comes from the middle file, so its overrides are applied before Faster is
  // built on it.
  EXPECT_EQ(hero->speed, 9);
  EXPECT_EQ(hero->count, 4);
  EXPECT_TRUE(hero->loud) << "fields the variant leaves alone keep the base's values";
  EXPECT_EQ(scene.rootObjects()[1]->getComponent<Mover>()->label, "quick");
  EXPECT_EQ(scene.rootObjects()[2]->getComponent<Probe>()->target.get(), scene.rootObjects()[0]);

  // Every mistake names the variant's file and the place.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"format": "scene", "base": "Nope"})",
       "scenes/Bad.json: base: scenes/Nope.json: file not found"},
      {R"({"format": "scene", "base": "Bad"})",
       R"(scenes/Bad.json: base: scenes/Bad.json: base: "Bad" is a base of itself)"},
      {R"({"format": "scene", "base": 3})",
       "scenes/Bad.json: base: expected the name of a scene, found 3"},
      {R"({"format": "scene", "overrides": []})",
       R"(scenes/Bad.json: overrides: changes a base scene, but the file names no "base")"},
      {R"({"format": "scene", "base": "Full", "overrides": [{"object": "Hero/Paw", "component": "Mover", "fields": {}}]})",
       R"(scenes/Bad.json: overrides[0].object: no object "Hero/Paw" in the base scene "Full")"},
      {R"({"format": "scene", "base": "Full", "overrides": [{"object": "Pet", "component": "Mover", "fields": {"speed": "x"}}]})",
       R"(scenes/Bad.json: Pet: Mover.speed: expected a number, found "x")"},
      {R"({"format": "scene", "base": "Full", "overrides": [{"object": "Pet", "component": "Mover", "field": {}}]})",
       "scenes/Bad.json: overrides[0].field: unknown key (expected object, component, fields)"},
  };
  // Each row replaces Bad.json and loads it afresh. Mistakes in the shape of an override are
  // reported by its position in the list, while a bad field value is reported by object and field,
  // as in an ordinary scene. Errors from a base keep their own file prefix behind the variant's.
  for (const auto& [json, message] : bad) {
    SCOPED_TRACE(json);
    write("scenes/Bad.json", json);
    engine::Scene& s = engine().createScene("Bad");
    EXPECT_FALSE(SceneFile::load(dir() / "scenes/Bad.json", s, &error));
    EXPECT_EQ(error, message);
    // A failed load leaves no objects behind, even when the base itself is fine and only an
    // override is wrong.
    EXPECT_EQ(s.rootCount(), 0u);
    // Clears the way for the next row, which creates a scene of the same name.
    engine().unloadScene(s);
  }
}

}  // namespace
}  // namespace datatest
