// Rich text markup and text placement, inline sprites included.

#include <filesystem>
#include <fstream>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "json_file.h"
#include "ui_fixture.h"

namespace engine::ui {
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// TextRun and outside the anonymous one. Without it a failed comparison of runs would not print in
// this readable form.
void PrintTo(const TextRun& r, std::ostream* os) {
  *os << "{'" << r.text << "' sprite " << r.sprite << " rgba(" << r.style.color.r << ","
      << r.style.color.g << "," << r.style.color.b << "," << r.style.color.a << ") bold "
      << r.style.bold << " size " << r.style.size << "}";
}

}  // namespace engine::ui

namespace engine::ui::testing {
namespace {

const Color kWhite = Color::white();
const Color kRed{1, 0, 0, 1};
// Hex 80 is 128 of 255; writing the alpha as the same quotient lets the parsed colour be compared
// for equality.
const Color kGreenHalf{0, 1, 0, 128.0f / 255.0f};

// A text run carries sprite index -1. The default colour, weight and size must agree with
// TextStyle{}, which the parser test passes as its base style.
TextRun run(std::string text, Color c = kWhite, bool bold = false, float size = 14) {
  return {std::move(text), {c, bold, size}, -1};
}
// A sprite run has no text but still carries the colour and size in force at its tag, as the red
// sprite case shows.
TextRun sprite(int index, Color c = kWhite, float size = 14) {
  return {"", {c, false, size}, index};
}

struct ParseCase {
  const char* markup;
  std::vector<TextRun> expected;
};

TEST(RichText, ParsesTagsIntoStyledRuns) {
  const ParseCase cases[] = {
      {"plain", {run("plain")}},
      {"9<sprite index=0>", {run("9"), sprite(0)}},
      {"+12<sprite=3>!", {run("+12"), sprite(3), run("!")}},
      {"<color=#ff0000>red</color> back", {run("red", kRed), run(" back")}},
      {"<color=#00ff0080>half</color>", {run("half", kGreenHalf)}},
      {"<color=\"#FF0000\">quoted</color>", {run("quoted", kRed)}},
      {"<b>bold <size=30>big</size></b>",
       {run("bold ", kWhite, true), run("big", kWhite, true, 30)}},
      {"<color=#ff0000><sprite index=1></color>", {sprite(1, kRed)}},
      {"a<b></b>b", {run("ab")}},  // empty styled spans merge away
      // Not understood: kept as written.
      {"<i>x</i>", {run("<i>x</i>")}},
      {"<color=#zzzzzz>x", {run("<color=#zzzzzz>x")}},
      {"<sprite index=-1>", {run("<sprite index=-1>")}},
      {"a < b > c", {run("a < b > c")}},
      {"</b>stray", {run("</b>stray")}},
      {"unclosed <b", {run("unclosed <b")}},
  };
  // Whole run lists are compared, so an extra split or an unmerged neighbour with the same style
  // fails as surely as wrong text.
  for (const ParseCase& c : cases)
    EXPECT_EQ(parseRichText(c.markup, TextStyle{}), c.expected) << c.markup;
  EXPECT_EQ(stripRichText("<b>+5</b><sprite index=0>"), "+5");
}

class TextTest : public UiTest {
 protected:
  // Puts the text in a rectangle of the given size on a new canvas. The layout pass at the end
  // resolves that rectangle, so tests can call layout() at once. They may change fields
  // afterwards, since each later layout() call is expected to reflect them.
  Text* makeText(const std::string& s, Vec2 size) {
    Canvas* canvas = makeCanvas();
    SceneObject* o = create("Text", &canvas->object());
    place(o, {0, 0}, size);
    auto* t = o->addComponent<Text>();
    t->text = s;
    canvas->updateLayout();
    return t;
  }
};

TEST_F(TextTest, InlineSpriteIsDrawnFromTheSheetAtTheTextSize) {
  ASSERT_NE(Font::display(), nullptr) << "the house font is not installed";
  // 64 x 32 pixels cut into two columns and one row: sprite 1 is the right half, so its u0 is 32 /
  // 64 = 0.5.
  auto sheetImage = std::make_shared<::engine::Image>(64, 32, Color{1, 0.8f, 0, 1});
  auto sheet = SpriteSheet::fromGrid(sheetImage, 2, 1);
  Text* t = makeText("12<sprite index=1>", {400, 100});
  t->fontSize = 20;
  t->spriteSheet = sheet;
  const TextLayout l = t->layout();
  ASSERT_EQ(l.quads.size(), 3u);  // two digits and the coin
  const auto& coin = l.quads.back();
  EXPECT_EQ(coin.sprite, 1);
  EXPECT_EQ(coin.texture, sheet->texture());
  EXPECT_NEAR(coin.uv.u0, 0.5f, 1e-6f);
  EXPECT_NEAR(coin.max.y - coin.min.y, 20, 1e-3f);
  EXPECT_GT(coin.min.x, l.quads[1].max.x - 1e-3f);  // after the digits
  // Text and sprite land in separate draw commands (different textures).
  DrawList list;
  GeometrySink sink(list);
  t->populate(sink);
  // The two digits share the font atlas and so one command; the change of texture starts the
  // second.
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_EQ(list.commands[0].texture, Font::display()->atlas());
  EXPECT_EQ(list.commands[1].texture, sheet->texture());
  // A missing sprite index draws nothing and does not fail.
  t->text = "1<sprite index=9>";
  // The sheet has only sprites 0 and 1, so index 9 leaves just the quad of the digit.
  EXPECT_EQ(t->layout().quads.size(), 1u);
}

TEST_F(TextTest, OutlineRingsEveryGlyphUnderTheFacesAndScalesWithBestFit) {
  ASSERT_NE(Font::display(), nullptr) << "the house font is not installed";
  auto sheet = SpriteSheet::fromGrid(std::make_shared<::engine::Image>(32, 32, kWhite), 1, 1);
  Text* t = makeText("ab<sprite index=0>", {400, 100});
  t->fontSize = 20;
  t->color = kGreenHalf;
  t->spriteSheet = sheet;
  // Laid out before the outline is switched on, as the reference for positions, sizes and colours
  // below.
  const TextLayout plain = t->layout();
  ASSERT_EQ(plain.quads.size(), 3u);

  t->outlineWidth = 2;
  t->outlineColor = kRed;
  const TextLayout ringed = t->layout();
  ASSERT_EQ(ringed.quads.size(), 2u * 8 + 3) << "eight copies per glyph, none for the sprite";
  // The rims come glyph by glyph, eight quads each: 0 to 7 belong to the first letter and 8 to 15
  // to the second, hence i / 8 for the matching face.
  for (size_t i = 0; i < 16; ++i) {
    const TextLayout::Quad& o = ringed.quads[i];
    const TextLayout::Quad& face = plain.quads[i / 8];
    // The outline colour is opaque red, so the expected alpha is 1 times the 128 / 255 of the text
    // colour.
    EXPECT_EQ(o.color, (Color{1, 0, 0, kGreenHalf.a})) << "the glyph's alpha fades its rim";
    const Vec2 shift = o.min - face.min;
    EXPECT_NEAR(glm::length(shift), 2, 0.2f) << "quad " << i;
    EXPECT_LT(glm::length((o.max - o.min) - (face.max - face.min)), 1e-4f) << "the same size";
  }
  // The faces start after the 16 rim quads; the last of the three is the sprite, which also has to
  // stay where it was.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ringed.quads[16 + i].min, plain.quads[i].min) << "the faces come last, unmoved";
    EXPECT_EQ(ringed.quads[16 + i].color, plain.quads[i].color);
  }

