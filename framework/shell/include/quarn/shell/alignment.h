#pragma once
// Pin an object to an edge or the centre of the camera's view (Alignment) or of the device's
// safe area seen through the camera (SafeAreaAlignment), once: on creation, or on the first
// frame when `awakeApply` is off.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/render/camera.h"

namespace Quarn {

class Alignment : public engine::Component {
 public:
  enum class hAlignment : int32_t { none = 0, left = 1, center = 2, right = 3, centerRelative = 4 };
  enum class vAlignment : int32_t { none = 0, top = 1, center = 2, bottom = 3, centerRelative = 4 };

  bool awakeApply = true;
  bool relative = false;  // both alignments taken as centerRelative
  vAlignment vAlign = vAlignment::none;
  hAlignment hAlign = hAlignment::none;
  // World units from the chosen edge or centre; with centerRelative a fraction of the half
  // view (1 is the right or upper edge, -1 the left or lower one).
  float xOffset = 0;
  float yOffset = 0;

  void SetAlignment();
  // Stores the offsets that keep the present position and switches both alignments to
  // centerRelative (a scene-editing tool).
  void GetRelativePosition();

  // Without a camera: `current`, and offsets of zero.
  static engine::Vec3 CalculatePosition(engine::Vec3 current, const engine::Camera* mainCamera,
                                        hAlignment horizontal, vAlignment vertical, float xOffset,
                                        float yOffset);
  static engine::Vec2 CalculateOffsetForPosition(engine::Vec3 position,
                                                 const engine::Camera* mainCamera,
                                                 hAlignment horizontal, vAlignment vertical);

  void onCreate() override;
  void start() override;
  const char* typeName() const override { return "Alignment"; }
};

class SafeAreaAlignment : public engine::Component {
 public:
  enum class hAlignment : int32_t { none = 0, left = 1, center = 2, right = 3 };
  enum class vAlignment : int32_t { none = 0, top = 1, center = 2, bottom = 3 };

  bool awakeApply = true;
  bool relativeSafeArea = true;  // off: the whole view, as Alignment
  vAlignment vAlign = vAlignment::none;
  hAlignment hAlign = hAlignment::none;
  float xOffset = 0;  // world units
  float yOffset = 0;

  void SetAlignment();

  static engine::Vec3 CalculatePosition(engine::Vec3 current, const engine::Camera* mainCamera,
                                        hAlignment horizontal, vAlignment vertical, float xOffset,
                                        float yOffset, bool relativeSafeArea);
  // Always against the whole view.
  static engine::Vec2 CalculateOffsetForPosition(engine::Vec3 position,
                                                 const engine::Camera* mainCamera,
                                                 hAlignment horizontal, vAlignment vertical);

  void onCreate() override;
  void start() override;
  const char* typeName() const override { return "SafeAreaAlignment"; }
};

}  // namespace Quarn
