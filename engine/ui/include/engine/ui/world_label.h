#pragma once
// A text floating at its object's world position, turned to face the camera, drawn as a
// world-space list. The camera's rotation and position come from whoever owns the camera (the
// renderer sets them each frame).
//
// A label faces the camera while its prop (a sign, a fence) stands upright, so part of a flat
// label would sink into it. `lift` moves the label that far toward the camera and shrinks it
// by as much as the nearer distance enlarges it: it looks the same on screen, clears its own
// prop, and is still hidden by whatever stands in front of it (the hero walking past). A
// `LabelOccluder` (a character) standing within that distance in front of the label caps the
// lift just behind itself, so the label never draws across it.

#include <memory>

#include "engine/ui/draw_list.h"
#include "engine/ui/text.h"

namespace engine::ui {

// A vertical capsule that world labels are never lifted past: from its object's position up
// `height`, `radius` thick (world units).
class LabelOccluder : public Component {
 public:
  float radius = 0.35f;
  float height = 1.7f;

  // How far a label at `at`, seen from `camera`, may move toward the camera without passing
  // this capsule, given the label's half width and height on screen (world units) and the
  // lift it asks for.
  float liftLimit(const Vec3& at, const Vec3& camera, const Quat& cameraRotation, Vec2 halfSize,
                  float lift) const;

  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "LabelOccluder"; }
  static const std::vector<LabelOccluder*>& all();
};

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
  float outlineWidth = 0;  // label units; a dark rim keeps light text readable on light ground
  Color outlineColor{0.1f, 0.08f, 0.05f, 1};
  float lift = 0;  // world units toward the camera, >= 0

  static void setCameraRotation(const Quat& q);
  static Quat cameraRotation();
  static void setCameraPosition(const Vec3& p);
  static Vec3 cameraPosition();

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
    float outlineWidth = 0;
    Color outlineColor;
    friend bool operator==(const Look&, const Look&) = default;
  };
  Look look_;
  DrawList geometry_;
  Vec2 halfExtent_{0, 0};  // half the laid-out text's size, label units
  bool laidOut_ = false;
};

}  // namespace engine::ui
