// The OpenGL 3.3 core renderer. Per camera: opaque meshes (by queue), sorted transparent meshes
// (back to front), particles, world-space canvases and debug lines; then the screen-space
// canvases over the whole surface. Meshes and textures are uploaded on first use and again
// whenever their version changes, into the storage they already have when it is big enough.
//
// A frame is built before anything is drawn: every upload happens first, and the frame's
// streamed data (instance matrices, particles, canvases, lines) goes to the GPU in one write
// per buffer, into buffers that keep their capacity. Draws of the same mesh with the same
// material become one instanced draw; canvas commands that follow each other with the same
// texture and clip become one draw.

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/core/debug_lines.h"
#include "engine/core/display.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "gl_frame.h"
#include "internal.h"

namespace engine {
namespace {

// ---- shaders ------------------------------------------------------------------------------

constexpr const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;  // the vertex's own colour (white without one)
uniform vec4 uUvTransform;
// Per instance: where the object lands on the screen and how its normals turn.
layout(location = 8) in mat4 aMvp;
layout(location = 12) in mat3 aNormalMat;
layout(location = 15) in vec4 aTint;  // the material's colour
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vTint;
void main() {
  vTint = aTint;
  vColor = aColor;
  gl_Position = aMvp * vec4(aPos, 1.0);
  vNormal = aNormalMat * aNormal;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
}
)";

// Light falls along uLightDir, so its negation is compared with the normal: normal (0,1,0) under
// light (0,-1,0) gives diffuse 1. A fragment seen from behind has its normal turned, so both sides
// can be lit. The cutoff test uses the product of texture, tint and vertex alpha, and
// premultiplying comes after lighting so that it scales the lit colour.
constexpr const char* kLitFs = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vTint;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uCutoff;
uniform int uAlphaTest;
uniform int uPremultiply;
out vec4 outColor;
void main() {
  // Mesh uvs have v = 0 at the bottom; images are stored top row first.
  vec4 albedo = texture(uTex, vec2(vUv.x, 1.0 - vUv.y)) * vTint * vColor;
  if (uAlphaTest == 1 && albedo.a < uCutoff) discard;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, -uLightDir), 0.0);
  vec3 rgb = albedo.rgb * (uAmbient + uLightColor * diffuse);
  if (uPremultiply == 1) rgb *= albedo.a;
  outColor = vec4(rgb, albedo.a);
}
)";

// One matrix serves a whole run of draws, so the vertices must already share a space: the world
// for a camera's draws, surface pixels for the screen canvases.
constexpr const char* kUnlitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uMvp * vec4(aPos, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// Unlike the lit shader this one does not flip v, so v = 0 is the first stored image row.
constexpr const char* kUnlitFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() { outColor = texture(uTex, vUv) * vColor; }
)";

// Returns the shader even when it fails to compile. The failure is logged here, and linking a
// program with it then fails and logs as well.
GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[1024];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    Log::error(std::string("render: shader compile failed: ") + buf);
  }
  return s;
}

// Returns the program whether or not it linked; the log is the only sign of failure.
GLuint link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[1024];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    Log::error(std::string("render: shader link failed: ") + buf);
  }
  // The shaders are still attached, so GL only marks them here and frees them together with the
  // program.
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

// There is no default case, so a compiler can warn about an enumerator that is not handled; the
// return after the switch catches values outside the enum.
GLenum glFactor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero:
      return GL_ZERO;
    case BlendFactor::One:
      return GL_ONE;
    case BlendFactor::DstColor:
      return GL_DST_COLOR;
    case BlendFactor::SrcColor:
      return GL_SRC_COLOR;
    case BlendFactor::OneMinusDstColor:
      return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha:
      return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha:
      return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate:
      return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

// Where the lit vertex shader reads the instance data.
constexpr GLuint kModelAttribute = 8;    // four columns
// A matrix takes one location per column: the mat4 fills 8 to 11, the mat3 12 to 14, and the tint
// gets 15. With 0 to 3 for the vertex, 15 is the last location OpenGL 3.3 guarantees, so another
// instance attribute has to use 4 to 7. The numbers must match the layout lines in kLitVs.
constexpr GLuint kNormalAttribute = 12;  // three columns
constexpr GLuint kTintAttribute = 15;

