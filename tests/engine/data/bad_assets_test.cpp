// Broken scene, template and data-asset files: each load fails with one exact line, and a
// failed scene load leaves nothing behind.

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "engine/data/scene_file.h"

namespace datatest {
namespace {

// Decides which file a case is written to, which loader reads it and which prefix its message has.
enum class Kind { Scene, Template, Data };

struct BadCase {
  Kind kind;
  const char* json;
  const char* message;
};

// Scenes are scenes/Bad.json, templates templates/Bad.json, data assets data/Bad.json.
const BadCase kCases[] = {
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Mvoer"}]}]})",
     R"(scenes/Bad.json: Hero: components[0]: unknown component type "Mvoer")"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Probe", "fields": {"sped": 1}}]}]})",
     R"(scenes/Bad.json: Hero: Probe.sped: unknown field (Probe has speed, mood, target, buddy, stops, data))"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Probe", "fields": {"speed": "fast"}}]}]})",
     R"(scenes/Bad.json: Hero: Probe.speed: expected a number, found "fast")"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "children": [{"name": "Body", "components": [{"type": "Probe", "fields": {"stops": [[1, 2, 3], [1, 2]]}}]}]}]})",
     R"(scenes/Bad.json: Hero/Body: Probe.stops[1]: expected a list of 3 numbers, found [1,2])"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Probe", "fields": {"mood": "Angry"}}]}]})",
     R"(scenes/Bad.json: Hero: Probe.mood: expected one of Calm, Wild, found "Angry")"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "id": "a"}, {"name": "Pet", "id": "a"}]})",
     R"(scenes/Bad.json: Pet: id: duplicate id "a" (already used by Hero))"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Probe", "fields": {"target": "#nobody"}}]}]})",
     R"(scenes/Bad.json: Hero: Probe.target: no object or component has id "nobody" in this file)"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "id": "hero", "components": [{"type": "Probe", "fields": {"buddy": "#rock"}}]}, {"name": "Rock", "id": "rock"}]})",
     R"(scenes/Bad.json: Hero: Probe.buddy: "#rock" names an object without Probe)"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Probe", "fields": {"target": "hero"}}]}]})",
     R"(scenes/Bad.json: Hero: Probe.target: expected a reference "#id" or null, found "hero")"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Probe", "fields": {"data": "@data/Nope"}}]}]})",
     R"(scenes/Bad.json: Hero: Probe.data: data asset "@data/Nope" cannot be loaded (data/Nope.json: file not found))"},
    {Kind::Scene, R"({"format": "scene", "objects": [{"name": "Hero", "colour": "red"}]})",
     R"(scenes/Bad.json: Hero: colour: unknown key (objects have name, id, active, tag, layer, position, rotation, scale, components, children))"},
    {Kind::Scene, R"({"format": "scene", "objects": [{"name": "Hero"}, {"position": [0, 0, 0]}]})",
     R"(scenes/Bad.json: objects[1]: name: expected a non-empty string, found nothing)"},
    {Kind::Scene, R"({"format": "template", "root": {"name": "Hero"}})",
     R"(scenes/Bad.json: format: expected "scene", found "template")"},
    {Kind::Template,
     R"({"format": "template", "root": {"name": "Pet", "components": [{"type": "Probe", "fields": {"target": "#head"}}]}})",
     R"(templates/Bad.json: Pet: Probe.target: no object or component has id "head" in this file)"},
    {Kind::Data, R"({"format": "data", "type": "PetData", "fields": {"speed": "quick"}})",
     R"(data/Bad.json: PetData.speed: expected a number, found "quick")"},
    {Kind::Data, R"({"format": "data", "type": "Probe", "fields": {}})",
     R"(data/Bad.json: type: unknown data asset type "Probe")"},
    {Kind::Data, R"({"format": "data", "type": "PetData", "fields": {"next": "@data/Missing"}})",
     R"(data/Bad.json: PetData.next: data asset "@data/Missing" cannot be loaded (data/Missing.json: file not found))"},
    {Kind::Data, R"({"format": "data", "type": "PetData", "fields": {"next": "@data/Bad"}})",
     R"(data/Bad.json: PetData.next: data asset "@data/Bad" cannot be loaded (data/Bad.json: circular reference between data assets))"},
    // Names and keys from the file cannot break the message into two lines.
    {Kind::Scene, R"({"format": "scene", "objects": [{"name": "Hero\nTwo", "a\tb": 1}]})",
     R"(scenes/Bad.json: Hero\nTwo: a\tb: unknown key (objects have name, id, active, tag, layer, position, rotation, scale, components, children))"},
    // A number beyond a double fails the parse, with its position, in every kind of file.
    {Kind::Scene,
     "{\"format\": \"scene\",\n \"objects\": [{\"name\": \"Hero\", \"position\": [0, 1e400, 0]}]}",
     R"(scenes/Bad.json: not valid JSON (line 2, column 47: number overflow parsing '1e400'))"},
    {Kind::Template, R"({"format": "template", "root": {"name": "Pet", "scale": [-1e999, 1, 1]}})",
     R"(templates/Bad.json: not valid JSON (line 1, column 58: number overflow parsing '-1e999'))"},
    {Kind::Data, R"({"format": "data", "type": "PetData", "fields": {"speed": 1E+400}})",
     R"(data/Bad.json: not valid JSON (line 1, column 59: number overflow parsing '1E+400'))"},
    // A double that is no float.
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Probe", "fields": {"speed": 1e300}}]}]})",
     R"(scenes/Bad.json: Hero: Probe.speed: number 1e+300 is out of range)"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Probe", "fields": {"stops": [[0, 0, 0], [0, -4e38, 0]]}}]}]})",
     R"(scenes/Bad.json: Hero: Probe.stops[1][1]: number -4e+38 is out of range)"},
    {Kind::Template, R"({"format": "template", "root": {"name": "Pet", "rotation": [0, 1e39, 0]}})",
     R"(templates/Bad.json: Pet: rotation[1]: number 1e+39 is out of range)"},
    {Kind::Data, R"({"format": "data", "type": "PetData", "fields": {"tint": [1, 1, 1e300]}})",
     R"(data/Bad.json: PetData.tint[2]: number 1e+300 is out of range)"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Mover", "fields": {"count": 2147483648.0}}]}]})",
     R"(scenes/Bad.json: Hero: Mover.count: integer 2147483648.0 is out of range)"},
    // Layers are declared in build.json; an undeclared name is no new layer.
    {Kind::Scene, R"({"format": "scene", "objects": [{"name": "Hero", "layer": "Pest"}]})",
     R"(scenes/Bad.json: Hero: layer: layer "Pest" is not declared (build.json declares Pets, Walls))"},
    // Field rules: a required template, a template whose root must carry a component.
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Spawner"}]}]})",
     R"(scenes/Bad.json: Hero: Spawner.source: required, found nothing)"},
    {Kind::Template,
     R"({"format": "template", "root": {"name": "Pet", "components": [{"type": "Spawner", "fields": {"source": null}}]}})",
     R"(templates/Bad.json: Pet: Spawner.source: required, found null)"},
    {Kind::Scene,
     R"({"format": "scene", "objects": [{"name": "Hero", "components": [{"type": "Spawner", "fields": {"source": "@templates/Plain", "prize": "@templates/Plain"}}]}]})",
     R"(scenes/Bad.json: Hero: Spawner.prize: template "@templates/Plain" has no Probe on its root object)"},
};

