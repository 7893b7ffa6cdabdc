#pragma once
// Cameras: perspective or orthographic projection of the scene onto a part of the screen,
// and the conversions between world, screen and viewport points.
//
// A camera looks along its object's forward axis (+z) with +x to the right and +y up.
// Screen points are pixels from the bottom-left of the render surface; viewport points are
// 0..1 across the camera's viewport rectangle. In both, z is the distance in front of the
// camera, in world units.

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/types.h"

namespace engine {

// A plane n.p + distance = 0; points with n.p + distance >= 0 lie on its inner side.
struct Plane {
  Vec3 normal{0, 1, 0};
  float distance = 0;
  float distanceTo(const Vec3& p) const { return glm::dot(normal, p) + distance; }
};

// Rectangle in normalised (0..1) or pixel units, from the bottom-left.
struct ViewRect {
  float x = 0, y = 0, width = 1, height = 1;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

class Camera : public Component {
 public:
  enum class Projection { Perspective, Orthographic };
  enum class Clear { Color, DepthOnly, Nothing };
  struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 point(float distance) const { return origin + direction * distance; }
  };

  Camera() = default;
  Camera(const Camera&) = default;
  ~Camera() override;

  Projection projection = Projection::Perspective;
  float fieldOfView = 60;      // vertical, degrees, in (0, 180)
  float orthographicSize = 5;  // half the view height, world units, > 0
  float nearClip = 0.3f;       // > 0
  float farClip = 1000;        // > nearClip
  Clear clear = Clear::Color;
  Color clearColor{0.19f, 0.3f, 0.47f, 1};
  ViewRect viewport;  // normalised
  float depth = 0;    // cameras draw in ascending depth
  uint32_t cullingMask = kAllLayers;

  bool orthographic() const { return projection == Projection::Orthographic; }
  // Width / height of the camera's pixel rectangle.
  float aspect() const;
  ViewRect pixelRect() const;
  Mat4 viewMatrix() const;        // world to a right-handed eye space looking down -z
  Mat4 projectionMatrix() const;  // eye space to clip space (OpenGL depth range)
  Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  // Left, right, bottom, top, near, far; normals point into the frustum, unit length.
  std::array<Plane, 6> frustumPlanes() const;
  bool isVisible(const Vec3& worldPoint) const;  // inside or on all six planes

  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Vec3 screenToViewportPoint(const Vec3& screen) const;
  Vec3 viewportToScreenPoint(const Vec3& viewport) const;
  // From the near plane through the point (perspective) or straight ahead (orthographic).
  Ray viewportPointToRay(Vec2 viewport) const;
  Ray screenPointToRay(Vec2 screen) const;

  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "Camera"; }

  // The enabled camera tagged "MainCamera"; else the first enabled camera; else null.
  static Camera* main();
  // Enabled cameras on active objects, sorted by depth (stable).
  static std::vector<Camera*> all();
};

}  // namespace engine
