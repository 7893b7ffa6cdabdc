#pragma once
// Lines to draw over the scene for this frame only (collider outlines, nav mesh, vision
// rays). Any module adds; the renderer draws them when debug drawing is on, then clears.

#include <vector>

#include "engine/core/types.h"

namespace engine {

struct DebugLine {
  Vec3 from, to;
  Color color;
};

class DebugLines {
 public:
  static void add(const Vec3& from, const Vec3& to, Color color = Color(0, 1, 0, 1));
  static const std::vector<DebugLine>& lines();
  static void clear();
  // Whether debug drawing is switched on (a key or --debug-draw); adding is cheap either way.
  static bool enabled();
  static void setEnabled(bool on);
};

}  // namespace engine
