/*
 * Checks how a material's blend mode turns into integer properties, keywords and a render queue,
 * and how pipeline() derives the draw state from these. The first test compares both levels with a
 * table, the others cover invalid modes and properties written by hand. No window or engine is
 * needed, since the results are plain values.
 */
#include <gtest/gtest.h>

#include "engine/render/material.h"

namespace engine {
namespace {

// The integers and the pipeline describe the same state: source 5 with destination 10 must come
// out as SrcAlpha and OneMinusSrcAlpha. Opaque stores queue -1, which pipeline() resolves to 2000.
TEST(MaterialTest, BlendModeTable) {
  struct Row {
    BlendMode mode;
    int src, dst, zWrite;
    bool alphaTest, alphaBlend, premultiply;
    int queue;
    PipelineState pipeline;
  } rows[] = {
      {BlendMode::Opaque,
       1,
       0,
       1,
       false,
       false,
       false,
       -1,
       {false, BlendFactor::One, BlendFactor::Zero, true, false, false, 2000, false}},
      {BlendMode::Cutout,
       1,
       0,
       1,
       true,
       false,
       false,
       2450,
       {false, BlendFactor::One, BlendFactor::Zero, true, true, false, 2450, false}},
      {BlendMode::Fade,
       5,
       10,
       0,
       false,
       true,
       false,
       3000,
       {true, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, false, false, false, 3000,
        true}},
      {BlendMode::Transparent,
       1,
       10,
       0,
       false,
       false,
       true,
       3000,
       {true, BlendFactor::One, BlendFactor::OneMinusSrcAlpha, false, false, true, 3000, true}},
  };
  // Every mode reached from every other: no state left over from the previous mode.
  for (const Row& from : rows)
    for (const Row& to : rows) {
      SCOPED_TRACE(::testing::Message() << int(from.mode) << " -> " << int(to.mode));
      // A new material for each of the 16 pairs keeps one transition from affecting the next;
      // setting the same mode twice is among them.
      Material m;
      m.setBlendMode(from.mode);
      m.setBlendMode(to.mode);
      EXPECT_EQ(m.getInt(kSrcBlend), to.src);
      EXPECT_EQ(m.getInt(kDstBlend), to.dst);
      EXPECT_EQ(m.getInt(kZWrite), to.zWrite);
      EXPECT_EQ(m.isKeywordEnabled(kAlphaTestOn), to.alphaTest);
      EXPECT_EQ(m.isKeywordEnabled(kAlphaBlendOn), to.alphaBlend);
      EXPECT_EQ(m.isKeywordEnabled(kAlphaPremultiplyOn), to.premultiply);
      EXPECT_EQ(m.renderQueue(), to.queue);
      EXPECT_EQ(m.pipeline(), to.pipeline);
    }
}

TEST(MaterialTest, OtherModeValuesChangeNothing) {
  Material m;
  // Fade is the start because a fresh material is already opaque, so a wrong fall back to Opaque
  // would go unnoticed there.
  m.setBlendMode(BlendMode::Fade);
  const PipelineState before = m.pipeline();
  for (int bad : {-1, 4, 99}) m.setBlendMode(bad);
  EXPECT_EQ(m.pipeline(), before);
  EXPECT_TRUE(m.isKeywordEnabled(kAlphaBlendOn));
}

TEST(MaterialTest, PropertiesSetOneByOneGiveTheSamePipeline) {
  // What a caller that writes the properties itself ends up with.
  Material byHand;
  // These are the values of the Fade row in the table above, so pipeline() may depend only on the
  // properties and not on how they were set.
  byHand.setInt(kSrcBlend, 5);
  byHand.setInt(kDstBlend, 10);
  byHand.setInt(kZWrite, 0);
  byHand.enableKeyword(kAlphaBlendOn);
  byHand.setRenderQueue(3000);
  Material byMode;
  byMode.setBlendMode(BlendMode::Fade);
  EXPECT_EQ(byHand.pipeline(), byMode.pipeline());
  // A fresh material is opaque, in the geometry queue.
  EXPECT_EQ(Material().pipeline(), PipelineState{});
}

}  // namespace
}  // namespace engine
