// What the canvas hands to the renderer each frame, and sprites read from files.

#include <cstdio>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "ui_fixture.h"

namespace engine::ui::testing {
namespace {

class RuntimeTest : public UiTest {};

// Lists come out by ascending sorting order whatever the order of creation: Hud (10) is made
// before Back (-5) but is queued after it, and the world canvas with its order 0 falls between
// them. The label follows the canvases.
TEST_F(RuntimeTest, EveryFrameQueuesCanvasesThenLabels) {
  Display::Viewer window;  // lists are built for someone who looks
  Canvas* hud = makeCanvas("Hud", 10);
  makeImage(&hud->object(), "Bar", {0, 0}, {50, 50});
  Canvas* back = makeCanvas("Back", -5);
  makeImage(&back->object(), "Bg", {0, 0}, {1280, 720});
  makeCanvas("Empty", 0);  // draws nothing: no list
  SceneObject* world = create("Sign");
  world->transform().setPosition({1, 2, 3});
  world->addComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  rectOf(*world)->sizeDelta = {100, 50};
  makeImage(world, "Board", {0, 0}, {100, 50});
  SceneObject* pet = create("Pet");
  pet->transform().setPosition({4, 0, 0});
  auto* label = pet->addComponent<WorldLabel>();
  label->text = "3";
  label->offset = {0, 1, 0};

  step();
  auto& lists = DrawQueue::lists();
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists[0].sortingOrder, -5);
  EXPECT_FALSE(lists[0].worldSpace);
  EXPECT_TRUE(lists[1].worldSpace);  // the world canvas, order 0
  EXPECT_EQ(Vec3(lists[1].model[3]), Vec3(1, 2, 3));
  EXPECT_EQ(lists[2].sortingOrder, 10);
  EXPECT_TRUE(lists[3].worldSpace);  // the label, at its object plus the offset
  EXPECT_EQ(Vec3(lists[3].model[3]), Vec3(4, 1, 0));
  // The label queues its list even without a font, so the count above holds either way; only the
  // glyph indices depend on the font.
  if (Font::display()) {
    EXPECT_FALSE(lists[3].indices.empty());
  }
  // Each frame replaces the lists of the one before (a renderer may also clear them).
  step();
  EXPECT_EQ(DrawQueue::lists().size(), 4u);
  for (const DrawList& l : DrawQueue::lists()) {
    // Commands must tile the index buffer: each starts where the one before ended, and together
    // they reach its end. Counts of 6 and 12 must start at 0 and 6 and fill 18 indices, so nothing
    // is skipped or drawn twice.
    uint32_t covered = 0;
    for (const DrawCommand& c : l.commands) {
      EXPECT_EQ(c.firstIndex, covered);
      covered += c.indexCount;
    }
    EXPECT_EQ(covered, l.indices.size());
  }
}

TEST_F(RuntimeTest, LabelsAreLaidOutAgainOnlyWhenTheirTextChanges) {
  if (!Font::display()) GTEST_SKIP() << "no house font";
  SceneObject* pet = create("Pet");
  auto* label = pet->addComponent<WorldLabel>();
  label->text = "12";
  // Headless: nothing is built at all.
  step();
  EXPECT_TRUE(DrawQueue::lists().empty());

  Display::Viewer window;
  step();
  ASSERT_EQ(DrawQueue::lists().size(), 1u);
  // A copy, not a reference, because the next step() replaces the lists.
  const std::vector<UiVertex> twelve = DrawQueue::lists()[0].vertices;
  // Moving keeps the glyphs and moves the model.
  pet->transform().setPosition({3, 0, 0});
  step();
  ASSERT_EQ(DrawQueue::lists().size(), 1u);
  EXPECT_EQ(Vec3(DrawQueue::lists()[0].model[3]), Vec3(3, 0, 0));
  EXPECT_EQ(DrawQueue::lists()[0].vertices.size(), twelve.size());
  // A new text, colour or size shows at once.
  label->text = "123";
  step();
  EXPECT_GT(DrawQueue::lists()[0].vertices.size(), twelve.size());
  label->color = Color(1, 0, 0);
  step();
  EXPECT_EQ(DrawQueue::lists()[0].vertices[0].color, Color(1, 0, 0));
}

TEST_F(RuntimeTest, ALiftedLabelStopsJustBehindACharacterStandingInFrontOfIt) {
  if (!Font::display()) GTEST_SKIP() << "no house font";
  Display::Viewer window;
  WorldLabel::setCameraRotation(Quat(1, 0, 0, 0));
  WorldLabel::setCameraPosition({0, 0, -10});  // looking along +z at the label
  auto* label = create("Sign")->addComponent<WorldLabel>();
  label->text = "HAMSTER";
  label->lift = 1;
  SceneObject* hero = create("Hero");
  auto* occluder = hero->addComponent<LabelOccluder>();
  // With radius 0.2 a hero at z -0.5 lets the label come to -0.5 + 0.2 = -0.3. At z -0.1 the sum
  // is +0.1, behind the label's own place, so it stays at 0 rather than being pushed away from the
  // camera.
  occluder->radius = 0.2f;
  occluder->height = 2;
  struct Case {
    const char* what;
    Vec3 hero;
    float labelZ;  // where the label is drawn
  };
  const Case cases[] = {
      {"in front, within the lift: stops a radius behind him", {0, -1, -0.5f}, -0.3f},
      {"in front, touching the label: not lifted at all", {0, -1, -0.1f}, 0},
      {"in front, beyond the lift: full lift", {0, -1, -3}, -1},
      {"behind the label: full lift", {0, -1, 0.5f}, -1},
      {"beside the text: full lift", {4, -1, -0.5f}, -1},
      {"below the text: full lift", {0, -4, -0.5f}, -1},
  };
  // One label and one hero serve all the cases: the text stays the same, so the lift has to be
  // worked out again each frame from the hero's position.
  for (const Case& c : cases) {
    hero->transform().setPosition(c.hero);
    step();
    ASSERT_EQ(DrawQueue::lists().size(), 1u);
    EXPECT_NEAR(DrawQueue::lists()[0].model[3].z, c.labelZ, 1e-4f) << c.what;
  }
  hero->setActive(false);
  step();
  EXPECT_NEAR(DrawQueue::lists()[0].model[3].z, -1, 1e-4f) << "a hidden character stops nothing";
  WorldLabel::setCameraPosition({0, 0, 0});
}

// Records what the components saw of one key each frame.
class KeyWatcher : public Component {
 public:
  std::vector<std::string> seen;
  void update() override {
    // Starting from a std::string makes the + signs join text instead of adding pointers. A frame
    // in which the key goes down reads "pressedheld", and one without any key state adds an empty
    // string, so seen has an entry for each update.
    seen.push_back(std::string(Input::pressed(Key::Space) ? "pressed" : "") +
                   (Input::held(Key::Space) ? "held" : "") +
                   (Input::released(Key::Space) ? "released" : ""));
  }
};

// The press and the release each last one frame: two frames with the key down read pressed and
// held, then held alone, and two with it up read released, then nothing.
TEST_F(RuntimeTest, InputFedBetweenFramesIsSeenByTheNextFrameOnly) {
  auto* watcher = create("Watcher")->addComponent<KeyWatcher>();
  Input::setKey(Key::Space, true);
  step(2);
  Input::setKey(Key::Space, false);
  step(2);
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"pressedheld", "held", "released", ""}));
}

