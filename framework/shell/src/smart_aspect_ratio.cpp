#include "quarn/shell/smart_aspect_ratio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"

namespace Quarn {

namespace {
// Equal within float precision (relative), as the engine compares floats elsewhere.
bool approximately(float a, float b) {
  return std::fabs(b - a) <
         std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8 * 1.17549435e-38f);
}
}  // namespace

std::vector<SmartAspectRatio::Aspect> SmartAspectRatio::DefaultAspects() {
  return {{13, 6, 1.0f},  {37, 18, 1.0f}, {18, 9, 1.0f}, {16, 9, 0.0f},
          {17, 10, 2.0f}, {16, 10, 2.0f}, {3, 2, 1.0f},  {4, 3, 1.0f}};
}

float SmartAspectRatio::SizeForAspect(float size, float aspect, float fraction,
                                      float defaultAspect) {
  const float denominator = (defaultAspect - aspect) * (1 - fraction / 2) + aspect;
  return denominator > 0 ? size * defaultAspect / denominator : size;
}

float SmartAspectRatio::CutRatio(const Aspect& aspect) {
  return aspect.y > 0 ? float(int64_t(aspect.x) * 100 / aspect.y) / 100.0f : 0.0f;
}

SmartAspectRatio::Outcome SmartAspectRatio::Adjust() {
  if (defaultAspectX <= 0 || defaultAspectY <= 0) {
    engine::Log::warning("SmartAspectRatio on '" + object().name() +
                         "': defaultAspectX and defaultAspectY must be above 0; the camera is "
                         "left as it is");
    return Outcome::Unchanged;
  }
  const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
  if (w < 1 || h < 1) return Outcome::Unchanged;
  // r: the long side over the short one; c: the designed width over height in this
  // orientation.
  const bool landscape = h < w;
  const float r = landscape ? w / h : h / w;
  const float c = landscape ? float(defaultAspectX) / float(defaultAspectY)
                            : float(defaultAspectY) / float(defaultAspectX);
  if (approximately(r, c)) return Outcome::Designed;

  const float rounded = std::nearbyint(r * 100) / 100;  // halves to even
  const Aspect* chosen = nullptr;
  for (const Aspect& a : aspects) {
    const float cut = CutRatio(a);
    if (cut <= 0) continue;  // no ratio: an entry with y of 0 never matches
    if (cut < rounded || approximately(cut, rounded)) {
      chosen = &a;
      break;
    }
  }
  if (!chosen || chosen->type == 0) return Outcome::Unchanged;
  engine::Camera* cam = object().getComponent<engine::Camera>();
  if (!cam) {
    engine::Log::warning("SmartAspectRatio on '" + object().name() +
                         "': there is no camera on the object to adjust");
    return Outcome::Unchanged;
  }
  cam->orthographicSize = SizeForAspect(cam->orthographicSize, cam->aspect(), chosen->type, c);
  return Outcome::Adjusted;
}

void SmartAspectRatio::onCreate() {
  // On the designed aspect there is nothing to do, and the component stays.
  if (Adjust() != Outcome::Designed) engine::Engine::get().destroy(this);
}

}  // namespace Quarn
