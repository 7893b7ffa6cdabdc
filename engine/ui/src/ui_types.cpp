#include "engine/ui/ui_types.h"

#include "engine/data/registry.h"
#include "engine/ui.h"

namespace engine::ui {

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
  registerComponent<CanvasScaler>("CanvasScaler", [](auto& t) {
    t.field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  });
  registerComponent<CanvasGroup>("CanvasGroup", [](auto& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  });
  registerComponent<GraphicRaycaster>("GraphicRaycaster");
  registerComponent<EventSystem>(
      "EventSystem", [](auto& t) { t.field("dragThreshold", &EventSystem::dragThreshold); });
  registerComponent<Mask>("Mask",
                          [](auto& t) { t.field("showMaskGraphic", &Mask::showMaskGraphic); });

  registerComponent<Image>("Image", [](auto& t) {
    t.field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget)
        .field("imageType", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillAmount", &Image::fillAmount)
        .field("fillCenter", &Image::fillCenter)
        .field("preserveAspect", &Image::preserveAspect);
  });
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
        .field("lineSpacing", &Text::lineSpacing);
  });

  registerComponent<Button>("Button", [](auto& t) {
    t.field("interactable", &Button::interactable)
        .field("transition", &Button::transition)
        .field("colors", &Button::colors)
        .field("targetGraphic", &Button::targetGraphic);
  });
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
  registerComponent<VerticalLayoutGroup>("VerticalLayoutGroup", [](auto& t) {
    t.field("padding", &VerticalLayoutGroup::padding)
        .field("spacing", &VerticalLayoutGroup::spacing)
        .field("childAlignment", &VerticalLayoutGroup::childAlignment)
        .field("controlChildWidth", &VerticalLayoutGroup::controlChildWidth)
        .field("controlChildHeight", &VerticalLayoutGroup::controlChildHeight);
  });
  registerComponent<Joystick>("Joystick", [](auto& t) {
    t.field("background", &Joystick::background)
        .field("handle", &Joystick::handle)
        .field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .field("hideWhenIdle", &Joystick::hideWhenIdle)
        .field("keyboard", &Joystick::keyboard);
  });
  registerComponent<WorldLabel>("WorldLabel", [](auto& t) {
    t.field("text", &WorldLabel::text)
        .field("fontSize", &WorldLabel::fontSize)
        .field("unitsPerWorld", &WorldLabel::unitsPerWorld)
        .field("color", &WorldLabel::color)
        .field("alignment", &WorldLabel::alignment)
        .field("size", &WorldLabel::size)
        .field("offset", &WorldLabel::offset)
        .field("sortingOrder", &WorldLabel::sortingOrder)
        .field("richText", &WorldLabel::richText);
  });
}

}  // namespace engine::ui
