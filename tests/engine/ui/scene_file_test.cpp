// Canvas trees written in scene files.

#include "engine/data/scene_file.h"
#include "engine/ui/ui_types.h"
#include "ui_fixture.h"

namespace engine::ui::testing {
namespace {

class UiSceneFileTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    registerTypes();
  }
};

TEST_F(UiSceneFileTest, HudFromAFile) {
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
  EXPECT_EQ(ring->type, ui::Image::Type::Filled);
  EXPECT_FLOAT_EQ(ring->fillAmount, 0.5f);
  EXPECT_EQ(engine().find("Canvas/Check")->getComponent<Toggle>()->graphic.get(), ring);
  canvas->updateLayout();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);  // 1280 x 720 over 640 x 360
  EXPECT_EQ(ring->rectTransform()->canvasRect(), Rect(576, 296, 64, 64));

  // A bad value names the file, the object and the field.
  DataJson bad = doc;
  bad["objects"][0]["children"][0]["components"][1]["fields"]["imageType"] = "Round";
  EXPECT_FALSE(SceneFile::load(bad, "hud.json", engine().activeScene(), &error));
  EXPECT_NE(error.find("hud.json"), std::string::npos) << error;
  EXPECT_NE(error.find("imageType"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::ui::testing
