// Canvas trees written in scene files.

#include <filesystem>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/data/resources.h"
#include "engine/data/scene_file.h"
#include "engine/ui/ui_types.h"
#include "ui_fixture.h"

namespace engine::ui::testing {
namespace {

// Loads canvas trees from scene JSON and checks that the components come out with the written
// values, references and sprites. The UI types are registered after the base set-up, since the
// loader can only create types it knows by name. Each test loads into the active scene, looks
// objects up by path and then reads their fields. Broken input must make the load return false and
// fill in an error that names the file. The sprite test also saves the scene, to see that assets
// go back out under the names they came in by.
class UiSceneFileTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    registerTypes();
  }
};

TEST_F(UiSceneFileTest, HudFromAFile) {
  // Enum fields are written by name and vectors as arrays. The toggle refers to the ring's object
  // as "#ring", through the "id" given there and not through its "name".
  const DataJson doc = DataJson::parse(R"({
    "format": "scene",
    "objects": [{
      "name": "Canvas",
      "components": [
        {"type": "Canvas", "fields": {"sortingOrder": 3}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                            "referenceResolution": [640, 360],
                                            "screenMatchMode": "Expand"}},
        {"type": "GraphicRaycaster"}
      ],
      "children": [
        {"name": "Ring", "id": "ring", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1],
                                               "pivot": [1, 1], "sizeDelta": [64, 64]}},
          {"type": "Image", "fields": {"imageType": "Filled", "fillMethod": "Radial360",
                                       "fillAmount": 0.5, "color": "#40FF40"}}
        ]},
        {"name": "Check", "components": [
          {"type": "Toggle", "fields": {"graphic": "#ring"}},
          {"type": "Text", "fields": {"text": "12<sprite index=0>", "alignment": "MiddleCenter",
                                      "bestFit": true}}
        ]}
      ]
    }]
  })");
  std::string error;
  ASSERT_TRUE(SceneFile::load(doc, "hud.json", engine().activeScene(), &error)) << error;
  SceneObject* root = engine().find("Canvas");
  ASSERT_NE(root, nullptr);
  auto* canvas = root->getComponent<Canvas>();
  EXPECT_EQ(canvas->sortingOrder, 3);
  auto* ring = engine().find("Canvas/Ring")->getComponent<ui::Image>();
  // The file's key is "imageType" while the member is called `type`, so the two names have to be
  // kept apart when either is changed.
  EXPECT_EQ(ring->type, ui::Image::Type::Filled);
  EXPECT_FLOAT_EQ(ring->fillAmount, 0.5f);
  // The reference names an object, and the loader resolves it to the graphic on that object, here
  // the ring's Image.
  EXPECT_EQ(engine().find("Canvas/Check")->getComponent<Toggle>()->graphic.get(), ring);
  canvas->updateLayout();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);  // 1280 x 720 over 640 x 360
  // At scale 2 the canvas is 640 x 360 units. The ring hangs from the top right corner by its own
  // top right corner: 640 - 64 = 576 and 360 - 64 = 296.
  EXPECT_EQ(ring->rectTransform()->canvasRect(), Rect(576, 296, 64, 64));

  // A bad value names the file, the object and the field.
  DataJson bad = doc;
  // Index 1 is the Image, after the RectTransform. Only the copy is changed, and the rest of it
  // stays valid, so the load can fail for this value alone.
  bad["objects"][0]["children"][0]["components"][1]["fields"]["imageType"] = "Round";
  EXPECT_FALSE(SceneFile::load(bad, "hud.json", engine().activeScene(), &error));
  EXPECT_NE(error.find("hud.json"), std::string::npos) << error;
  EXPECT_NE(error.find("imageType"), std::string::npos) << error;
}

TEST_F(UiSceneFileTest, SpritesAndSheetsByName) {
  namespace fs = std::filesystem;
  // The resource root is shared by the whole process, so the old one is kept here and put back at
  // the end.
  const fs::path oldRoot = Resources::root();
  const fs::path root = fs::path(PETSHOP_BINARY_DIR) / "ui_sprite_assets";
  // Names in scene files are relative to the "Resources" folder under the root and leave out the
  // extension: "Sprites/Pair" is Resources/Sprites/Pair.png.
  fs::create_directories(root / "Resources/Sprites");
  const std::vector<uint8_t> px(8 * 4 * 4, 200);
  ASSERT_TRUE(stbi_write_png((root / "Resources/Sprites/Pair.png").string().c_str(), 8, 4, 4,
                             px.data(), 8 * 4));
  Resources::setRoot(root);

  // Both arguments are pasted in as raw JSON. A string must therefore bring its own quotes, while
  // null and 7 go in bare, which lets the bad cases below pass values of the wrong kind.
  auto scene = [](const std::string& sprite, const std::string& sheet) {
    return DataJson::parse(R"({"format": "scene", "objects": [{"name": "Icon", "components": [
      {"type": "Image", "fields": {"sprite": )" +
                           sprite + R"(}},
      {"type": "Text", "fields": {"spriteSheet": )" +
                           sheet + R"(}}]}]})");
  };
  std::string error;
  // The suffix "#2x1" asks for a grid of 2 columns and 1 row, which is why the sheet below has two
  // sprites.
  ASSERT_TRUE(SceneFile::load(scene(R"("builtin:coin")", R"("Sprites/Pair#2x1")"), "icons.json",
                              engine().activeScene(), &error))
      << error;
  SceneObject* icon = engine().find("Icon");
  auto* image = icon->getComponent<ui::Image>();
  ASSERT_NE(image->sprite, nullptr);
  // A built-in sprite points into the texture of the icon sheet instead of having one of its own.
  EXPECT_EQ(image->sprite->texture, SpriteSheet::builtinIcons()->texture());
  auto* text = icon->getComponent<Text>();
  ASSERT_NE(text->spriteSheet, nullptr);
  EXPECT_EQ(text->spriteSheet->size(), 2u);
  // Saved back under the names they were read by.
  const DataJson saved = SceneFile::save(engine().activeScene());
  DataJson components;
  // Looks the object up by name, because the scene also holds others, such as the fixture's event
  // system.
  for (const auto& o : saved["objects"])
    if (o["name"] == "Icon") components = o["components"];
  ASSERT_EQ(components.size(), 3u) << saved.dump();  // the image, the text, their rectangle
  EXPECT_EQ(components.at(0).at("fields").at("sprite"), "builtin:coin");
  EXPECT_EQ(components.at(1).at("fields").at("spriteSheet"), "Sprites/Pair#2x1");

  // A failing pair of field values and a part of the message it must produce. Each row breaks one
  // field and leaves the other null, so the error can only come from the broken one.
  struct Bad {
    const char* sprite;
    const char* sheet;
    const char* message;
  } bad[] = {
      {R"("Sprites/Missing")", "null", "no image \"Sprites/Missing\""},
      {R"("builtin:star")", "null", "no built-in sprite \"star\""},
      {R"("../outside")", "null", "no image \"../outside\""},
      {"7", "null", "expected null, \"builtin:NAME\""},
      {"null", R"("Sprites/Pair#2y")", "expected a grid"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(
        SceneFile::load(scene(b.sprite, b.sheet), "icons.json", engine().activeScene(), &error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
    EXPECT_NE(error.find("icons.json"), std::string::npos) << error;
  }
  // The root is put back before its temporary folder is deleted, so it never points at a folder
  // that is gone.
  Resources::setRoot(oldRoot);
  fs::remove_all(root);
}

}  // namespace
}  // namespace engine::ui::testing
