/*
 * Builds a language picker in code: a button with the current flag and a name, and a list with a
 * row per language that slides out of a clipped slot. The flags are painted pixel by pixel into
 * small images instead of being loaded. The list, the row template and the button are put together
 * while inactive and handed to LangButton, which spawns the rows; only then does the panel get its
 * SlidingPanel and become active. A press on the button goes to that panel's ShowMenu.
 */
#include "quarn/localization/language_menu.h"

#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "quarn/localization/languages.h"
#include "quarn/localization/localized_ui.h"

namespace Quarn {

namespace {

using engine::Color;
using engine::Vec2;

constexpr int kFlagW = 48, kFlagH = 32;  // pixels

// Splits 0xRRGGBB into channels from 0 to 1 with full alpha: 0xFF8C42 has the bytes 255, 140 and
// 66, so it gives about 1.0, 0.55 and 0.26.
Color Hex(uint32_t rgb) {
  return {float((rgb >> 16) & 255) / 255, float((rgb >> 8) & 255) / 255, float(rgb & 255) / 255, 1};
}

// Pixels outside the image are dropped, so the painters need no bounds checks. Channels must lie
// between 0 and 1 to fit a byte, and alpha is written as opaque whatever the colour holds.
void Put(engine::Image& img, int x, int y, Color col) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
  uint8_t* p = img.pixel(x, y);
  p[0] = uint8_t(col.r * 255), p[1] = uint8_t(col.g * 255), p[2] = uint8_t(col.b * 255);
  p[3] = 255;
}

// Three horizontal stripes, top to bottom.
void Stripes(engine::Image& img, Color a, Color b, Color c) {
  // Comparing y * 3 with the height avoids rounding a stripe height. At 32 rows, 0 to 10 take a
  // (10 * 3 = 30), 11 to 21 take b (21 * 3 = 63, under 64) and the last ten take c.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      Put(img, x, y, y * 3 < img.height ? a : y * 3 < img.height * 2 ? b : c);
}

// A blue field with white and red diagonals and a white-edged red cross.
void Union(engine::Image& img) {
  const Color blue = Hex(0x012169), white = Color::white(), red = Hex(0xC8102E);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Positions become fractions of the image, so the pattern keeps its proportions at another
      // size. d1 is 0 on the diagonal where u equals v, d2 on the opposite one.
      const float u = float(x) / img.width, v = float(y) / img.height;
      const float d1 = std::abs(u - v), d2 = std::abs(u - (1 - v));
      Color col = blue;
      // Each later test paints over the earlier ones, so their order is the layering: white
      // diagonals, red diagonals, white cross, red cross. Pixel (20, 4) of 48 by 32 has u = 0.417,
      // so it is 0.083 from the middle: inside 0.11 but outside 0.065, which leaves it white.
      if (d1 < 0.09f || d2 < 0.09f) col = white;
      if (d1 < 0.03f || d2 < 0.03f) col = red;
      // The limits differ because u spans 48 pixels and v only 32: 0.11 * 48 and 0.17 * 32 are
      // both a little over 5, so the two arms look equally thick.
      if (std::abs(u - 0.5f) < 0.11f || std::abs(v - 0.5f) < 0.17f) col = white;
      if (std::abs(u - 0.5f) < 0.065f || std::abs(v - 0.5f) < 0.1f) col = red;
      Put(img, x, y, col);
    }
}

// Any other language: a grey field with a light band.
void Plain(engine::Image& img) {
  Stripes(img, Hex(0x9AA5B1), Hex(0xE4E7EB), Hex(0x9AA5B1));
}

// Both anchors get the same point, so size is the full size of the rectangle and not a margin
// added to a stretched parent.
engine::ui::RectTransform* Rect(engine::SceneObject* o, Vec2 anchor, Vec2 pivot, Vec2 pos,
                                Vec2 size) {
  auto* rt = o->addComponent<engine::ui::RectTransform>();
  rt->setAnchors(anchor, anchor);
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

}  // namespace