// A buffer written every frame. It grows when a frame needs more and never shrinks, so a
// steady frame writes into the storage it already has.
struct StreamBuffer {
  // Made and deleted by GlRenderer; this struct has no destructor of its own.
  GLuint id = 0;
  size_t capacity = 0;

  // Binds the buffer to `target` and writes `bytes` at its start.
  void write(GLenum target, const void* data, size_t bytes) {
    glBindBuffer(target, id);
    // The buffer is bound even when there is nothing to write, so callers can rely on the binding.
    if (bytes == 0) return;
    if (bytes > capacity) {
      // At least doubling keeps reallocations rare: with 1000 bytes allocated, a frame of 1200
      // gets 2000. The buffer keeps its id, so vertex arrays that refer to it stay valid.
      capacity = std::max(bytes, capacity * 2);
      glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(target, 0, GLsizeiptr(bytes), data);
  }
};

// Writes a mesh's buffer, reusing its storage when the data fits. A mesh written before is
// one that changes: it gets room to grow, so that its next versions fit as well.
void fillMeshBuffer(GLenum target, size_t& capacity, const void* data, size_t bytes,
                    bool changing) {
  if (bytes > capacity) {
    // A first write of 1000 bytes allocates exactly 1000. If the mesh later needs 1200 it gets
    // 1800, and versions up to that size then go in through glBufferSubData alone.
    capacity = changing ? bytes + bytes / 2 : bytes;
    if (capacity == bytes) {
      glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
      return;
    }
    glBufferData(target, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

}  // namespace

namespace {

// Position, normal, uv and colour of each vertex, interleaved.
constexpr size_t kLitFloats = 12;

// Needs the mesh's vertex array and vertex buffer bound, since glVertexAttribPointer records both.
void setLitVertexLayout() {
  constexpr GLsizei stride = kLitFloats * sizeof(float);
  // Floats per attribute, in the order of locations 0 to 3 in kLitVs. They add up to kLitFloats
  // and put the attributes at float offsets 0, 3, 6 and 8.
  const GLint sizes[4] = {3, 3, 2, 4};
  size_t offset = 0;
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += size_t(sizes[i]);
  }
}

// A mesh without colours is white throughout.
void packLitVertices(const Mesh& mesh, std::vector<float>& out) {
  const auto& v = mesh.vertices();
  const auto& n = mesh.normals();
  const auto& t = mesh.uvs();
  const auto& c = mesh.colors();
  // Normals and uvs are read with the vertex index, so a mesh must have one of each per vertex;
  // colours may be missing altogether.
  out.resize(v.size() * kLitFloats);
  for (size_t i = 0; i < v.size(); ++i) {
    float* o = &out[i * kLitFloats];
    const Color k = c.empty() ? Color::white() : c[i];
    o[0] = v[i].x, o[1] = v[i].y, o[2] = v[i].z;
    o[3] = n[i].x, o[4] = n[i].y, o[5] = n[i].z;
    o[6] = t[i].x, o[7] = t[i].y;
    o[8] = k.r, o[9] = k.g, o[10] = k.b, o[11] = k.a;
  }
}

}  // namespace

// Vertex and index buffers on the GPU. Meshes of equal content share one, so that their draws
// can become one.
struct detail::GpuGeometry {
  // The vertex array remembers the index buffer and the vertex layout, so a draw only has to bind
  // `vao`.
  GLuint vao = 0, vbo = 0, ibo = 0;
  size_t vboCapacity = 0, iboCapacity = 0;  // bytes allocated
  // The mesh first written here, at the version written: others equal to it may share.
  std::weak_ptr<const Mesh> source;
  // Once the source mesh moves past this version its content no longer tells what is in the
  // buffers, and geometry() stops offering them to other meshes.
  uint64_t sourceVersion = 0;
  uint64_t hash = 0;

  GpuGeometry();
  ~GpuGeometry();
  // The destructor deletes the GL objects, so a copy would delete them twice.
  GpuGeometry(const GpuGeometry&) = delete;
  GpuGeometry& operator=(const GpuGeometry&) = delete;
};

detail::GpuGeometry::GpuGeometry() {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // This binding is stored in the bound vertex array, which is why the array is bound first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  // The instance attributes; each draw points them at its instances.
  for (GLuint i = kModelAttribute; i <= kTintAttribute; ++i) {
    glEnableVertexAttribArray(i);
    // A divisor of 1 advances the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(i, 1);
  }
  setLitVertexLayout();
}

detail::GpuGeometry::~GpuGeometry() {
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ibo);
  glDeleteVertexArrays(1, &vao);
}

namespace {

using detail::Batch;
using detail::CameraPass;
using detail::GpuGeometry;
using detail::Instance;
using detail::UnlitDraw;
using detail::UnlitVertex;

// The map's key is only an address, so `owner` tells whether the mesh there is still the one
// uploaded. Version 0 means nothing has been uploaded for it yet. Several entries may hold the
// same geometry, and the last one to let go frees it.
struct GpuMesh {
  std::weak_ptr<const Mesh> owner;
  uint64_t version = 0;
  std::shared_ptr<GpuGeometry> geometry;
};

// The size is kept to tell when new pixels fit the existing storage. The id has no owner that
// frees it, so whoever drops an entry must delete the texture first.
struct GpuTexture {
  std::weak_ptr<const Image> owner;
  uint64_t version = 0;
  GLuint id = 0;
  int width = 0, height = 0;  // of the storage allocated
};

// FNV-1a over raw bytes.
uint64_t hashBytes(uint64_t h, const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  // The result can be passed back in as `h` to run several arrays into one hash, as geometry()
  // does.
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Settles what the hash leaves open: geometry() hashes positions, indices and colours only, so
// meshes that differ just in normals or uvs share a hash and are told apart here.
bool sameContent(const Mesh& a, const Mesh& b) {
  return a.vertices() == b.vertices() && a.normals() == b.normals() && a.uvs() == b.uvs() &&
         a.colors() == b.colors() && a.indices() == b.indices();
}

// Acts as the frame builder's Resources as well: while drawFrame gathers, the builder calls back
// into geometry(), texture() and white(), and the uploads happen inside those calls. Needs a
// current GL context from construction to destruction.
class GlRenderer final : public Renderer, detail::FrameBuilder::Resources {
 public:
  GlRenderer() {
    lit_ = link(kLitVs, kLitFs);
    unlit_ = link(kUnlitVs, kUnlitFs);
// The field name doubles as the uniform's name in the shader, so the two must be spelled alike. A
// uniform that is not found gives -1, which glUniform calls ignore silently.
#define PETSHOP_LOC(n) loc_.n = glGetUniformLocation(lit_, #n)
    PETSHOP_LOC(uUvTransform);
    PETSHOP_LOC(uTex);
    PETSHOP_LOC(uLightDir);
    PETSHOP_LOC(uLightColor);
    PETSHOP_LOC(uAmbient);
    PETSHOP_LOC(uCutoff);
    PETSHOP_LOC(uAlphaTest);
    PETSHOP_LOC(uPremultiply);
#undef PETSHOP_LOC
    unlitMvp_ = glGetUniformLocation(unlit_, "uMvp");
    glUseProgram(lit_);
    // Sampler uniforms belong to the program and are set once here; drawFrame selects texture unit
    // 0 to match.
    glUniform1i(loc_.uTex, 0);
    glUseProgram(unlit_);
    glUniform1i(glGetUniformLocation(unlit_, "uTex"), 0);

    const uint8_t white[4] = {255, 255, 255, 255};
    // A single white texel lets draws without an image use the same shaders: multiplying by it
    // leaves the colour as it is.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps, and without them the texture would be incomplete
    // and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Belongs to no single vertex array: drawCamera points each mesh's array at this buffer for
    // every batch.
    glGenBuffers(1, &instances_.id);
    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_.id);
    glGenBuffers(1, &dynIbo_.id);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_.id);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, color)));
    // Unbinding keeps a later index buffer binding from landing in dynVao_.
    glBindVertexArray(0);
  }

  ~GlRenderer() override {
    // Dropping the entries releases the shared geometries, whose destructors delete their GL
    // objects. Textures have no such owner and are deleted one by one.
    meshes_.clear();
    byContent_.clear();
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &instances_.id);
    glDeleteBuffers(1, &dynVbo_.id);
    glDeleteBuffers(1, &dynIbo_.id);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteProgram(lit_);
    glDeleteProgram(unlit_);
  }

  bool readPixels(Image& out) override {
    const int w = Screen::width(), h = Screen::height();
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    // Waits until the drawing already issued is done.
    glFinish();
    // Reads from wherever bindSurface directs the drawing: the emulated surface if there is one,
    // else the window's back buffer.
    if (const detail::Surface& surface = detail::surface(); surface.framebuffer) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.framebuffer);
      glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glReadBuffer(GL_BACK);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows start at the bottom; images at the top. The window is opaque.
    out.width = w;
    out.height = h;
    out.rgba.resize(pixels.size());
    // With h = 4, image row 0 is copied from GL row 3 and row 3 from GL row 0.
    const size_t stride = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
      std::copy_n(pixels.data() + size_t(h - 1 - y) * stride, stride,
                  out.rgba.data() + size_t(y) * stride);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    // A new version makes texture() upload the image again if it is drawn.
    ++out.version;
    return true;
  }

 protected:
  void drawFrame(RenderStats& stats) override {
    detail::bindSurface();
    const int w = Screen::width(), h = Screen::height();

    std::vector<ui::DrawList>* uiLists = detail::uiDrawLists();
    std::vector<const ui::DrawList*> world, screen;
    if (uiLists)
      for (const ui::DrawList& l : *uiLists) (l.worldSpace ? world : screen).push_back(&l);
    // The sort is stable, so canvases of equal order keep the order they have in the list.
    auto bySort = [](const ui::DrawList* a, const ui::DrawList* b) {
      return a->sortingOrder < b->sortingOrder;
    };
    std::stable_sort(world.begin(), world.end(), bySort);
    std::stable_sort(screen.begin(), screen.end(), bySort);

    // Gather everything (uploading meshes and textures as they come), then stream, then draw.
    frame_.clear();
    const std::vector<Camera*> cameras = Camera::all();
    for (Camera* cam : cameras) frame_.addCamera(*cam, world, *this, stats);
    frame_.addScreenLists(screen, *this, stats);

    // The index buffer binding is part of the vertex array, and gathering may have left a mesh's
    // array bound. Without this line the write to dynIbo_ would replace that mesh's index buffer.
    glBindVertexArray(dynVao_);
    const auto& v = frame_.vertices();
    const auto& idx = frame_.indices();
    const auto& inst = frame_.instances();
    dynVbo_.write(GL_ARRAY_BUFFER, v.data(), v.size() * sizeof(UnlitVertex));
    dynIbo_.write(GL_ELEMENT_ARRAY_BUFFER, idx.data(), idx.size() * sizeof(uint32_t));
    instances_.write(GL_ARRAY_BUFFER, inst.data(), inst.size() * sizeof(Instance));

    // glClear obeys the scissor and the write masks, so both are reset before anything is cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, w, h);
    glActiveTexture(GL_TEXTURE0);
    // With no camera nothing else would clear the surface, and the screen canvases would be drawn
    // over old contents.
    if (cameras.empty()) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const CameraPass& pass : frame_.passes()) drawCamera(pass, stats);
    // Counts the cameras gathered from, including those without pixels, which add no pass.
    stats.cameras = int(cameras.size());

    // Screen-space canvases: pixels from the bottom-left of the whole surface.
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Maps pixel (0,0) to the bottom-left corner (-1,-1) and (w,h) to the top-right (1,1).
    const Mat4 ortho = glm::ortho(0.0f, float(w), 0.0f, float(h), -1.0f, 1.0f);
    drawUnlit(frame_.screenBegin(), frame_.unlitDraws().size(), ortho, true, stats);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);

    // The counter covers meshes and textures alike and starts again for the next frame.
    stats.uploads = uploads_;
    uploads_ = 0;
    // Runs after the draws, because the batches hold plain pointers to geometry that meshes_ keeps
    // alive.
    if (++frames_ % 300 == 0) purge();
  }

 private:
  void purge() {
    // Meshes go first: dropping them may free the last reference to a geometry, whose entry in
    // byContent_ has then expired and goes in the same purge.
    for (auto it = meshes_.begin(); it != meshes_.end();)
      if (it->second.owner.expired()) {
        it = meshes_.erase(it);
      } else {
        ++it;
      }
    for (auto it = byContent_.begin(); it != byContent_.end();)
      if (it->second.expired()) {
        it = byContent_.erase(it);
      } else {
        ++it;
      }
    for (auto it = textures_.begin(); it != textures_.end();)
      if (it->second.owner.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures_.erase(it);
      } else {
        ++it;
      }
  }

  // ---- uploads ----

  // The buffers `mesh` draws from, written when its version changed. A mesh seen for the
  // first time shares the buffers of an equal one; a mesh that changes gets its own.
  GpuGeometry* geometry(const std::shared_ptr<Mesh>& mesh) override {
    // Creates an empty entry for a mesh not seen before; having no owner, it fails the check below
    // and is set up there.
    GpuMesh& g = meshes_[mesh.get()];
    // A dead owner at the same address is another mesh: upload it anew.
    if (g.owner.lock() != mesh) {
      g = {};
      g.owner = mesh;
    }
    if (g.version == mesh->version()) return g.geometry.get();
    // Only the first upload looks for an equal mesh. One that changes skips the hashing and the
    // search, which would otherwise be repeated for each new version.
    const bool changing = g.version != 0;
    g.version = mesh->version();
    uint64_t hash = 0;
    if (!changing) {
      hash = hashBytes(1469598103934665603ull, mesh->vertices().data(),
                       mesh->vertices().size() * sizeof(Vec3));
      hash = hashBytes(hash, mesh->indices().data(), mesh->indices().size() * sizeof(uint32_t));
      hash = hashBytes(hash, mesh->colors().data(), mesh->colors().size() * sizeof(Color));
      auto [first, last] = byContent_.equal_range(hash);
      for (auto it = first; it != last; ++it) {
        std::shared_ptr<GpuGeometry> other = it->second.lock();
        if (!other) continue;
        std::shared_ptr<const Mesh> source = other->source.lock();
        // The buffers can be shared only while the mesh they were written from is alive and
        // unchanged, since its content stands in for theirs in the comparison.
        if (source && source->version() == other->sourceVersion && sameContent(*source, *mesh)) {
          // Nothing is written on this path, so it does not count as an upload.
          g.geometry = std::move(other);
          return g.geometry.get();
        }
      }
    }
    // Shared buffers stay with the others; a mesh drawing alone from its own writes over them.
    if (!g.geometry || g.geometry.use_count() > 1) {
      g.geometry = std::make_shared<GpuGeometry>();
      // If a mesh later writes over these buffers, the entry stays under the old hash. That does
      // no harm, as a match is decided by comparing content.
      if (!changing) byContent_.emplace(hash, g.geometry);
    }
    GpuGeometry& geo = *g.geometry;
    geo.source = mesh;
    geo.sourceVersion = mesh->version();
    geo.hash = hash;

    packLitVertices(*mesh, scratch_);
    // Binding the vertex array also binds its index buffer, which the second fillMeshBuffer call
    // writes to.
    glBindVertexArray(geo.vao);
    glBindBuffer(GL_ARRAY_BUFFER, geo.vbo);
    fillMeshBuffer(GL_ARRAY_BUFFER, geo.vboCapacity, scratch_.data(),
                   scratch_.size() * sizeof(float), changing);
    fillMeshBuffer(GL_ELEMENT_ARRAY_BUFFER, geo.iboCapacity, mesh->indices().data(),
                   mesh->indices().size() * sizeof(uint32_t), changing);
    ++uploads_;
    return &geo;
  }

  GLuint texture(const std::shared_ptr<const Image>& image) override {
    // A missing or empty image draws as plain white, so callers need no case of their own.
    if (!image || image->empty()) return white_;
    GpuTexture& g = textures_[image.get()];
    if (g.owner.lock() != image) {
      // The address now belongs to another image; the old texture goes before the entry that holds
      // its id is reset.
      if (g.id) glDeleteTextures(1, &g.id);
      g = {};
      g.owner = image;
    }
    if (!g.id) {
      glGenTextures(1, &g.id);
      glBindTexture(GL_TEXTURE_2D, g.id);
      // No mipmaps are made, so the filter must be one that does not need them.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (g.version != image->version) {
      glBindTexture(GL_TEXTURE_2D, g.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // With an unchanged size only the pixels are replaced; a new size needs new storage.
      if (g.width == image->width && g.height == image->height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image->width, image->height, GL_RGBA,
                        GL_UNSIGNED_BYTE, image->rgba.data());
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image->rgba.data());
        g.width = image->width;
        g.height = image->height;
      }
      g.version = image->version;
      ++uploads_;
    }
    return g.id;
  }

  unsigned white() const override {
    return white_;
  }

  // ---- drawing ----

  void drawCamera(const CameraPass& pass, RenderStats& stats) {
    glViewport(pass.x, pass.y, pass.width, pass.height);
    // glClear ignores the viewport, so the scissor is what confines the clear to this camera's
    // rectangle and spares the pictures of the others.
    glScissor(pass.x, pass.y, pass.width, pass.height);
    glEnable(GL_SCISSOR_TEST);
    // Depth is cleared only while depth writes are on.
    glDepthMask(GL_TRUE);
    const Camera& cam = *pass.camera;
    if (cam.clear == Camera::Clear::Color) {
      glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, cam.clearColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clear == Camera::Clear::DepthOnly) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    glUseProgram(lit_);
    glUniform3fv(loc_.uLightDir, 1, &pass.lightDir[0]);
    glUniform3fv(loc_.uLightColor, 1, &pass.lightColor[0]);
    glUniform3fv(loc_.uAmbient, 1, &pass.ambient[0]);
    glEnable(GL_DEPTH_TEST);
    // A fragment at the same depth as the one already there passes, so surfaces can be drawn again
    // in place.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Camera space is mirrored (+z ahead), so front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    // glVertexAttribPointer takes its source from this binding. Binding another vertex array does
    // not change it, so once per camera is enough.
    glBindBuffer(GL_ARRAY_BUFFER, instances_.id);
    // Only what changes from one batch to the next is set again.
    const PipelineState* state = nullptr;
    const Material* material = nullptr;
    // GL never hands out 0 as a name, so the first batch always binds its texture and vertex
    // array. Tracking starts afresh for each camera because the unlit draws of the one before bind
    // their own.
    GLuint tex = 0, vao = 0;
    for (size_t i = pass.batchBegin; i < pass.batchEnd; ++i) {
      const Batch& b = frame_.batches()[i];
      if (!state || !(*state == b.state)) applyState(b.state, state);
      state = &b.state;
      if (b.material != material) {
        const Material& m = *b.material;
        glUniform4f(loc_.uUvTransform, m.textureScale.x, m.textureScale.y, m.textureOffset.x,
                    m.textureOffset.y);
        glUniform1f(loc_.uCutoff, m.cutoff);
        material = b.material;
      }
      if (b.key.texture != tex) glBindTexture(GL_TEXTURE_2D, tex = b.key.texture);
      if (b.key.geometry->vao != vao) glBindVertexArray(vao = b.key.geometry->vao);
      // OpenGL 3.3 cannot start a draw at a given instance, so the attribute pointers are moved
      // instead: a batch with firstInstance 10 reads from 10 * sizeof(Instance) bytes on.
      const size_t at = size_t(b.firstInstance) * sizeof(Instance);
      for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(
            kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(at + offsetof(Instance, mvp) + c * sizeof(Vec4)));
      for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(
            kNormalAttribute + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(at + offsetof(Instance, normal) + c * sizeof(Vec3)));
      glVertexAttribPointer(kTintAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(at + offsetof(Instance, tint)));
      glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.key.indexCount), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(size_t(b.key.firstIndex) * sizeof(uint32_t)),
                              GLsizei(b.instances));
      ++stats.drawCalls;
      // 36 indices drawn for 5 instances count as 12 * 5 = 60 triangles.
      stats.triangles += int(b.key.indexCount / 3 * b.instances);
    }
    glDisable(GL_CULL_FACE);

    // Particles, canvases in the world and debug lines use the unlit shader.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test stays on with writes off: nearer meshes still hide these draws, but they do
    // not hide one another, so their order decides how they blend.
    glDepthMask(GL_FALSE);
    // Clip rectangles are ignored for draws in the world.
    drawUnlit(pass.unlitBegin, pass.unlitEnd, pass.viewProj, false, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // Blend and depth writes as `s` asks, setting only what differs from `last` (null: all).
  void applyState(const PipelineState& s, const PipelineState* last) {
    // The factors are compared too, as two blended states may differ only in those. A null `last`
    // is needed at the start of each camera, because the unlit draws change blending behind the
    // tracked state.
    if (!last || s.blend != last->blend || s.src != last->src || s.dst != last->dst) {
      if (s.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(glFactor(s.src), glFactor(s.dst));
      } else {
        glDisable(GL_BLEND);
      }
    }
    if (!last || s.depthWrite != last->depthWrite) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    // Uniforms go to the program in use, so lit_ must be current here.
    if (!last || s.alphaTest != last->alphaTest) glUniform1i(loc_.uAlphaTest, s.alphaTest ? 1 : 0);
    if (!last || s.premultiplyAlpha != last->premultiplyAlpha)
      glUniform1i(loc_.uPremultiply, s.premultiplyAlpha ? 1 : 0);
  }

  void drawUnlit(size_t begin, size_t end, const Mat4& mvp, bool clip, RenderStats& stats) {
    // Leaves early without touching any GL state.
    if (begin == end) return;
    glUseProgram(unlit_);
    glBindVertexArray(dynVao_);
    glUniformMatrix4fv(unlitMvp_, 1, GL_FALSE, &mvp[0][0]);
    GLuint tex = 0;
    bool scissor = false;
    for (size_t i = begin; i < end; ++i) {
      const UnlitDraw& d = frame_.unlitDraws()[i];
      if (clip && d.clip.active()) {
        if (!scissor) glEnable(GL_SCISSOR_TEST);
        scissor = true;
        // The rectangle is cut to whole pixels, measured from the bottom-left like the canvases
        // themselves.
        glScissor(GLint(d.clip.x), GLint(d.clip.y), GLsizei(d.clip.width), GLsizei(d.clip.height));
      } else if (scissor) {
        // A draw without a clip that follows a clipped one must get the whole viewport back.
        glDisable(GL_SCISSOR_TEST);
        scissor = false;
      }
      if (d.texture != tex) glBindTexture(GL_TEXTURE_2D, tex = d.texture);
      // The offset is in bytes: firstIndex 6 starts 24 bytes into the index buffer.
      glDrawElements(d.lines ? GL_LINES : GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(size_t(d.firstIndex) * sizeof(uint32_t)));
      ++stats.drawCalls;
      if (!d.lines) stats.triangles += int(d.indexCount / 3);
    }
    glDisable(GL_SCISSOR_TEST);
  }

  GLuint lit_ = 0, unlit_ = 0, white_ = 0;
  struct {
    GLint uUvTransform, uTex, uLightDir, uLightColor, uAmbient, uCutoff, uAlphaTest, uPremultiply,
        uToEye;
  } loc_{};
  GLint unlitMvp_ = -1;
  GLuint dynVao_ = 0;
  StreamBuffer dynVbo_, dynIbo_, instances_;
  // The frame being built; kept between frames for their capacity.
  detail::FrameBuilder frame_;
  // Packed vertices of the mesh being uploaded, kept so that later uploads can reuse the memory.
  std::vector<float> scratch_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  // A multimap, since different meshes can have the same hash. The weak pointers leave the
  // lifetime of a geometry to the meshes that use it.
  std::unordered_multimap<uint64_t, std::weak_ptr<GpuGeometry>> byContent_;  // by hash
  std::unordered_map<const Image*, GpuTexture> textures_;
  uint64_t frames_ = 0;
  int uploads_ = 0;
  Display::Viewer viewer_;  // what the canvases and the game build for the picture is wanted
};

}  // namespace

