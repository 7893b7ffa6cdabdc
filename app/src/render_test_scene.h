#pragma once
// A scene built in code for looking at the renderer: ground, boxes, spheres, a capsule, a
// cylinder, a translucent fan mesh with two sub-meshes, a particle fountain and, when the
// canvas is part of the build, a text with a coin icon, a filled image and the joystick.

namespace engine {
class Engine;
}

namespace petshop {

inline constexpr const char* kRenderTestScene = "RenderTest";
void buildRenderTestScene(engine::Engine& engine);

}  // namespace petshop