// Returns one sprite per entry in the order given, so result[i] belongs to languages[i]. The
// default case keeps that pairing for languages without a pattern of their own.
std::vector<std::shared_ptr<const engine::ui::Sprite>> LanguageMenu::Flags(
    const std::vector<Language>& languages) {
  std::vector<std::shared_ptr<const engine::ui::Sprite>> out;
  for (Language lang : languages) {
    auto img = std::make_shared<engine::Image>(kFlagW, kFlagH);
    switch (lang) {
      case Language::English:
        Union(*img);
        break;
      case Language::Russian:
        Stripes(*img, Color::white(), Hex(0x0039A6), Hex(0xD52B1E));
        break;
      case Language::German:
        Stripes(*img, Hex(0x000000), Hex(0xDD0000), Hex(0xFFCE00));
        break;
      default:
        Plain(*img);
    }
    // A dark edge, so a white stripe does not melt into a white panel.
    const Color edge = Hex(0x3A2A10);
    // Drawn after the pattern, because it overwrites the outermost pixel on all four sides.
    for (int x = 0; x < img->width; ++x) Put(*img, x, 0, edge), Put(*img, x, img->height - 1, edge);
    for (int y = 0; y < img->height; ++y) Put(*img, 0, y, edge), Put(*img, img->width - 1, y, edge);
    out.push_back(engine::ui::Sprite::fromImage(img, EnumName(lang)));
  }
  return out;
}

// For "Language: English" the separator is found at 8, ten characters go and "English" is left. A
// line without ": " is returned whole.
std::string LanguageMenu::SelfName(Language lang) {
  // The button's line is "Language: name" in the language itself; a row shows the name.
  std::string line = LangButton::GetLangText(lang);
  if (const size_t colon = line.find(": "); colon != std::string::npos) line.erase(0, colon + 2);
  return line;
}

