// Broken scene, template and data-asset files: each load fails with one exact line, and a
// failed scene load leaves nothing behind.

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "engine/data/scene_file.h"

namespace datatest {
namespace {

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
};

class BadAssetTest : public DataTest {};

TEST_F(BadAssetTest, EachProblemFailsTheLoadWithOneExactLine) {
  for (const BadCase& c : kCases) {
    SCOPED_TRACE(c.json);
    use(dir());  // empty the caches between cases
    std::string error;
    switch (c.kind) {
      case Kind::Scene: {
        write("scenes/Bad.json", c.json);
        engine::Scene& scene = engine().createScene("Bad");
        EXPECT_FALSE(engine::SceneFile::load(dir() / "scenes/Bad.json", scene, &error));
        EXPECT_EQ(scene.rootCount(), 0u) << "a failed load leaves nothing";
        engine().unloadScene(scene);
        break;
      }
      case Kind::Template:
        write("templates/Bad.json", c.json);
        EXPECT_FALSE(engine::Template::tryLoad("templates/Bad", &error));
        break;
      case Kind::Data:
        write("data/Bad.json", c.json);
        EXPECT_FALSE(engine::DataAssets::loadAny("data/Bad", &error));
        break;
    }
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  EXPECT_EQ(Probe::created, 0) << "no component of a failed load woke up";
}

}  // namespace
}  // namespace datatest
