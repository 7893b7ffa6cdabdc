/*
 * Builds the whole language picker in code when the component is created. Flags are painted pixel
 * by pixel into small images and wrapped as sprites, which LangButton receives along with the list
 * and the template for its toggles. The button and the sliding panel are each kept inactive while
 * their components are added and filled, then switched on. The rows are spawned before the panel
 * is activated, and the button's click handler is connected last.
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

// Takes 0xRRGGBB and returns channels in 0..1 with full alpha: 0xFF8C42 gives 255/255 = 1, 140/255
// = 0.549 and 66/255 = 0.259.
Color Hex(uint32_t rgb) {
  return {float((rgb >> 16) & 255) / 255, float((rgb >> 8) & 255) / 255, float(rgb & 255) / 255, 1};
}

void Put(engine::Image& img, int x, int y, Color col) {
  // Points outside the image are ignored, so a painter may overshoot its edges.
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
  uint8_t* p = img.pixel(x, y);
  // The cast does not clamp, so channels have to be within 0..1 already.
  p[0] = uint8_t(col.r * 255), p[1] = uint8_t(col.g * 255), p[2] = uint8_t(col.b * 255);
  p[3] = 255;
}

// Three horizontal stripes, top to bottom.
void Stripes(engine::Image& img, Color a, Color b, Color c) {
  // Comparing y * 3 avoids a rounded stripe height: with 32 rows, rows 0 to 10 get a, 11 to 21 get
  // b and 22 to 31 get c.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      Put(img, x, y, y * 3 < img.height ? a : y * 3 < img.height * 2 ? b : c);
}

// A blue field with white and red diagonals and a white-edged red cross.
void Union(engine::Image& img) {
  const Color blue = Hex(0x012169), white = Color::white(), red = Hex(0xC8102E);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Coordinates are scaled to 0..1, so the diagonals run corner to corner whatever the image's
      // proportions. d1 and d2 measure how far the pixel is from each of them.
      const float u = float(x) / img.width, v = float(y) / img.height;
      const float d1 = std::abs(u - v), d2 = std::abs(u - (1 - v));
      Color col = blue;
      // Later tests overwrite earlier ones, so the order is the layering: white diagonals, red
      // diagonals, white cross, red cross. The centre pixel (24, 16) passes every test and ends
      // red.
      if (d1 < 0.09f || d2 < 0.09f) col = white;
      if (d1 < 0.03f || d2 < 0.03f) col = red;
      // The two limits differ because the image is wider than high: 0.11 of 48 and 0.17 of 32 are
      // both a little over 5 pixels, which makes the arms about equally thick.
      if (std::abs(u - 0.5f) < 0.11f || std::abs(v - 0.5f) < 0.17f) col = white;
      if (std::abs(u - 0.5f) < 0.065f || std::abs(v - 0.5f) < 0.1f) col = red;
      Put(img, x, y, col);
    }
}

// Any other language: a grey field with a light band.
void Plain(engine::Image& img) {
  Stripes(img, Hex(0x9AA5B1), Hex(0xE4E7EB), Hex(0x9AA5B1));
}

// Both anchors share one point, so the size is given outright and does not stretch with the
// parent.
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

// Sprites come out in the order of the list, each with its own image and named after its enum
// member. The name matters: every language without a case below gets the same picture.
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
    out.push_back(engine::ui::Sprite::fromImage(img, EnumName(lang)));
  }
  return out;
}

void LanguageMenu::onCreate() {
  const std::vector<Language>& languages = Languages::available_languages();
  engine::Engine& eng = engine::Engine::get();
  engine::SceneObject& self = object();
  const float gap = 12;

  // The panel slides down out of a clipped slot under the button.
  const float rowH = flagSize.y + gap;
  // Fits the layout below: with flags 64 high and three languages, 3 * 76 + 12 = 240, which is
  // three flags, two gaps between them and a padding of 12 at each end.
  const float panelH = rowH * float(languages.size()) + gap;
  engine::SceneObject* slot = eng.createObject("LanguageSlot", &self);
  // The slot is two gaps wider than a flag and shifted right by one, which centres it under the
  // button. The 48 units clear the name label, which ends 44 below the flag.
  Rect(slot, {1, 1}, {1, 1}, {gap, -(flagSize.y + 48)}, {flagSize.x + 2 * gap, panelH});
  // The image only gives the mask its area and is not drawn itself.
  slot->addComponent<engine::ui::Image>()->color = Color::clear();
  slot->addComponent<engine::ui::Mask>()->showMaskGraphic = false;

  engine::SceneObject* panelObj = eng.createObject("LanguagePanel", slot);
  panelObj->setActive(false);
  // The panel's bottom edge sits on the slot's top edge, so it starts wholly above the slot and is
  // clipped away. Moving down by its own height fills the slot.
  Rect(panelObj, {0.5f, 1}, {0.5f, 0}, {0, 0}, {flagSize.x + 2 * gap, panelH});
  panelObj->addComponent<engine::ui::Image>()->color = Color{1, 1, 1, 0.85f};
  auto* scroll = panelObj->addComponent<engine::ui::ScrollRect>();
  scroll->horizontal = false;
  engine::SceneObject* content = eng.createObject("Content", panelObj);
  auto* contentRect = Rect(content, {0.5f, 1}, {0.5f, 1}, {0, 0}, {flagSize.x + 2 * gap, panelH});
  scroll->content = contentRect->ref<engine::ui::RectTransform>();
  auto* column = content->addComponent<engine::ui::VerticalLayoutGroup>();
  column->spacing = gap;
  column->padding = {gap, gap, gap, gap};
  column->childAlignment = engine::ui::TextAnchor::UpperCenter;
  content->addComponent<engine::ui::ToggleGroup>();

  // One toggle: the flag, with a bar under it while it is the current language.
  engine::SceneObject* templ = eng.createObject("ToggleTemplate", content);
  // Stays inactive because it only serves as the pattern for SpawnToggles.
  templ->setActive(false);
  Rect(templ, {0.5f, 1}, {0.5f, 1}, {0, 0}, flagSize);
  templ->addComponent<engine::ui::Image>();
  engine::SceneObject* mark = eng.createObject("Mark", templ);
  // The bar covers 2 to 8 units below the flag, inside the 12 unit gap before the next row.
  Rect(mark, {0.5f, 0}, {0.5f, 1}, {0, -2}, {flagSize.x, 6});
  auto* bar = mark->addComponent<engine::ui::Image>();
  bar->color = Hex(0xFF8C42);
  bar->raycastTarget = false;
  auto* toggle = templ->addComponent<engine::ui::Toggle>();
  toggle->graphic = engine::Ref<engine::ui::Graphic>(bar);
  templ->addComponent<LangToggle>();

  // The button: the current flag, and its self-name under it.
  engine::SceneObject* buttonObj = eng.createObject("LanguageButton", &self);
  buttonObj->setActive(false);
  Rect(buttonObj, {1, 1}, {1, 1}, {0, 0}, flagSize);
  buttonObj->addComponent<engine::ui::Image>();
  auto* button = buttonObj->addComponent<engine::ui::Button>();
  engine::SceneObject* label = eng.createObject("LanguageName", buttonObj);
  Rect(label, {1, 0}, {1, 1}, {0, -4}, {300, 40});
  auto* name = label->addComponent<engine::ui::Text>();
  name->fontSize = 24;
  name->alignment = engine::ui::TextAnchor::MiddleRight;
  name->color = Hex(0x3A2A10);
  name->raycastTarget = false;
  auto* langButton = buttonObj->addComponent<LangButton>();
  langButton->lang_array = Flags(languages);
  langButton->language_text = name->ref<engine::ui::Text>();
  langButton->toggles_parrent = engine::Ref<engine::SceneObject>(content);
  langButton->toggle_template = engine::Ref<engine::SceneObject>(templ);
  buttonObj->setActive(true);
  // Needs the sprites, the parent and the template assigned above.
  langButton->SpawnToggles();

  auto* panel = panelObj->addComponent<SlidingPanel>();
  panel->slide_direction = {0, -1};
  panel->sliderDeuration = 0.3f;
  panelObj->setActive(true);
  // The handler holds a reference it checks on each click, so a click after the panel is gone does
  // nothing.
  button->onClick.add([ref = panel->ref<SlidingPanel>()] {
    if (SlidingPanel* p = ref.get()) p->ShowMenu();
  });
}

}  // namespace Quarn
