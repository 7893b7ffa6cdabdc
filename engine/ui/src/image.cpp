/*
 * Turns an image component into quads or triangles for the geometry sink. populate takes the
 * layout rectangle, optionally fits it to the sprite's proportions, and hands it to the simple,
 * sliced or filled routine. Positions grow upwards while v grows downwards, so each routine pairs
 * the lower edge with the larger v. An image without a sprite is still drawn, with a null texture.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine::ui {

namespace {
std::shared_ptr<const ::engine::Image> textureOf(const std::shared_ptr<const Sprite>& s) {
  return s ? s->texture : nullptr;
}
UvRect uvOf(const std::shared_ptr<const Sprite>& s) {
  return s ? s->uv() : UvRect{};
}
}  // namespace

void Image::populate(GeometrySink& sink) {
  auto* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  // The size checks keep the divisions below away from zero.
  if (preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && r.width > 0 &&
      r.height > 0) {
    // The side that is too long shrinks: a 200 x 100 sprite in a 100 x 100 rectangle gives aspect
    // 2 against 1, so the height becomes 50, centred.
    const float aspect = sprite->width / sprite->height;
    Vec2 size = r.size();
    if (size.x / size.y > aspect)
      size.x = size.y * aspect;
    else
      size.y = size.x / aspect;
    const Vec2 c = r.center();
    r = Rect(c.x - size.x / 2, c.y - size.y / 2, size.x, size.y);
  }
  switch (type) {
    case Type::Simple:
      populateSimple(sink, r);
      break;
    case Type::Sliced:
      populateSliced(sink, r);
      break;
    case Type::Filled:
      populateFilled(sink, r);
      break;
  }
}

void Image::populateSimple(GeometrySink& sink, const Rect& r) {
  sink.addQuad(textureOf(sprite), r.min(), r.max(), uvOf(sprite), finalColor());
}

void Image::populateSliced(GeometrySink& sink, const Rect& r) {
  // With no border or texture there is nothing to slice.
  if (!sprite || sprite->border == Vec4(0) || !sprite->texture) return populateSimple(sink, r);
  Vec4 b = sprite->border;  // left, bottom, right, top
  // Borders shrink together when the rectangle is smaller than they are.
  const float sx = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1.0f;
  // Borders of 30 and 30 in a height of 40 scale by 2/3 to 20 each, so they meet without crossing.
  const float sy = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1.0f;
  const float W = float(sprite->texture->width), H = float(sprite->texture->height);
  const UvRect uv = sprite->uv();
  const std::array<float, 4> xs = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
  const std::array<float, 4> ys = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
  // The uv cuts use the unscaled borders, so a squeezed corner shows its whole picture, smaller,
  // instead of a cropped one.
  const std::array<float, 4> us = {uv.u0, uv.u0 + b.x / W, uv.u1 - b.z / W, uv.u1};
  // v runs downwards in the texture: the bottom edge of the quad is v1.
  const std::array<float, 4> vs = {uv.v1, uv.v1 - b.y / H, uv.v0 + b.w / H, uv.v0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter) continue;
      // Drops cells of no size, such as those of a zero border or a middle squeezed away.
      if (xs[size_t(i) + 1] <= xs[size_t(i)] || ys[size_t(j) + 1] <= ys[size_t(j)]) continue;
      const UvRect part{us[size_t(i)], vs[size_t(j) + 1], us[size_t(i) + 1], vs[size_t(j)]};
      sink.addQuad(sprite->texture, {xs[size_t(i)], ys[size_t(j)]},
                   {xs[size_t(i) + 1], ys[size_t(j) + 1]}, part, finalColor());
    }
}

void Image::populateFilled(GeometrySink& sink, const Rect& r) {
  // A NaN or infinite amount draws nothing.
  const float f = std::clamp(std::isfinite(fillAmount) ? fillAmount : 0.0f, 0.0f, 1.0f);
  if (f <= 0) return;
  const UvRect uv = uvOf(sprite);
  const auto tex = textureOf(sprite);
  const Color col = finalColor();
  // Maps fractions of the rectangle (0..1 from the bottom-left) to a position and a uv.
  auto pos = [&](Vec2 frac) { return r.min() + frac * r.size(); };
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      const float a = fillOrigin == Right ? 1 - f : 0, b = fillOrigin == Right ? 1 : f;
      // The uvs are cut at the same fractions as the position, so the picture is uncovered rather
      // than squeezed.
      const UvRect part{uv.u0 + (uv.u1 - uv.u0) * a, uv.v0, uv.u0 + (uv.u1 - uv.u0) * b, uv.v1};
      sink.addQuad(tex, pos({a, 0}), pos({b, 1}), part, col);
      return;
    }
    case FillMethod::Vertical: {
      const float a = fillOrigin == Top ? 1 - f : 0, b = fillOrigin == Top ? 1 : f;
      // Fractions count from the bottom, where v is v1: a quarter filled from the bottom of a full
      // texture takes v from 0.75 to 1.
      const UvRect part{uv.u0, uv.v1 + (uv.v0 - uv.v1) * b, uv.u1, uv.v1 + (uv.v0 - uv.v1) * a};
      sink.addQuad(tex, pos({0, a}), pos({1, b}), part, col);
      return;
    }
    case FillMethod::Radial360: {
      // A full turn would start and end at the same point; a plain quad covers it.
      if (f >= 1) return sink.addQuad(tex, r.min(), r.max(), uv, col);
      constexpr float kPi = std::numbers::pi_v<float>;
      const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
      const float start = starts[std::clamp(fillOrigin, 0, 3)];
      // Angles grow counter-clockwise, so a clockwise sweep runs negative.
      const float dir = fillClockwise ? -1.0f : 1.0f;
      const float sweep = f * 2 * kPi;
      // Points on the square [-1, 1]^2 in sweep order: the start, the corners passed, the end.
      auto onSquare = [](float a) {
        const Vec2 d(std::cos(a), std::sin(a));
        // Dividing by the larger component pushes the point out to the square's edge: 45 degrees
        // goes from (0.71, 0.71) to (1, 1).
        return d / std::max(std::abs(d.x), std::abs(d.y));
      };
      std::vector<Vec2> ring{onSquare(start)};
      // Corners sit at 45 + 90k degrees; keep those strictly inside the sweep.
      std::vector<std::pair<float, Vec2>> corners;
      for (int k = 0; k < 4; ++k) {
        const float corner = kPi / 4 + float(k) * kPi / 2;
        // Distance from the start along the sweep. Adding two full turns keeps the fmod argument
        // positive, and so the result within 0 to 2 pi.
        float delta = std::fmod((corner - start) * dir + 4 * kPi, 2 * kPi);
        if (delta > 1e-5f && delta < sweep - 1e-5f) corners.push_back({delta, onSquare(corner)});
      }
      // The loop's order is not the sweep's. Half filled clockwise from the bottom, the corners
      // kept are lower left at 45 degrees and upper left at 135.
      std::sort(corners.begin(), corners.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& c : corners) ring.push_back(c.second);
      ring.push_back(onSquare(start + dir * sweep));
      // The centre is vertex 0, shared by all triangles of the fan.
      std::vector<Vec2> positions{r.center()}, uvs{uv.at({0.5f, 0.5f})};
      for (const Vec2& n : ring) {
        const Vec2 frac = (n + Vec2(1, 1)) * 0.5f;
        positions.push_back(pos(frac));
        uvs.push_back(uv.at(frac));
      }
      std::vector<uint32_t> idx;
      // Four ring points give (0,1,2), (0,2,3) and (0,3,4).
      for (uint32_t i = 1; i + 1 < positions.size(); ++i) idx.insert(idx.end(), {0, i, i + 1});
      sink.addTriangles(tex, positions, uvs, col, idx);
      return;
    }
  }
}

}  // namespace engine::ui
