/*
 * Switches a material between blend modes by copying one table row into its blend factors, depth
 * writing, keywords and render queue.
 */
#include "game/units/shader_utils.h"

namespace petshop {

void ShaderUtils::ChangeRenderMode(engine::Material& m, BlendMode mode) {
  struct Row {
    int src, dst, zwrite;
    bool alphaTest, alphaBlend, premultiply;
    int queue;
  };
  // The mode's number is the row index, so rows must stay in the enum's order.
  static constexpr Row kRows[] = {
      {1, 0, 1, false, false, false, -1},    // Opaque
      {1, 0, 1, true, false, false, 2450},   // Cutout
      {5, 10, 0, false, true, false, 3000},  // Fade
      {1, 10, 0, false, false, true, 3000},  // Transparent
  };
  const int i = int(mode);
  if (i < 0 || i > 3) return;
  const Row& r = kRows[i];
  m.setInt(engine::kSrcBlend, r.src);
  m.setInt(engine::kDstBlend, r.dst);
  m.setInt(engine::kZWrite, r.zwrite);
  // Keywords are also turned off, or a material going from Fade to Opaque would keep its blend
  // keyword.
  auto keyword = [&m](std::string_view k, bool on) {
    if (on)
      m.enableKeyword(k);
    else
      m.disableKeyword(k);
  };
  keyword(engine::kAlphaTestOn, r.alphaTest);
  keyword(engine::kAlphaBlendOn, r.alphaBlend);
  keyword(engine::kAlphaPremultiplyOn, r.premultiply);
  m.setRenderQueue(r.queue);
}

}  // namespace petshop