  // Best fit at half the size halves the rim with the glyphs.
  t->bestFit = true;
  // Equal bounds force best fit to size 10. The rim of 2 was set for font size 20, so it becomes 2
  // * 10 / 20 = 1. Quad 0 is the first rim copy of the first letter and quad 16 its face.
  t->minSize = t->maxSize = 10;
  const TextLayout half = t->layout();
  ASSERT_EQ(half.quads.size(), 19u);
  EXPECT_NEAR(glm::length(half.quads[0].min - half.quads[16].min), 1, 0.1f);
}

TEST_F(TextTest, WrapsAlignsAndFitsTheRectangle) {
  ASSERT_NE(Font::display(), nullptr);
  Text* t = makeText("one two three four five six", {120, 300});
  t->fontSize = 20;
  TextLayout l = t->layout();
  ASSERT_GT(l.lines.size(), 1u);
  for (const std::string& line : l.lines) EXPECT_EQ(line.find("  "), std::string::npos);
  EXPECT_LE(l.size.x, 120.01f);
  // Joining the lines with single spaces must give back the input, which shows that a wrap uses up
  // just the space it breaks at and loses no word.
  std::string joined;
  for (auto& line : l.lines) joined += (joined.empty() ? "" : " ") + line;
  EXPECT_EQ(joined, "one two three four five six");

  // Explicit breaks always start a line; without wrapping lines run long.
  t->text = "first\nsecond line is long";
  t->wrap = false;
  l = t->layout();
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[1], "second line is long");
  // Nothing is cut when wrapping is off; the line wider than the 120 units is only reported
  // through this flag.
  EXPECT_FALSE(l.fits);