TEST_F(RuntimeTest, SpritesAndSheetsFromPngFiles) {
  const std::string path = std::string(PETSHOP_BINARY_DIR) + "/sheet_test.png";
  // Two 4 x 4 cells: red, then green.
  std::vector<uint8_t> px(8 * 4 * 4, 255);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      // Pixel (x, y) starts at byte (y * 8 + x) * 4, so (4, 1), the first green one of the second
      // row, is at 48. Alpha keeps the 255 of the fill.
      uint8_t* p = &px[size_t(y * 8 + x) * 4];
      p[0] = x < 4 ? 255 : 0;
      p[1] = x < 4 ? 0 : 255;
      p[2] = 0;
    }
  ASSERT_TRUE(stbi_write_png(path.c_str(), 8, 4, 4, px.data(), 8 * 4));

  auto sprite = Sprite::load(path);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->size(), Vec2(8, 4));
  EXPECT_EQ(sprite->name, "sheet_test");
  auto sheet = SpriteSheet::loadGrid(path, 2, 1);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->size(), 2u);
  const Sprite* green = sheet->get(1);
  ASSERT_NE(green, nullptr);
  // The second cell starts at x = 4, so sampling at the sprite's own x reads green; a sprite left
  // at 0 would read red.
  EXPECT_EQ(green->texture->getPixel(int(green->x), 0), Color(0, 1, 0, 1));
  EXPECT_EQ(sheet->get(2), nullptr);

  LogCapture log;
  EXPECT_EQ(Sprite::load(path + ".missing"), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "sheet_test.png.missing"));
  // Zero columns cannot form a grid: the load gives null and logs an error even though the file
  // exists, which is why the file is removed only after this.
  EXPECT_EQ(SpriteSheet::loadGrid(path, 0, 1), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "columns and rows"));
  std::remove(path.c_str());

  // Without any art, texts still have their coin: the built-in icons are the default sheet.
  auto icons = SpriteSheet::builtinIcons();
  ASSERT_EQ(SpriteSheet::defaultSheet(), icons);
  EXPECT_EQ(icons->indexOf("coin"), 0);
  const auto coin = icons->share(0);
  ASSERT_NE(coin, nullptr);
  EXPECT_GT(coin->texture->getPixel(32, 32).a, 0.99f);  // opaque face
  EXPECT_EQ(coin->texture->getPixel(0, 0).a, 0);        // transparent corner
  EXPECT_EQ(icons->share(7), nullptr);
}

}  // namespace
}  // namespace engine::ui::testing
