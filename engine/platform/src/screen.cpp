/*
 * Keeps one shared record of the screen's size, density, safe-area insets, orientation and allowed
 * rotations behind the static Screen methods. New sizes, safe areas and orientations are written
 * in full before the changed event fires, so a listener can query Screen and read matching values.
 * Density and autorotation are stored without an event. A new size clears the insets, so the safe
 * area has to be set after the size it belongs to.
 */
#include "engine/platform/screen.h"

#include <algorithm>

namespace engine {

namespace {

struct ScreenState {
  int width = 1280, height = 720;
  float dpi = 96;
  // Safe-area insets in the current orientation, pixels.
  float left = 0, bottom = 0, right = 0, top = 0;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  Autorotation autorotation;
  Event<> changed;
};

ScreenState& state() {
  // Built on the first call, so the record also works for callers that run during static
  // initialisation.
  static ScreenState s;
  return s;
}

// Counter-clockwise quarter turns from portrait.
int quarterTurns(ScreenOrientation o) {
  switch (o) {
    case ScreenOrientation::Portrait:
      return 0;
    case ScreenOrientation::LandscapeLeft:
      return 1;
    case ScreenOrientation::PortraitUpsideDown:
      return 2;
    case ScreenOrientation::LandscapeRight:
      return 3;
  }
  return 0;
}

}  // namespace

bool isLandscape(ScreenOrientation o) {
  return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

const char* toString(ScreenOrientation o) {
  switch (o) {
    case ScreenOrientation::Portrait:
      return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
      return "LandscapeRight";
  }
  return "?";
}

int Screen::width() {
  return state().width;
}
int Screen::height() {
  return state().height;
}
float Screen::dpi() {
  return state().dpi;
}
ScreenOrientation Screen::orientation() {
  return state().orientation;
}

ScreenRect Screen::safeArea() {
  const ScreenState& s = state();
  // Only insets are stored. With 1280x720, left and right 40 and bottom 20, this gives x 40, y 20,
  // width 1200, height 700.
  return {s.left, s.bottom, std::max(0.0f, float(s.width) - s.left - s.right),
          std::max(0.0f, float(s.height) - s.bottom - s.top)};
}

void Screen::setSize(int width, int height) {
  ScreenState& s = state();
  s.width = std::max(1, width);
  s.height = std::max(1, height);
  // The old insets were measured against the previous size.
  s.left = s.bottom = s.right = s.top = 0;
  // A square counts as portrait. A wide size keeps LandscapeRight if that was set, since only a
  // mismatch in shape replaces the orientation.
  const bool wide = s.width > s.height;
  if (wide != isLandscape(s.orientation))
    s.orientation = wide ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
  s.changed.invoke();
}

void Screen::setDpi(float dpi) {
  if (dpi > 0) state().dpi = dpi;
}

void Screen::setSafeArea(ScreenRect area) {
  ScreenState& s = state();
  const float w = float(s.width), h = float(s.height);
  const float x0 = std::clamp(area.x, 0.0f, w), y0 = std::clamp(area.y, 0.0f, h);
  // The lower bound x0 keeps the far edge from crossing the near one. On a width of 1280, x 1200
  // with width 200 ends at 1280, so the right inset is 0.
  const float x1 = std::clamp(area.x + std::max(0.0f, area.width), x0, w);
  const float y1 = std::clamp(area.y + std::max(0.0f, area.height), y0, h);
  s.left = x0;
  s.bottom = y0;
  s.right = w - x1;
  s.top = h - y1;
  s.changed.invoke();
}

void Screen::setOrientation(ScreenOrientation orientation) {
  ScreenState& s = state();
  if (orientation == s.orientation) return;
  // Adding 4 keeps the remainder non-negative: from LandscapeRight (3) to Portrait (0) it is (0 -
  // 3 + 4) % 4 = 1 turn.
  const int turns = (quarterTurns(orientation) - quarterTurns(s.orientation) + 4) % 4;
  for (int i = 0; i < turns; ++i) {
    // One counter-clockwise turn: the top edge becomes the left one, and so on.
    const float l = s.left, b = s.bottom, r = s.right, t = s.top;
    s.left = t;
    s.bottom = l;
    s.right = b;
    s.top = r;
    std::swap(s.width, s.height);
  }
  s.orientation = orientation;
  s.changed.invoke();
}

Autorotation Screen::autorotation() {
  return state().autorotation;
}
void Screen::setAutorotation(Autorotation allowed) {
  state().autorotation = allowed;
}

Event<>& Screen::changed() {
  return state().changed;
}

void Screen::reset() {
  ScreenState& s = state();
  s.width = 1280;
  s.height = 720;
  s.dpi = 96;
  s.left = s.bottom = s.right = s.top = 0;
  s.orientation = ScreenOrientation::LandscapeLeft;
  s.autorotation = Autorotation{};
  // Listeners are dropped without being told of the reset.
  s.changed.clear();
}

}  // namespace engine