  // The nine alignments place the block inside the rectangle.
  t->text = "Hi";
  t->wrap = true;
  struct AlignCase {
    TextAnchor anchor;
    int h, v;  // -1 left/bottom, 0 centre, 1 right/top
  } aligns[] = {{TextAnchor::UpperLeft, -1, 1},   {TextAnchor::UpperCenter, 0, 1},
                {TextAnchor::UpperRight, 1, 1},   {TextAnchor::MiddleLeft, -1, 0},
                {TextAnchor::MiddleCenter, 0, 0}, {TextAnchor::MiddleRight, 1, 0},
                {TextAnchor::LowerLeft, -1, -1},  {TextAnchor::LowerCenter, 0, -1},
                {TextAnchor::LowerRight, 1, -1}};
  const Rect r = t->rectTransform()->rect();
  for (const AlignCase& a : aligns) {
    t->alignment = a.anchor;
    l = t->layout();
    // Grows a box around the glyph quads, whose centre is then compared with the place the anchor
    // asks for.
    Vec2 mn = l.quads.front().min, mx = l.quads.front().max;
    for (auto& q : l.quads) mn = glm::min(mn, q.min), mx = glm::max(mx, q.max);
    const float cx = (mn.x + mx.x) / 2, cy = (mn.y + mx.y) / 2;
    // Left and right anchors put the block's edge on the rectangle's edge, so the centre lies half
    // the block width inside it. The tolerance of 3 leaves room for glyph quads that do not fill
    // the measured width exactly.
    const float wantX = a.h < 0   ? r.x + l.size.x / 2
                        : a.h > 0 ? r.x + r.width - l.size.x / 2
                                  : r.x + r.width / 2;
    EXPECT_NEAR(cx, wantX, 3) << int(a.anchor);
    // Vertically only the zone is checked. In the 300 high rectangle the centre must lie more than
    // 240 above the bottom for the upper anchors, within 8 of 150 for the middle ones and below 60
    // for the lower ones.
    if (a.v > 0) {
      EXPECT_GT(cy, r.y + r.height * 0.8f) << int(a.anchor);
    } else if (a.v == 0) {
      EXPECT_NEAR(cy, r.y + r.height / 2, 8) << int(a.anchor);
    } else {
      EXPECT_LT(cy, r.y + r.height * 0.2f) << int(a.anchor);
    }
  }
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
  ASSERT_NE(Font::display(), nullptr);
  Text* t = makeText("Balance 12345", {300, 60});
  t->bestFit = true;
  t->minSize = 8;
  t->maxSize = 200;
  const TextLayout l = t->layout();
  EXPECT_TRUE(l.fits);
  // Strictly between the bounds, so the size was really searched for and is not just one of the
  // limits.
  EXPECT_GT(l.fontSize, 8);
  EXPECT_LT(l.fontSize, 200);
  // A copy with best fit off and a size one larger must overflow, which proves the chosen size is
  // the largest to within one unit. The original's rectangle is passed in so that both are
  // measured against the same space.
  Text bigger = *t;
  bigger.bestFit = false;
  bigger.fontSize = l.fontSize + 1;
  EXPECT_FALSE(bigger.layout(t->rectTransform()->rect()).fits);
  // Too long even at the smallest size: the smallest size is used.
  t->text = std::string(400, 'W');
  EXPECT_EQ(t->layout().fontSize, 8);
}

