#pragma once
// A text floating at its object's world position, turned to face the camera, drawn as a
// world-space list. The camera's rotation comes from whoever owns the camera (the renderer
// sets it each frame).

#include <memory>

#include "engine/ui/draw_list.h"
#include "engine/ui/text.h"

namespace engine::ui {

class WorldLabel : public Component {
 public:
  std::string text;
  float fontSize = 32;        // canvas units of the label
  float unitsPerWorld = 100;  // canvas units per world unit
  Color color = Color::white();
  TextAnchor alignment = TextAnchor::MiddleCenter;
  Vec2 size{400, 100};   // the label's rectangle, canvas units
  Vec3 offset{0, 0, 0};  // world offset from the object
  int sortingOrder = 0;
  bool richText = true;

  static void setCameraRotation(const Quat& q);
  static Quat cameraRotation();

  // The world-space list of this label. The glyphs are laid out again only when the text or
  // its look changed; a moving label only gets a new model matrix.
  void buildDrawList(DrawList& out);
  // Every enabled label (the runtime draws them after the canvases).
  static const std::vector<WorldLabel*>& all();

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "WorldLabel"; }

 private:
  Text label_;  // lays the text out; never attached to an object
  // The last glyph geometry (label units) and what it was made from.
  struct Look {
    std::string text;
    float fontSize = 0;
    Color color;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    Vec2 size{0, 0};
    bool richText = false;
    friend bool operator==(const Look&, const Look&) = default;
  };
  Look look_;
  DrawList geometry_;
  bool laidOut_ = false;
};

}  // namespace engine::ui
