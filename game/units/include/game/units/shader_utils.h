#pragma once
// Switches a material of the standard lit shader between its four blend modes.

#include "engine/render/material.h"

namespace petshop {

class ShaderUtils {
 public:
  enum class BlendMode : int { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

  // Writes the blend factors, depth write, keywords and render queue of the mode's row; any
  // other mode value changes nothing.
  static void ChangeRenderMode(engine::Material& standardShaderMaterial, BlendMode blendMode);
};

}  // namespace petshop