// One surface for the whole program, made on the first call and shared by drawing, reading back
// and releasing.
detail::Surface& detail::surface() {
  static Surface s;
  return s;
}

void detail::bindSurface() {
  Surface& s = surface();
  // Without a positive size there is no emulated screen and drawing goes to the window.
  if (s.width <= 0 || s.height <= 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  // The storage is made once, at the size set at that moment. A later change of width or height
  // takes effect only after releaseSurface().
  if (!s.framebuffer) {
    glGenFramebuffers(1, &s.framebuffer);
    glGenRenderbuffers(1, &s.color);
    glGenRenderbuffers(1, &s.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s.width, s.height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, s.width, s.height);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              s.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::error("render: the emulated screen's surface of " + std::to_string(s.width) + "x" +
                 std::to_string(s.height) + " cannot be made; drawing into the window");
      releaseSurface();
      // With the size at zero, later frames take the window path at once instead of trying and
      // logging again.
      s.width = s.height = 0;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
}

// Leaves width and height alone, so the next bindSurface() makes the surface again if they are
// positive. Calling it twice is harmless, as the ids are zeroed.
void detail::releaseSurface() {
  Surface& s = surface();
  if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
  if (s.color) glDeleteRenderbuffers(1, &s.color);
  if (s.depth) glDeleteRenderbuffers(1, &s.depth);
  s.framebuffer = s.color = s.depth = 0;
}

// The constructor compiles shaders and creates buffers, so a GL context must be current when this
// is called.
std::unique_ptr<Renderer> detail::makeGlRenderer() {
  return std::make_unique<GlRenderer>();
}

}  // namespace engine