void LanguageMenu::onCreate() {
  const std::vector<Language>& languages = Languages::available_languages();
  engine::Engine& eng = engine::Engine::get();
  engine::SceneObject& self = object();
  const float gap = 12, nameW = 220, labelH = 40;
  const Color ink = Hex(0x3A2A10);

  // The list: one row per language, a flag and its self-name.
  const Vec2 rowSize{gap + flagSize.x + gap + nameW, flagSize.y + gap};
  // Room for the rows and the gaps around them: three languages need three rows and four gaps,
  // which matches the column's spacing and padding below. Change these together or the rows no
  // longer fit.
  const float panelW = rowSize.x + 2 * gap;
  const float panelH = (rowSize.y + gap) * float(languages.size()) + gap;
  // The list slides out of a clipped slot: under the button's name, or above the button.
  engine::SceneObject* slot = eng.createObject("LanguageSlot", &self);
  // The sideways shift of one gap cancels the column's padding, so the rows line up with the edge
  // of this object. Opening down, the slot starts below the flag and the label, with 4 units to
  // spare after the label's own offset of 4.
  if (opensUp)
    Rect(slot, {0, 1}, {0, 0}, {-gap, gap}, {panelW, panelH});
  else
    Rect(slot, {1, 1}, {1, 1}, {gap, -(flagSize.y + labelH + 8)}, {panelW, panelH});
  // The slot only clips: a closed list must not take presses on what lies under its slot.
  auto* clip = slot->addComponent<engine::ui::Image>();
  clip->color = Color::clear();
  clip->raycastTarget = false;
  slot->addComponent<engine::ui::Mask>()->showMaskGraphic = false;

  engine::SceneObject* panelObj = eng.createObject("LanguagePanel", slot);
  // Stays inactive until SlidingPanel has its direction and duration at the end of this method.
  panelObj->setActive(false);
  // The closed panel is parked just outside the slot, where the mask hides it: below when it opens
  // up, above when it opens down. slide_direction has to point back into the slot.
  if (opensUp)
    Rect(panelObj, {0.5f, 0}, {0.5f, 1}, {0, 0}, {panelW, panelH});
  else
    Rect(panelObj, {0.5f, 1}, {0.5f, 0}, {0, 0}, {panelW, panelH});
  panelObj->addComponent<engine::ui::Image>()->color = Hex(0xF3E6D3);
  auto* scroll = panelObj->addComponent<engine::ui::ScrollRect>();
  scroll->horizontal = false;
  engine::SceneObject* content = eng.createObject("Content", panelObj);
  auto* contentRect = Rect(content, {0.5f, 1}, {0.5f, 1}, {0, 0}, {panelW, panelH});
  scroll->content = contentRect->ref<engine::ui::RectTransform>();
  auto* column = content->addComponent<engine::ui::VerticalLayoutGroup>();
  column->spacing = gap;
  column->padding = {gap, gap, gap, gap};
  column->childAlignment = engine::ui::TextAnchor::UpperCenter;
  content->addComponent<engine::ui::ToggleGroup>();

  // One row: the row is the toggle; its fill (drawn under the flag and the name) shows while
  // it is the current language.
  engine::SceneObject* templ = eng.createObject("ToggleTemplate", content);
  // Not activated again in this method: it is only the pattern handed to LangButton as
  // toggle_template.
  templ->setActive(false);
  Rect(templ, {0.5f, 1}, {0.5f, 1}, {0, 0}, rowSize);
  templ->addComponent<engine::ui::Image>()->color = Hex(0xFFFBF5);
  engine::SceneObject* mark = eng.createObject("Mark", templ);
  Rect(mark, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, rowSize);
  auto* fill = mark->addComponent<engine::ui::Image>();
  fill->color = Hex(0xFF8C42);
  // The fill, the flag and the name all ignore presses, which leaves the row's own image, on the
  // object with the Toggle, to take them.
  fill->raycastTarget = false;
  engine::SceneObject* flagObj = eng.createObject("Flag", templ);
  Rect(flagObj, {0, 0.5f}, {0, 0.5f}, {gap, 0}, flagSize);
  flagObj->addComponent<engine::ui::Image>()->raycastTarget = false;
  engine::SceneObject* nameObj = eng.createObject("Name", templ);
  // Starts after a gap, the flag and a second gap; with nameW added, this uses up rowSize.x
  // exactly.
  Rect(nameObj, {0, 0.5f}, {0, 0.5f}, {2 * gap + flagSize.x, 0}, {nameW, rowSize.y});
  auto* rowName = nameObj->addComponent<engine::ui::Text>();
  rowName->fontSize = 28;
  rowName->alignment = engine::ui::TextAnchor::MiddleLeft;
  rowName->color = ink;
  rowName->raycastTarget = false;
  auto* toggle = templ->addComponent<engine::ui::Toggle>();
  toggle->graphic = engine::Ref<engine::ui::Graphic>(fill);
  templ->addComponent<LangToggle>();

  // The button: the current flag, and its self-name under it or beside it.
  engine::SceneObject* buttonObj = eng.createObject("LanguageButton", &self);
  // Inactive while LangButton's flags and references are filled in; it is activated just before
  // SpawnToggles.
  buttonObj->setActive(false);
  if (nameBeside)
    Rect(buttonObj, {0, 0.5f}, {0, 0.5f}, {0, 0}, flagSize);
  else
    Rect(buttonObj, {1, 1}, {1, 1}, {0, 0}, flagSize);
  buttonObj->addComponent<engine::ui::Image>();
  auto* button = buttonObj->addComponent<engine::ui::Button>();
  engine::SceneObject* label = eng.createObject("LanguageName", buttonObj);
  if (nameBeside)
    Rect(label, {1, 0.5f}, {0, 0.5f}, {16, 0}, {300, labelH});
  else
    Rect(label, {1, 0}, {1, 1}, {0, -4}, {300, labelH});
  auto* name = label->addComponent<engine::ui::Text>();
  name->fontSize = nameBeside ? 30 : 24;
  name->alignment =
      nameBeside ? engine::ui::TextAnchor::MiddleLeft : engine::ui::TextAnchor::MiddleRight;
  name->color = ink;
  name->raycastTarget = false;
  auto* langButton = buttonObj->addComponent<LangButton>();
  langButton->lang_array = Flags(languages);
  langButton->language_text = name->ref<engine::ui::Text>();
  langButton->toggles_parrent = engine::Ref<engine::SceneObject>(content);
  langButton->toggle_template = engine::Ref<engine::SceneObject>(templ);
  buttonObj->setActive(true);
  langButton->SpawnToggles();

  auto* panel = panelObj->addComponent<SlidingPanel>();
  panel->slide_direction = {0, opensUp ? 1.0f : -1.0f};
  panel->sliderDeuration = 0.3f;
  panelObj->setActive(true);
  // Holds a reference instead of the raw pointer, so a press after the panel is gone does nothing.
  button->onClick.add([ref = panel->ref<SlidingPanel>()] {
    if (SlidingPanel* p = ref.get()) p->ShowMenu();
  });
}

}  // namespace Quarn
