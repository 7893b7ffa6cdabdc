/*
 * Connects the UI classes to the engine's data registry, so that their enums, records and
 * components can be read from and written to JSON by name. Most fields need only a name and a
 * member pointer; sprites and sprite sheets are shared pointers that data names by text, so two
 * codecs here translate between that text and the object. Both codecs load pictures through one
 * helper with a cache, and both keep the original text on the object they build, which is what
 * writing returns later. registerTypes() hands everything to the registry and has to run before
 * data that uses these names is read.
 */
#include "engine/ui/ui_types.h"

#include <cstdio>
#include <map>

#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "engine/ui.h"

namespace engine::ui {

namespace {

// Images of the resource folder by name ("Sprites/Coin" is Resources/Sprites/Coin.png), read
// once. Names that leave the folder resolve to nothing, like every resource name; a file that
// does not decode shows the placeholder (and is logged once).
std::shared_ptr<::engine::Image> resourceImage(const std::string& name, std::string& problem) {
  // The key is the resolved path rather than the requested name, so two names that resolve to one
  // file share one image. Entries are never removed: an image stays in memory until the program
  // ends, and a file changed on disk after its first load is not read again.
  static std::map<std::string, std::shared_ptr<::engine::Image>> cache;  // by file
  const auto file = Resources::find(name);
  if (!file) {
    // The reason is written only when null is returned; on success the caller's string stays as it
    // was, so test the returned pointer and not the text.
    problem = "no image \"" + name + "\" in the resource folder";
    return nullptr;
  }
  if (auto it = cache.find(file->string()); it != cache.end()) return it->second;
  auto image = loadImageFile(file->string());
  if (!image) {
    problem = "image file \"" + file->string() + "\" cannot be read";
    return nullptr;
  }
  // Reached only with an image in hand. A failure leaves no entry, so the next request for that
  // file tries to load it again.
  cache[file->string()] = image;
  return image;
}

// A sprite: null, "builtin:coin" (or circle, ring) or the name of an image resource.
class SpriteCodec final : public ValueCodec {
 public:
  std::string expected() const override {
    return "null, \"builtin:NAME\" or the name of an image in the resource folder";
  }
  // The target is assigned only once everything has succeeded, so a failed read leaves the field
  // with the sprite it had before. The caller must pass the address of a shared_ptr<const Sprite>,
  // because the cast from void* checks nothing.
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    auto& out = *static_cast<std::shared_ptr<const Sprite>*>(value);
    if (in.is_null()) {
      out = nullptr;
      return true;
    }
    if (!in.is_string())
      return ctx.fail("expected " + expected() + ", found " + ReadContext::found(in));
    const std::string text = in.get<std::string>();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The prefix is 8 characters long, hence substr(8): "builtin:coin" looks up "coin". Text with
    // this prefix never reaches the resource folder, even when the icon is unknown.
    if (text.rfind("builtin:", 0) == 0) {
      auto icons = SpriteSheet::builtinIcons();
      const int index = icons->indexOf(text.substr(8));
      if (index < 0)
        return ctx.fail("no built-in sprite \"" + text.substr(8) + "\" (coin, circle, ring)");
      // Copies the icon instead of pointing at it, so that setting the source below changes this
      // copy and not the sprite held by the icon sheet.
      auto sprite = std::make_shared<Sprite>(*icons->get(index));
      sprite->source = text;
      out = sprite;
      return true;
    }
    std::string problem;
    auto image = resourceImage(text, problem);
    if (!image) return ctx.fail(problem);
    // Each read makes a new Sprite, even when the image comes from the cache; only the pixels are
    // shared between fields naming the same file.
    auto sprite = Sprite::fromImage(image, text);
    // Has to be set while the sprite is still reachable through a non-const pointer, as the field
    // holds a pointer to const. Without it write() could not be relied on to give the name back.
    sprite->source = text;
    out = sprite;
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    const auto& s = *static_cast<const std::shared_ptr<const Sprite>*>(value);
    // A sprite without a source, such as one built in code, has no text that could find it again,
    // so it is written as null and reads back as no sprite.
    if (!s || s->source.empty()) return nullptr;
    return s->source;
  }
};

// A sprite sheet: null, "builtin", or an image resource cut into a grid: "Sprites/Coins#4x1".
class SpriteSheetCodec final : public ValueCodec {
 public:
  std::string expected() const override {
    return "null, \"builtin\" or an image name with its grid (\"Sprites/Icons#4x2\")";
  }
  // As with single sprites, the field is assigned last and keeps its old sheet when reading fails.
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    auto& out = *static_cast<std::shared_ptr<const SpriteSheet>*>(value);
    if (in.is_null()) {
      out = nullptr;
      return true;
    }
    if (!in.is_string())
      return ctx.fail("expected " + expected() + ", found " + ReadContext::found(in));
    const std::string text = in.get<std::string>();
    // Only the exact word selects the icons. "builtin#2x1" falls through and is looked up as an
    // image resource called "builtin", cut into 2 columns and 1 row.
    if (text == "builtin") {
      // Takes the sheet as it comes, without a copy and without setting a source; write() uses
      // whatever source that sheet already carries.
      out = SpriteSheet::builtinIcons();
      return true;
    }
    std::string name = text;
    // These defaults stand when the text has no '#': the whole image becomes a single cell.
    int columns = 1, rows = 1;
    // The last '#' separates name and grid, so a name may itself contain one: "A#B#4x2" is image
    // "A#B" with 4 columns and 2 rows. Whatever follows the last '#' must be a grid, so such a
    // name always needs one: "A#B" alone is refused, "A#B#1x1" is accepted.
    if (const size_t hash = text.rfind('#'); hash != std::string::npos) {
      name = text.substr(0, hash);
      char x = 0;
      char rest = 0;
      // The fourth conversion exists to catch trailing characters. "4x2" converts 4, 'x' and 2 and
      // stops at the end with a count of 3; "4x2b" also fills rest and gives 4, and "4" gives 1,
      // so both are refused. The count is tested first, so the separator and sizes are judged only
      // after all three were read. Zero and negative sizes stop here, and fromGrid() receives at
      // least 1 for each.
      if (std::sscanf(text.c_str() + hash + 1, "%d%c%d%c", &columns, &x, &rows, &rest) != 3 ||
          (x != 'x' && x != 'X') || columns <= 0 || rows <= 0)
        return ctx.fail("expected a grid like \"#4x2\" after the image name, found \"" + text +
                        "\"");
    }
    std::string problem;
    auto image = resourceImage(name, problem);
    if (!image) return ctx.fail(problem);
    auto sheet = SpriteSheet::fromGrid(image, columns, rows);
    // Keeps the full text including the grid, not just the image name. If "Sprites/Coins#4x1" were
    // stored as "Sprites/Coins", saving and loading would turn four cells into one.
    sheet->setSource(text);
    out = sheet;
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    const auto& s = *static_cast<const std::shared_ptr<const SpriteSheet>*>(value);
    // Same rule as for sprites: a sheet with no source text is written as null.
    if (!s || s->source().empty()) return nullptr;
    return s->source();
  }
};

