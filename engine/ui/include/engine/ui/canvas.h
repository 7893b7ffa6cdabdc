#pragma once
// Canvases: the root of a tree of rectangles and graphics. A screen-space overlay canvas
// covers the screen (its size is the screen divided by the scale factor); a world-space canvas
// is a rectangle placed in the 3D world by its object's transform.

#include <vector>

#include "engine/ui/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Graphic;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

// One graphic as the canvas walks it, in drawing order (later ones are on top).
struct CanvasItem {
  Graphic* graphic = nullptr;
  ClipRect clip;    // in output units (pixels for overlays, canvas units for world space)
  float alpha = 1;  // product of the canvas groups above
  bool blocksRaycasts = true;
};

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;  // higher draws later, on top, and wins ray casts

  // Pixels per canvas unit: set by a CanvasScaler, 1 without one; world-space canvases: 1.
  float scaleFactor() const { return scaleFactor_; }
  void setScaleFactor(float s) { scaleFactor_ = s > 0 ? s : 1.0f; }
  // Size of the root rectangle in canvas units.
  Vec2 size() const;
  // True when no enabled canvas sits above this one. A nested canvas joins its root: it is
  // drawn in the root's list, in hierarchy order, and its own sorting order is not used.
  bool isRoot() const;

  // Recomputes every rectangle below this canvas (runs the layout groups first). Inactive
  // branches keep their last rectangles until they are active again.
  void updateLayout();
  // Graphics in drawing order, with clip, alpha and ray-cast flags (after updateLayout).
  std::vector<CanvasItem> collectItems() const;
  // Layout, then every visible graphic's geometry appended to `out`.
  void buildDrawList(DrawList& out);

  // Enabled root canvases, sorted by sorting order (creation order within one order).
  static std::vector<Canvas*> rootCanvases();
  // The same into `out` (cleared first), for callers that keep the vector between frames.
  static void rootCanvases(std::vector<Canvas*>& out);
  // Every enabled canvas on an active object, nested ones too, in no particular order.
  static const std::vector<Canvas*>& all();

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "Canvas"; }

 private:
  float scaleFactor_ = 1;
  uint64_t serial_ = 0;  // creation order, for stable sorting
};

// The outermost enabled canvas at or above an object (null when it is on no canvas).
Canvas* rootCanvasOf(const SceneObject& object);

// Sets the canvas scale factor from the screen size.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class MatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;  // constant pixel size
  Vec2 referenceResolution{800, 600};
  // Used instead while the screen is taller than wide (a phone held upright), so that a layout
  // made for landscape is not shrunk to the phone's width; 0 x 0: referenceResolution always.
  Vec2 portraitReferenceResolution{0, 0};
  MatchMode screenMatchMode = MatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0: width, 1: height, in between: blended on a log scale

  // The factor for a screen of that size.
  float computeScale(Vec2 screen) const;
  // Applies computeScale(screen size) to the canvas on this object.
  void apply();
  const char* typeName() const override { return "CanvasScaler"; }
};

// Fades and locks a subtree: alpha multiplies, interactable and blocksRaycasts combine with
// the groups above unless ignoreParentGroups is set.
class CanvasGroup : public Component {
 public:
  float alpha = 1;  // 0..1
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined values for an object (groups on it and above, up to its root canvas).
  static float effectiveAlpha(const SceneObject& object);
  static bool effectiveInteractable(const SceneObject& object);
  static bool effectiveBlocksRaycasts(const SceneObject& object);
  const char* typeName() const override { return "CanvasGroup"; }
};

struct RaycastResult {
  Graphic* graphic = nullptr;
  SceneObject* object = nullptr;
  Canvas* canvas = nullptr;
  int sortingOrder = 0;
  int depth = 0;  // position in drawing order within its canvas; higher is on top
  Vec2 screenPosition{0, 0};
};

// Lets the events of the pointer reach the graphics of the canvas on this object. Only
// screen-space canvases take the pointer; world-space ones are drawn only.
class GraphicRaycaster : public Component {
 public:
  // Hits of this canvas at a screen point, topmost first.
  std::vector<RaycastResult> raycast(Vec2 pixels);
  const char* typeName() const override { return "GraphicRaycaster"; }
};

}  // namespace engine::ui