TEST(FontLoading, MissingOrBrokenFilesFailWithTheirName) {
  LogCapture log;
  EXPECT_EQ(Font::load("/nonexistent/font.ttf"), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "/nonexistent/font.ttf"));
  const std::string junk = std::string(PETSHOP_BINARY_DIR) + "/junk_font.ttf";
  { std::ofstream(junk) << "not a font"; }
  // The braces around the stream above close it, so the junk is on disk before the font loader
  // reads it.
  EXPECT_EQ(Font::load(junk), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "junk_font.ttf"));
  // The same junk goes through the image loader, which answers with the placeholder where the font
  // loader returns null.
  EXPECT_EQ(loadImageFile(junk)->rgba, placeholderImage()->rgba);
  EXPECT_TRUE(log.contains(LogLevel::Error, "cannot be decoded"));
}

// The display font draws every character of the shipped text tables itself (German and
// Russian included), not through its fallback.
TEST(DisplayFont, HasEveryCharacterOfTheTextTables) {
  const std::shared_ptr<Font> font = Font::display();
  ASSERT_NE(font, nullptr) << "no font installed";
  // A display font without a fallback means that the intended font is absent, and checking its
  // glyphs would say nothing about the shipped one. This test then fails, while the fallback test
  // further down skips.
  ASSERT_NE(font->fallback(), nullptr) << "the display font is not installed (fonts-comfortaa)";
  const std::filesystem::path tables =
      std::filesystem::path(PETSHOP_SOURCE_DIR) / "assets/Resources/LanguageText";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tables)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    const nlohmann::json table = ::testing::readJsonFile(entry.path());
    for (const auto& row : table.at("data")) {
      const std::string text = row.at("text");
      for (char32_t c : decodeUtf8(text)) {
        // Control characters such as line breaks have no glyph to look for.
        if (c >= U' ') {
          EXPECT_TRUE(font->hasGlyph(c)) << entry.path().filename() << " " << row.at("key")
                                         << ": U+" << std::hex << uint32_t(c);
        }
      }
    }
  }
  // Guards against a loop that passes because it found nothing to read. Adding or removing a
  // language table means changing this number.
  EXPECT_EQ(files, 3);
}

// A character the display font lacks comes from the reading font's atlas; one that neither
// has is the display font's question mark.
TEST_F(TextTest, TheReadingFontDrawsWhatTheDisplayFontLacks) {
  const std::shared_ptr<Font> font = Font::display();
  ASSERT_NE(font, nullptr);
  if (!font->fallback()) GTEST_SKIP() << "the display font is not installed";
  // These two checks pin down what the test assumes about the fonts. If a font gains or loses the
  // arrow, it stops here and not at a puzzling texture mismatch below.
  ASSERT_FALSE(font->hasGlyph(U'\u25BA'));
  ASSERT_TRUE(font->fallback()->hasGlyph(U'\u25BA'));
  Text* t = makeText("a\u25BAb\u4E2D", {400, 100});
  t->fontSize = 20;
  const TextLayout l = t->layout();
  ASSERT_EQ(l.quads.size(), 4u);
  EXPECT_EQ(l.quads[0].texture, font->atlas());
  EXPECT_EQ(l.quads[1].texture, font->fallback()->atlas());
  EXPECT_EQ(l.quads[2].texture, font->atlas());
  EXPECT_EQ(l.quads[3].texture, font->atlas());
  // Being in the display atlas is not enough, as any of its glyphs would be; the texture
  // coordinate shows that it is the question mark.
  EXPECT_EQ(l.quads[3].uv.u0, font->glyph(U'?').uv.u0);
  EXPECT_GT(l.quads[1].min.x, l.quads[0].max.x - 1) << "the pen moves on by its own advance";
  EXPECT_GT(l.quads[2].min.x, l.quads[1].max.x - 1);
}

}  // namespace
}  // namespace engine::ui::testing
