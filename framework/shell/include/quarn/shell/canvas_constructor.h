#pragma once
// UI built entirely in code, with one plain look, so that diagnostic windows need no template
// objects. A window is a subclass that builds itself in its constructor:
//
//   struct DebugWindow : CanvasConstructor {
//     DebugWindow() : CanvasConstructor("Debug") {
//       RectTransform* row = AddHorizontal(baseTran.get(), 70, 0);
//       AddButton(row, "Close", [this] { Close(); });
//       AddToggle(row, "Debug Quarn", QuarnDebugExtensions::HiddenMenuToggleState(),
//                 [](bool on) { QuarnDebugExtensions::SetAllFromHiddenMenu(on); });
//     }
//   };
//
// Every Add* places a new object under `parent` (a null parent puts it at the top of the
// scene) and returns its main part. Anchors are given as (min x, min y, max x, max y).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "quarn/core/atomic_event.h"

namespace Quarn {

class CanvasConstructor {
 public:
  using RectTransform = engine::ui::RectTransform;

  // Binds a code-built toggle to its look: the flag covers the left half in green while on,
  // the right half in red while off. Lives on the toggle's object.
  class ChangeToggle : public engine::Component {
   public:
    engine::Ref<engine::ui::Image> background;  // the flag that moves
    engine::Ref<engine::ui::Text> label;
    engine::Ref<engine::ui::Toggle> toggle;
    // Called after every change of the look, with the new state. Subscribing is safe from
    // any thread; the calls come on the main thread.
    AtomicEvent<ChangeToggle&, bool> OnChangeEvent;

    void OnChange(bool isOn);
    const char* typeName() const override { return "CanvasConstructor.ChangeToggle"; }
  };

  static constexpr engine::Color kControlColor{190 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
  static constexpr engine::Color kToggleOnColor{150 / 255.0f, 220 / 255.0f, 160 / 255.0f, 1};
  static constexpr engine::Color kToggleOffColor{215 / 255.0f, 160 / 255.0f, 160 / 255.0f, 1};
  static constexpr engine::Color kRectViewColor{0.8f, 0.8f, 0.8f, 0.3f};

  // A window object `nameObj` stretched over the service canvas, or over `canvasRect`.
  explicit CanvasConstructor(std::string_view nameObj);
  CanvasConstructor(std::string_view nameObj, RectTransform* canvasRect);
  virtual ~CanvasConstructor() = default;
  CanvasConstructor(const CanvasConstructor&) = delete;
  CanvasConstructor& operator=(const CanvasConstructor&) = delete;

  engine::Ref<engine::SceneObject> baseObject;  // the window's root
  engine::Ref<RectTransform> baseTran;

  // The font of every code-built text, loaded on first use and kept.
  static std::shared_ptr<engine::ui::Font> defaultFont();

  // ---- canvases ----
  // A canvas object with a ray caster and a scaler that scales with the screen size and
  // expands to match; makes an event system when none exists.
  static engine::ui::Canvas* CreateCanvas(std::string_view nameObj,
                                          engine::ui::RenderMode renderMode,
                                          RectTransform*& rectTransform);
  static RectTransform* CreateCanvas(std::string_view nameObj, engine::ui::RenderMode renderMode,
                                     int sortingOrder);
  // "SimpleCanvas": an overlay at sorting order -500 with a 700 x 700 reference resolution.
  static RectTransform* CreateSimpleCanvas();
  static void CreateEventSystemIfNotExist();

  // ---- plain objects and texts ----
  static engine::SceneObject* AddObject(std::string_view name, RectTransform* parent,
                                        RectTransform*& rectTran);
  // Pivot, anchors, anchored position = the rect's position, size offset = its size.
  static engine::SceneObject* AddObject(std::string_view name, RectTransform* parent,
                                        RectTransform*& rectTran, engine::Vec4 anchor,
                                        engine::ui::Rect rect, float pivotX, float pivotY);
  static engine::SceneObject* AddObject(std::string_view name, RectTransform* parent,
                                        engine::Vec4 anchor, engine::ui::Rect rect, float pivotX,
                                        float pivotY);
  // "Text": black, best fit, middle centre, in defaultFont().
  static engine::ui::Text* AddText(RectTransform* parent, engine::Vec4 anchor,
                                   engine::ui::Rect rect, float pivotX, float pivotY);
  static engine::ui::Text* AddText(RectTransform* parent, engine::Vec2 anchorMin,
                                   engine::Vec2 anchorMax, float height);
  // A full-width line `positionY` below the top of `parent`.
  static engine::ui::Text* AddText(std::string_view label, RectTransform* parent, float height,
                                   float positionY);

  // ---- rows, columns and controls ----
  // "Horizontal": a row with spacing 10 and padding 5.
  static RectTransform* AddHorizontal(RectTransform* parent);
  // The same, full width, `height` high, `positionY` below the top of `parent`.
  static RectTransform* AddHorizontal(RectTransform* parent, float height, float positionY);
  // "Vertical": a column with the layout defaults.
  static RectTransform* AddVertical(RectTransform* parent);
  static engine::ui::Button* AddButton(RectTransform* parent, std::string_view label,
                                       engine::Action<void()> onClick);
  // `onChange` is called for changes, not for the initial state.
  static engine::ui::Toggle* AddToggle(RectTransform* parent, std::string_view label, bool isOn,
                                       std::function<void(bool)> onChange);
  // A vertical scroll view "RectView" with its "Content" (`contentHeight` high); returns the
  // content and gives the view.
  static RectTransform* AddRectView(RectTransform* parent, float contentHeight,
                                    RectTransform*& viewTran);
  static engine::ui::InputField* AddInputField(RectTransform* parent);

  // Forgets the font (tests).
  static void Reset();
};

}  // namespace Quarn
