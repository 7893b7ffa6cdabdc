/*
 * Places an object against the edges or centre of the camera's view, or of the screen's safe area,
 * and works out the offsets that a given position stands for. Both components reduce their camera
 * to a Frame of world points and then share the same arithmetic for each axis. SetAlignment reads
 * the current position, replaces x and y and keeps z. It is applied once by the component itself,
 * in onCreate or in start, as awakeApply says.
 */
#include "quarn/shell/alignment.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "quarn/shell/get_screen.h"

namespace Quarn {

namespace {
// The reference points of one placement: the view's (or safe area's) corners and centre.
struct Frame {
  engine::Vec3 min, max, center;
};

Frame viewFrame(const engine::Camera* cam) {
  // The centre is the camera's own position, while the corners come from GetScreen; callers check
  // GetScreen::Usable first, because the camera is dereferenced here.
  return {GetScreen::MinWorld(cam), GetScreen::MaxWorld(cam), cam->transform().position()};
}

Frame safeAreaFrame(const engine::Camera* cam) {
  const engine::ScreenRect safe = engine::Screen::safeArea();
  // The safe area is in screen coordinates, so its two corners and its middle are each turned into
  // world points. With x 0, y 100, width 400 and height 600 the middle is taken at (200, 400).
  const auto world = [cam](float x, float y) { return cam->screenToWorldPoint({x, y, 0}); };
  return {world(safe.x, safe.y), world(safe.xMax(), safe.yMax()),
          world(safe.x + safe.width / 2, safe.y + safe.height / 2)};
}

// Alignment values 1..4 mean the same on both types: low edge / high edge / centre /
// relative, where "low" is left for x and top (the high y) for y.
enum class Side { none, lowEdgeX, center, highEdgeX, relative };

float place(float current, Side side, float mn, float mx, float c, float offset, bool firstIsMax) {
  // With x running from -4 to 4 around 0, lowEdgeX and offset 1 give -3, highEdgeX and offset -1
  // give 3, and relative with 0.5 gives 2. For y, firstIsMax swaps the edges: with -6 to 6, the
  // first edge is the top, so an offset of -1 gives 5. Offsets are added as they are, so moving
  // inwards from the right or the top takes a negative one.
  switch (side) {
    case Side::none:
      return current;
    case Side::lowEdgeX:
      return (firstIsMax ? mx : mn) + offset;
    case Side::center:
      return c + offset;
    case Side::highEdgeX:
      return (firstIsMax ? mn : mx) + offset;
    case Side::relative:
      return c + std::fabs(mx - c) * offset;
  }
  // Reached when the number cast to Side matches no case; the coordinate then stays as it was.
  return current;
}

float offsetFor(float position, Side side, float mn, float mx, float c, bool firstIsMax) {
  // The inverse of place for the same side and frame: in a view from -4 to 4, position 2 gives 0.5
  // for relative, and place turns 0.5 back into 2.
  switch (side) {
    case Side::none:
      return 0;
    case Side::lowEdgeX:
      return position - (firstIsMax ? mx : mn);
    case Side::center:
      return position - c;
    case Side::highEdgeX:
      return position - (firstIsMax ? mn : mx);
    case Side::relative: {
      const float half = std::fabs(mx - c);
      // A frame without extent has no scale to measure by, so the offset is 0 instead of a
      // division by zero.
      return half == 0 ? 0 : (position - c) / half;
    }
  }
  return 0;
}

template <class H, class V>
engine::Vec3 positionIn(const Frame& f, engine::Vec3 current, H h, V v, float xOffset,
                        float yOffset) {
  // The alignment enums are cast by number, so their values must keep the order of Side: 1 low
  // edge, 2 centre, 3 high edge, 4 relative. The last argument is false for x and true for y,
  // which makes value 1 mean left on one axis and top on the other.
  return {place(current.x, Side(int32_t(h)), f.min.x, f.max.x, f.center.x, xOffset, false),
          place(current.y, Side(int32_t(v)), f.min.y, f.max.y, f.center.y, yOffset, true),
          current.z};
}

template <class H, class V>
engine::Vec2 offsetsIn(const Frame& f, engine::Vec3 position, H h, V v) {
  return {offsetFor(position.x, Side(int32_t(h)), f.min.x, f.max.x, f.center.x, false),
          offsetFor(position.y, Side(int32_t(v)), f.min.y, f.max.y, f.center.y, true)};
}
}  // namespace

// ---- Alignment ------------------------------------------------------------------------------

engine::Vec3 Alignment::CalculatePosition(engine::Vec3 current, const engine::Camera* mainCamera,
                                          hAlignment horizontal, vAlignment vertical, float xOffset,
                                          float yOffset) {
  // Without a usable camera the object stays where it is.
  if (!GetScreen::Usable(mainCamera)) return current;
  return positionIn(viewFrame(mainCamera), current, horizontal, vertical, xOffset, yOffset);
}

engine::Vec2 Alignment::CalculateOffsetForPosition(engine::Vec3 position,
                                                   const engine::Camera* mainCamera,
                                                   hAlignment horizontal, vAlignment vertical) {
  if (!GetScreen::Usable(mainCamera)) return {0, 0};
  return offsetsIn(viewFrame(mainCamera), position, horizontal, vertical);
}

void Alignment::SetAlignment() {
  // The relative flag overrides both chosen sides, and the offsets then count as fractions of half
  // the view: xOffset 0.5 lies midway between the centre and the right edge.
  const hAlignment h = relative ? hAlignment::centerRelative : hAlign;
  const vAlignment v = relative ? vAlignment::centerRelative : vAlign;
  transform().setPosition(
      CalculatePosition(transform().position(), GetScreen::FindCamera(), h, v, xOffset, yOffset));
}

void Alignment::GetRelativePosition() {
  const engine::Camera* cam = GetScreen::FindCamera();
  const engine::Vec2 offsets =
      CalculateOffsetForPosition(transform().position(), cam, hAlign, vAlign);
  xOffset = offsets.x;
  yOffset = offsets.y;
  hAlign = hAlignment::centerRelative;
  vAlign = vAlignment::centerRelative;
}

void Alignment::onCreate() {
  // Exactly one of onCreate and start applies the alignment, so a position set between the two is
  // replaced only when awakeApply is off.
  if (awakeApply) SetAlignment();
}
void Alignment::start() {
  if (!awakeApply) SetAlignment();
}

// ---- SafeAreaAlignment ----------------------------------------------------------------------

engine::Vec3 SafeAreaAlignment::CalculatePosition(engine::Vec3 current,
                                                  const engine::Camera* mainCamera,
                                                  hAlignment horizontal, vAlignment vertical,
                                                  float xOffset, float yOffset,
                                                  bool relativeSafeArea) {
  if (!GetScreen::Usable(mainCamera)) return current;
  // Only the frame differs between the two modes; sides and offsets keep their meaning, so an edge
  // offset of 0 touches the safe area's edge in one and the view's edge in the other.
  const Frame f = relativeSafeArea ? safeAreaFrame(mainCamera) : viewFrame(mainCamera);
  return positionIn(f, current, horizontal, vertical, xOffset, yOffset);
}

engine::Vec2 SafeAreaAlignment::CalculateOffsetForPosition(engine::Vec3 position,
                                                           const engine::Camera* mainCamera,
                                                           hAlignment horizontal,
                                                           vAlignment vertical) {
  if (!GetScreen::Usable(mainCamera)) return {0, 0};
  return offsetsIn(viewFrame(mainCamera), position, horizontal, vertical);
}

void SafeAreaAlignment::SetAlignment() {
  transform().setPosition(CalculatePosition(transform().position(), GetScreen::FindCamera(), hAlign,
                                            vAlign, xOffset, yOffset, relativeSafeArea));
}

void SafeAreaAlignment::onCreate() {
  if (awakeApply) SetAlignment();
}
void SafeAreaAlignment::start() {
  if (!awakeApply) SetAlignment();
}

}  // namespace Quarn
