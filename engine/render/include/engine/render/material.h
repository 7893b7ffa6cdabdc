#pragma once
// Materials of the standard lit shader: colour, optional texture and the blend mode.
//
// The blend mode is stored the way the shader reads it: integer properties for the blend
// factors and depth write, three keywords, and a render queue. `setBlendMode` writes the
// whole set at once; code that sets the properties one by one gets the same result.
//
//   auto m = std::make_shared<Material>(Color(1, 0.5f, 0, 1));
//   m->setBlendMode(BlendMode::Fade);
//   m->color.a = 0.25f;  // fades the object out

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/image.h"
#include "engine/core/types.h"

namespace engine {

enum class BlendMode : int { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

// Blend factors by their number in the shader properties.
enum class BlendFactor : int {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
};

// Render queues: lower draws first; from kTransparentQueue on, objects are drawn after the
// opaque ones, sorted back to front, and a queue of -1 means the shader's own (geometry).
inline constexpr int kGeometryQueue = 2000;
inline constexpr int kAlphaTestQueue = 2450;
inline constexpr int kTransparentQueue = 3000;
inline constexpr int kFirstSortedQueue = 2501;

// Names of the shader properties and keywords.
inline constexpr std::string_view kSrcBlend = "_SrcBlend";
inline constexpr std::string_view kDstBlend = "_DstBlend";
inline constexpr std::string_view kZWrite = "_ZWrite";
inline constexpr std::string_view kAlphaTestOn = "_ALPHATEST_ON";
inline constexpr std::string_view kAlphaBlendOn = "_ALPHABLEND_ON";
inline constexpr std::string_view kAlphaPremultiplyOn = "_ALPHAPREMULTIPLY_ON";

// The GPU state a material asks for, derived from its properties.
struct PipelineState {
  bool blend = false;  // false when the factors are (One, Zero)
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::Zero;
  bool depthWrite = true;
  bool alphaTest = false;         // discard fragments below the cutoff
  bool premultiplyAlpha = false;  // colour multiplied by alpha before blending
  int queue = kGeometryQueue;     // effective queue (never -1)
  bool sorted = false;            // drawn after the opaque objects, back to front
  friend bool operator==(const PipelineState&, const PipelineState&) = default;
};

class Material {
 public:
  Material() = default;
  explicit Material(Color c, std::string name = {}) : color(c), name_(std::move(name)) {}

  Color color = Color::white();
  std::shared_ptr<const Image> texture;  // null: plain colour
  Vec2 textureScale{1, 1};
  Vec2 textureOffset{0, 0};
  float cutoff = 0.5f;  // alpha below this is discarded when alpha testing

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Writes the factors, depth write, keywords and queue of the mode's row. A value outside
  // the four modes changes nothing.
  void setBlendMode(BlendMode mode);
  void setBlendMode(int mode) { setBlendMode(static_cast<BlendMode>(mode)); }

  // ---- shader properties ----
  // Unknown integer properties read as `fallback`.
  int getInt(std::string_view property, int fallback = 0) const;
  void setInt(std::string_view property, int value);
  bool hasProperty(std::string_view property) const;
  void enableKeyword(std::string_view keyword);
  void disableKeyword(std::string_view keyword);
  bool isKeywordEnabled(std::string_view keyword) const;
  int renderQueue() const { return renderQueue_; }
  void setRenderQueue(int queue) { renderQueue_ = queue; }

  PipelineState pipeline() const;

 private:
  std::string name_;
  std::map<std::string, int, std::less<>> ints_{
      {std::string(kSrcBlend), 1}, {std::string(kDstBlend), 0}, {std::string(kZWrite), 1}};
  std::set<std::string, std::less<>> keywords_;
  int renderQueue_ = -1;
};

}  // namespace engine
