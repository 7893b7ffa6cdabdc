#pragma once

namespace petshop {

// Camera, light and effect tables where the render module has none yet; gun and shape models.
void RegisterWorldRenderTypes();

}  // namespace petshop
