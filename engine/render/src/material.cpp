/*
 * Stores a material's integer properties and keywords and turns them into the state a draw needs.
 * setBlendMode() writes a preset into the same properties, keywords and queue that pipeline()
 * reads, so a later setInt() or keyword change can override part of the preset. pipeline() caches
 * nothing and works the state out afresh on each call.
 */
#include "engine/render/material.h"

namespace engine {

namespace {

struct ModeRow {
  int src, dst, zWrite;
  bool alphaTest, alphaBlend, premultiply;
  int queue;
};

// Factors in the property numbering: 0 zero, 1 one, 5 source alpha, 10 one minus source alpha.
constexpr ModeRow kModes[] = {
    {1, 0, 1, false, false, false, -1},                 // Opaque
    {1, 0, 1, true, false, false, kAlphaTestQueue},     // Cutout
    {5, 10, 0, false, true, false, kTransparentQueue},  // Fade
    {1, 10, 0, false, false, true, kTransparentQueue},  // Transparent
};

// Property values are free integers, so one outside 0 to 10 falls back instead of being cast to a
// factor.
BlendFactor factorFrom(int value, BlendFactor fallback) {
  return value >= 0 && value <= 10 ? static_cast<BlendFactor>(value) : fallback;
}

}  // namespace

void Material::setBlendMode(BlendMode mode) {
  const int m = static_cast<int>(mode);
  // Checked before indexing kModes; an unknown mode changes nothing.
  if (m < 0 || m > 3) return;
  const ModeRow& row = kModes[m];
  setInt(kSrcBlend, row.src);
  setInt(kDstBlend, row.dst);
  setInt(kZWrite, row.zWrite);
  // Both branches matter: switching from Cutout to Fade must also clear the alpha-test keyword.
  row.alphaTest ? enableKeyword(kAlphaTestOn) : disableKeyword(kAlphaTestOn);
  row.alphaBlend ? enableKeyword(kAlphaBlendOn) : disableKeyword(kAlphaBlendOn);
  row.premultiply ? enableKeyword(kAlphaPremultiplyOn) : disableKeyword(kAlphaPremultiplyOn);
  renderQueue_ = row.queue;
}

int Material::getInt(std::string_view property, int fallback) const {
  auto it = ints_.find(property);
  return it == ints_.end() ? fallback : it->second;
}

void Material::setInt(std::string_view property, int value) {
  auto it = ints_.find(property);
  if (it == ints_.end())
    ints_.emplace(std::string(property), value);
  else
    it->second = value;
}

bool Material::hasProperty(std::string_view property) const {
  return ints_.contains(property);
}

void Material::enableKeyword(std::string_view keyword) {
  if (!keywords_.contains(keyword)) keywords_.emplace(keyword);
}

void Material::disableKeyword(std::string_view keyword) {
  auto it = keywords_.find(keyword);
  if (it != keywords_.end()) keywords_.erase(it);
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
  return keywords_.contains(keyword);
}

PipelineState Material::pipeline() const {
  PipelineState p;
  p.src = factorFrom(getInt(kSrcBlend, 1), BlendFactor::One);
  p.dst = factorFrom(getInt(kDstBlend, 0), BlendFactor::Zero);
  // One and Zero just replace the target, so blending is off; Fade's 5 and 10 turn it on.
  p.blend = !(p.src == BlendFactor::One && p.dst == BlendFactor::Zero);
  p.depthWrite = getInt(kZWrite, 1) != 0;
  p.alphaTest = isKeywordEnabled(kAlphaTestOn);
  p.premultiplyAlpha = isKeywordEnabled(kAlphaPremultiplyOn);
  // A negative queue, as Opaque sets, means the default geometry queue.
  p.queue = renderQueue_ < 0 ? kGeometryQueue : renderQueue_;
  p.sorted = p.queue >= kFirstSortedQueue;
  return p;
}

}  // namespace engine