// The codecs hold no state, so one constant instance of each serves every field that names it.
// Static storage keeps them alive after registerTypes() returns.
const SpriteCodec kSpriteCodec;
const SpriteSheetCodec kSheetCodec;

}  // namespace

// The quoted strings are the names data uses, independent of the C++ identifiers beside them.
// Renaming a member is harmless while its string stays; changing a string means that data written
// with the old one no longer matches. A new enum value or serialized member needs its own entry
// here.
void registerTypes() {
  registerEnum<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                            {"WorldSpace", RenderMode::WorldSpace}});
  registerEnum<CanvasScaler::ScaleMode>(
      {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
       {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
  registerEnum<CanvasScaler::MatchMode>(
      {{"MatchWidthOrHeight", CanvasScaler::MatchMode::MatchWidthOrHeight},
       {"Expand", CanvasScaler::MatchMode::Expand},
       {"Shrink", CanvasScaler::MatchMode::Shrink}});
  registerEnum<Image::Type>({{"Simple", Image::Type::Simple},
                             {"Sliced", Image::Type::Sliced},
                             {"Filled", Image::Type::Filled}});
  registerEnum<Image::FillMethod>({{"Horizontal", Image::FillMethod::Horizontal},
                                   {"Vertical", Image::FillMethod::Vertical},
                                   {"Radial360", Image::FillMethod::Radial360}});
  registerEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                            {"UpperCenter", TextAnchor::UpperCenter},
                            {"UpperRight", TextAnchor::UpperRight},
                            {"MiddleLeft", TextAnchor::MiddleLeft},
                            {"MiddleCenter", TextAnchor::MiddleCenter},
                            {"MiddleRight", TextAnchor::MiddleRight},
                            {"LowerLeft", TextAnchor::LowerLeft},
                            {"LowerCenter", TextAnchor::LowerCenter},
                            {"LowerRight", TextAnchor::LowerRight}});
  registerEnum<Selectable::Transition>(
      {{"None", Selectable::Transition::None}, {"ColorTint", Selectable::Transition::ColorTint}});
  registerEnum<ScrollRect::MovementType>({{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                          {"Clamped", ScrollRect::MovementType::Clamped}});
  registerEnum<InputField::ContentType>({{"Standard", InputField::ContentType::Standard},
                                         {"IntegerNumber", InputField::ContentType::IntegerNumber},
                                         {"Password", InputField::ContentType::Password}});

  // The callbacks take the builder as auto& because its type depends on the class being
  // registered. field() returns something that accepts the next field(), which is what allows the
  // chains.
  registerRecord<Padding>("Padding", [](auto& t) {
    t.field("left", &Padding::left)
        .field("right", &Padding::right)
        .field("top", &Padding::top)
        .field("bottom", &Padding::bottom);
  });
  registerRecord<ColorBlock>("ColorBlock", [](auto& t) {
    t.field("normal", &ColorBlock::normal)
        .field("highlighted", &ColorBlock::highlighted)
        .field("pressed", &ColorBlock::pressed)
        .field("selected", &ColorBlock::selected)
        .field("disabled", &ColorBlock::disabled)
        .field("colorMultiplier", &ColorBlock::colorMultiplier);
  });

  registerComponent<RectTransform>("RectTransform", [](auto& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
  });
  registerComponent<Canvas>("Canvas", [](auto& t) {
    t.field("renderMode", &Canvas::renderMode).field("sortingOrder", &Canvas::sortingOrder);
  });
  registerComponent<PortraitPlacement>("PortraitPlacement", [](auto& t) {
    t.field("portraitAnchoredPosition", &PortraitPlacement::portraitAnchoredPosition);
  });
  registerComponent<CanvasScaler>("CanvasScaler", [](auto& t) {
    t.field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("portraitReferenceResolution", &CanvasScaler::portraitReferenceResolution)
        .field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  });
  registerComponent<CanvasGroup>("CanvasGroup", [](auto& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  });
  // Registered without a field list: data can name this component but has no settings to give it
  // here.
  registerComponent<GraphicRaycaster>("GraphicRaycaster");
  registerComponent<EventSystem>(
      "EventSystem", [](auto& t) { t.field("dragThreshold", &EventSystem::dragThreshold); });
  registerComponent<Mask>("Mask",
                          [](auto& t) { t.field("showMaskGraphic", &Mask::showMaskGraphic); });

  // The member type is called "imageType" in data, the one name in this list that differs from its
  // member. The sprite field passes its codec explicitly, which is how the text forms
  // "builtin:coin" and "Sprites/Coin" come to be accepted there.
  registerComponent<Image>("Image", [](auto& t) {
    t.field("sprite", &Image::sprite, kSpriteCodec)
        .field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget)
        .field("imageType", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillAmount", &Image::fillAmount)
        .field("fillCenter", &Image::fillCenter)
        .field("preserveAspect", &Image::preserveAspect);
  });
  // spriteSheet takes the sheet codec, so its data form is an image name with a grid, not the
  // single-sprite form that Image uses.
  registerComponent<Text>("Text", [](auto& t) {
    t.field("text", &Text::text)
        .field("color", &Text::color)
        .field("raycastTarget", &Text::raycastTarget)
        .field("fontSize", &Text::fontSize)
        .field("bestFit", &Text::bestFit)
        .field("minSize", &Text::minSize)
        .field("maxSize", &Text::maxSize)
        .field("alignment", &Text::alignment)
        .field("richText", &Text::richText)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing)
        .field("outlineWidth", &Text::outlineWidth)
        .field("outlineColor", &Text::outlineColor)
        .field("spriteSheet", &Text::spriteSheet, kSheetCodec);
  });

  registerComponent<Button>("Button", [](auto& t) {
    t.field("interactable", &Button::interactable)
        .field("transition", &Button::transition)
        .field("colors", &Button::colors)
        .field("targetGraphic", &Button::targetGraphic);
  });
  // The first four fields are the ones Button lists as well. Each registration spells them out for
  // itself, so a change to one list does not reach the other.
  registerComponent<Toggle>("Toggle", [](auto& t) {
    t.field("interactable", &Toggle::interactable)
        .field("transition", &Toggle::transition)
        .field("colors", &Toggle::colors)
        .field("targetGraphic", &Toggle::targetGraphic)
        .field("graphic", &Toggle::graphic);
  });
  registerComponent<ToggleGroup>(
      "ToggleGroup", [](auto& t) { t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); });
  registerComponent<ScrollRect>("ScrollRect", [](auto& t) {
    t.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity);
  });
  registerComponent<InputField>("InputField", [](auto& t) {
    t.field("interactable", &InputField::interactable)
        .field("contentType", &InputField::contentType)
        .field("characterLimit", &InputField::characterLimit)
        .field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder);
  });
  registerComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup", [](auto& t) {
    t.field("padding", &HorizontalLayoutGroup::padding)
        .field("spacing", &HorizontalLayoutGroup::spacing)
        .field("childAlignment", &HorizontalLayoutGroup::childAlignment)
        .field("controlChildWidth", &HorizontalLayoutGroup::controlChildWidth)
        .field("controlChildHeight", &HorizontalLayoutGroup::controlChildHeight);
  });
  // Matches the horizontal group's fields and adds fitHeight, which only the vertical group
  // registers.
  registerComponent<VerticalLayoutGroup>("VerticalLayoutGroup", [](auto& t) {
    t.field("padding", &VerticalLayoutGroup::padding)
        .field("spacing", &VerticalLayoutGroup::spacing)
        .field("childAlignment", &VerticalLayoutGroup::childAlignment)
        .field("controlChildWidth", &VerticalLayoutGroup::controlChildWidth)
        .field("controlChildHeight", &VerticalLayoutGroup::controlChildHeight)
        .field("fitHeight", &VerticalLayoutGroup::fitHeight);
  });
  registerComponent<Joystick>("Joystick", [](auto& t) {
    t.field("background", &Joystick::background)
        .field("handle", &Joystick::handle)
        .field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .field("hideWhenIdle", &Joystick::hideWhenIdle)
        .field("keyboard", &Joystick::keyboard);
  });
  // Several names here, such as "text", "fontSize" and "outlineColor", also appear under Text.
  // They are separate entries bound to WorldLabel's own members, so altering one component's list
  // leaves the other alone.
  registerComponent<WorldLabel>("WorldLabel", [](auto& t) {
    t.field("text", &WorldLabel::text)
        .field("fontSize", &WorldLabel::fontSize)
        .field("unitsPerWorld", &WorldLabel::unitsPerWorld)
        .field("color", &WorldLabel::color)
        .field("alignment", &WorldLabel::alignment)
        .field("size", &WorldLabel::size)
        .field("offset", &WorldLabel::offset)
        .field("sortingOrder", &WorldLabel::sortingOrder)
        .field("richText", &WorldLabel::richText)
        .field("outlineWidth", &WorldLabel::outlineWidth)
        .field("outlineColor", &WorldLabel::outlineColor)
        .field("lift", &WorldLabel::lift);
  });
  registerComponent<LabelOccluder>("LabelOccluder", [](auto& t) {
    t.field("radius", &LabelOccluder::radius).field("height", &LabelOccluder::height);
  });
}

}  // namespace engine::ui
