#pragma once
// The scene's directional light: shines along its object's forward axis. The ambient colour
// lights every surface from all sides.

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

class DirectionalLight : public Component {
 public:
  DirectionalLight() = default;
  DirectionalLight(const DirectionalLight&) = default;
  ~DirectionalLight() override;

  Color color = Color::white();
  float intensity = 1;  // >= 0
  Color ambient{0.35f, 0.35f, 0.4f, 1};

  Vec3 direction() const;  // unit, world space

  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "DirectionalLight"; }

  // The first enabled light, or null (the scene is then lit by a default ambient only).
  static DirectionalLight* main();
};

}  // namespace engine
