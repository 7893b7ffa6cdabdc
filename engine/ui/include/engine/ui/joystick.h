#pragma once
// The floating on-screen joystick. A press anywhere in its area shows the base at the press
// point; dragging moves the handle, which stays within `handleRange` of the base centre; the
// deflection is the handle offset over that range, each axis in [-1, 1]. Without a drag,
// W/A/S/D and the arrow keys give the same deflection (diagonals of length 1).
//
// The joystick is the area's own (invisible) graphic, so it takes the pointer wherever no
// other graphic covers it.

#include <optional>

#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class Joystick : public Graphic,
                 public PointerDownListener,
                 public DragListener,
                 public PointerUpListener {
 public:
  Ref<RectTransform> background;  // the base, moved to the press point
  Ref<RectTransform> handle;      // child of the base
  float handleRange = 0;          // canvas units; 0: half the base width
  float deadZone = 0;             // deflection lengths below this read as 0
  bool hideWhenIdle = true;       // the base is shown only while dragged
  bool keyboard = true;           // WASD and arrow keys when no drag is active

  // A ready joystick covering `parent`: a ring as the base (`baseSize` canvas units across)
  // and a disc as the handle, both from the built-in icons.
  static Joystick* build(SceneObject& parent, float baseSize = 220);

  float horizontal() const { return value().x; }
  float vertical() const { return value().y; }
  Vec2 direction() const { return value(); }
  bool dragging() const { return pointerId_.has_value(); }
  // A driver (the built-in player) can hold the stick; nullopt gives it back.
  void setOverride(std::optional<Vec2> v) { override_ = v; }

  void onPointerDown(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;
  void onPointerUp(PointerEventData& e) override;
  float dragThreshold() const override { return 0; }  // follows from the first pixel
  void populate(GeometrySink&) override {}            // draws nothing itself
  void start() override;
  void onDisable() override;
  void remapReferences(const CloneMap& map) override {
    background = map.map(background);
    handle = map.map(handle);
  }
  const char* typeName() const override { return "Joystick"; }

 private:
  Vec2 value() const;
  float range() const;
  void follow(Vec2 pixels);
  void showBase(bool on);
  std::optional<int> pointerId_;
  std::optional<Vec2> override_;
  Vec2 drag_{0, 0};
  Vec2 baseCenter_{0, 0};  // in the area's own space
};

}  // namespace engine::ui