class BadAssetTest : public DataTest {
 protected:
  // The base goes first because write() and the directory it fills come from there. These two
  // files are the background for the whole table: messages about layers quote this list of names,
  // so changing it means changing them.
  void SetUp() override {
    DataTest::SetUp();
    write("build.json", R"({"scenes": ["InitScene"], "layers": ["Pets", "Walls"]})");
    // A valid template without a Probe on its root. The last case of the table uses it twice,
    // where it is accepted as a source and refused as a prize.
    write("templates/Plain.json", R"({"format": "template", "root": {"name": "Plain"}})");
  }
};

TEST_F(BadAssetTest, EachProblemFailsTheLoadWithOneExactLine) {
  for (const BadCase& c : kCases) {
    SCOPED_TRACE(c.json);
    // The cases share three file names, so a result cached for one would otherwise answer for the
    // next.
    use(dir());  // empty the caches between cases
    std::string error;
    switch (c.kind) {
      case Kind::Scene: {
        write("scenes/Bad.json", c.json);
        engine::Scene& scene = engine().createScene("Bad");
        EXPECT_FALSE(engine::SceneFile::load(dir() / "scenes/Bad.json", scene, &error));
        // A scene file may be partly good, such as a sound first object followed by one without a
        // name. Even then no object may remain in the scene.
        EXPECT_EQ(scene.rootCount(), 0u) << "a failed load leaves nothing";
        // The scene is dropped before the next case creates another with the same name.
        engine().unloadScene(scene);
        break;
      }
      case Kind::Template:
        write("templates/Bad.json", c.json);
        EXPECT_FALSE(engine::Template::tryLoad("templates/Bad", &error));
        break;
      case Kind::Data:
        write("data/Bad.json", c.json);
        // The asset is named without folder root or extension. In the circular case the file
        // refers to this same name, so the load meets itself while still under way.
        EXPECT_FALSE(engine::DataAssets::loadAny("data/Bad", &error));
        break;
    }
    EXPECT_EQ(error, c.message);
    // The expected texts come from the table, so this also catches a message entered there with a
    // line break in it.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  // The count is read after the whole table, so it covers each case, including those where a valid
  // component comes before the fault.
  EXPECT_EQ(Probe::created, 0) << "no component of a failed load woke up";
}

// `levels` objects, each the only child of the one before.
std::string nestedObjects(int levels) {
  std::string open, close;
  // Closing text can simply be appended because it is the same at each level. Two levels give
  // {"name": "N", "children": [{"name": "N", "children": []}]}, so the innermost object has an
  // empty list of children.
  for (int i = 0; i < levels; ++i) {
    open += R"({"name": "N", "children": [)";
    close += "]}";
  }
  return open + close;
}

TEST_F(BadAssetTest, DeepNestingFailsWithThePathInsteadOfExhaustingTheStack) {
  const std::string deepValue = std::string(100000, '[') + std::string(100000, ']');
  // Two limits are tested. 120 nested objects use two JSON levels each, an object and its list, so
  // the scene has 2 + 240 = 242 levels, passes the reader's 256 and fails the limit of 100
  // objects. The long bracket runs fail in the reader. In the data case two objects are already
  // open after 58 characters, so bracket 255 opens level 257, at column 58 + 255 = 313.
  struct Deep {
    Kind kind;
    std::string json;
    std::string message;
  } cases[] = {
      {Kind::Scene, R"({"format": "scene", "objects": [)" + nestedObjects(120) + "]}", ""},
      {Kind::Template, R"({"format": "template", "root": )" + nestedObjects(120) + "}", ""},
      {Kind::Scene,
       R"({"format": "scene", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"stops": )" +
           deepValue + "}}]}]}",
       "scenes/Bad.json: not valid JSON (line 1, column 350: nested deeper than 256 levels)"},
      {Kind::Data,
       R"({"format": "data", "type": "PetData", "fields": {"title": )" + deepValue + "}}",
       "data/Bad.json: not valid JSON (line 1, column 313: nested deeper than 256 levels)"},
  };
  // Starts with one name and adds 99, giving the path of the 100th object. That is the deepest one
  // allowed, and its children are what the message complains about.
  std::string path = "N";
  for (int i = 1; i < 100; ++i) path += "/N";
  // Filled in here, not in the table, because the path has to be built first.
  cases[0].message =
      "scenes/Bad.json: " + path + ": children: objects nested deeper than 100 levels";
  cases[1].message =
      "templates/Bad.json: " + path + ": children: objects nested deeper than 100 levels";
  for (const Deep& c : cases) {
    // The texts run to 200,000 characters and more, so the trace shows only the start.
    SCOPED_TRACE(c.json.substr(0, 60));
    // The bad file names are used again here, so the caches are emptied as in the test above.
    use(dir());
    std::string error;
    if (c.kind == Kind::Scene) {
      write("scenes/Bad.json", c.json);
      engine::Scene& scene = engine().createScene("Bad");
      EXPECT_FALSE(engine::SceneFile::load(dir() / "scenes/Bad.json", scene, &error));
      EXPECT_EQ(scene.rootCount(), 0u);
      engine().unloadScene(scene);
    } else if (c.kind == Kind::Template) {
      write("templates/Bad.json", c.json);
      EXPECT_FALSE(engine::Template::tryLoad("templates/Bad", &error));
    } else {
      write("data/Bad.json", c.json);
      EXPECT_FALSE(engine::DataAssets::loadAny("data/Bad", &error));
    }
    EXPECT_EQ(error, c.message);
  }
  // 100 levels is the most there may be.
  write("scenes/Deep.json", R"({"format": "scene", "objects": [)" + nestedObjects(100) + "]}");
  std::string error;
  // The innermost object has an empty children list, so the list itself is allowed at the limit
  // and only an object inside it would be too deep.
  EXPECT_TRUE(engine::SceneFile::load(dir() / "scenes/Deep.json", engine().activeScene(), &error))
      << error;
}

TEST_F(BadAssetTest, DeclaredLayersAreTheOnesNamedInTheBuildList) {
  write(
      "scenes/Walls.json",
      R"({"format": "scene", "objects": [{"name": "A", "layer": "Walls"}, {"name": "B", "layer": "Default"}]})");
  std::string error;
  ASSERT_TRUE(engine::SceneFile::load(dir() / "scenes/Walls.json", engine().activeScene(), &error))
      << error;
  // Looks the object's layer number up again by name, so the name in the scene file and the one
  // declared must lead to the same layer.
  EXPECT_EQ(engine::Layers::name(engine().find("A")->layer()), "Walls");
  EXPECT_EQ(engine::Layers::index("Pets"), 8) << "declared in the list's order";
  // "Default" is not in the build list and is still accepted, as layer 0. Declared names start at
  // 8, so they cannot collide with it.
  EXPECT_EQ(engine().find("B")->layer(), 0);
}

}  // namespace
}  // namespace datatest
