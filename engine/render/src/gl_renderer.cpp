// The OpenGL 3.3 core renderer. Per camera: opaque meshes (by queue), sorted transparent meshes
// (back to front), particles, world-space canvases and debug lines; then the screen-space
// canvases over the whole surface. Meshes and textures are uploaded on first use and again
// whenever their version changes.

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
#include "internal.h"

namespace engine {
namespace {

// ---- shaders ------------------------------------------------------------------------------

constexpr const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uUvTransform;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  gl_Position = uViewProj * world;
  vWorld = world.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  vColor = aColor;
}
)";

constexpr const char* kLitFs = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCameraPos;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uCutoff;
uniform int uAlphaTest;
uniform int uPremultiply;
out vec4 outColor;
// Soft toon light: the lit side is nearly even and turns to shade over a short band, with a
// little of the plain slope kept so round shapes still read round; a rim light outlines the
// silhouette against the floor.
vec3 toonLight(vec3 n) {
  float ndl = dot(n, -uLightDir);
  float diffuse = smoothstep(-0.05, 0.35, ndl) * 0.55 + max(ndl, 0.0) * 0.3;
  vec3 toEye = normalize(uCameraPos - vWorld);
  float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.25 * (0.4 + 0.6 * max(ndl + 0.3, 0.0));
  return uAmbient + uLightColor * diffuse + vec3(rim);
}
void main() {
  // Mesh uvs have v = 0 at the bottom; images are stored top row first.
  vec4 albedo = texture(uTex, vec2(vUv.x, 1.0 - vUv.y)) * uColor * vColor;
  if (uAlphaTest == 1 && albedo.a < uCutoff) discard;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 rgb = albedo.rgb * toonLight(n);
  if (uPremultiply == 1) rgb *= albedo.a;
  outColor = vec4(rgb, albedo.a);
}
)";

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

constexpr const char* kUnlitFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() { outColor = texture(uTex, vUv) * vColor; }
)";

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
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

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

// Position, uv, colour: the layout of canvases, particles and lines.
struct UnlitVertex {
  Vec3 pos;
  Vec2 uv;
  Color color;
};

struct DrawItem {
  const MeshRenderer* renderer;
  const Material* material;
  SubMesh range;
  PipelineState state;
  float distance;  // squared, camera to the object's bounds centre
  Mat4 model;
};

class GlRenderer final : public Renderer {
 public:
  GlRenderer() {
    lit_ = link(kLitVs, kLitFs);
    unlit_ = link(kUnlitVs, kUnlitFs);
#define PETSHOP_LOC(n) loc_.n = glGetUniformLocation(lit_, #n)
    PETSHOP_LOC(uModel);
    PETSHOP_LOC(uViewProj);
    PETSHOP_LOC(uNormalMat);
    PETSHOP_LOC(uUvTransform);
    PETSHOP_LOC(uColor);
    PETSHOP_LOC(uTex);
    PETSHOP_LOC(uLightDir);
    PETSHOP_LOC(uLightColor);
    PETSHOP_LOC(uAmbient);
    PETSHOP_LOC(uCameraPos);
    PETSHOP_LOC(uCutoff);
    PETSHOP_LOC(uAlphaTest);
    PETSHOP_LOC(uPremultiply);
#undef PETSHOP_LOC
    unlitMvp_ = glGetUniformLocation(unlit_, "uMvp");
    glUseProgram(lit_);
    glUniform1i(loc_.uTex, 0);
    glUseProgram(unlit_);
    glUniform1i(glGetUniformLocation(unlit_, "uTex"), 0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glGenBuffers(1, &dynIbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, color)));
    glBindVertexArray(0);
  }

  ~GlRenderer() override {
    for (auto& [k, m] : meshes_) release(m);
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &dynVbo_);
    glDeleteBuffers(1, &dynIbo_);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteProgram(lit_);
    glDeleteProgram(unlit_);
  }

  bool readPixels(Image& out) override {
    const int w = Screen::width(), h = Screen::height();
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows start at the bottom; images at the top. The window is opaque.
    out.width = w;
    out.height = h;
    out.rgba.resize(pixels.size());
    const size_t stride = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
      std::copy_n(pixels.data() + size_t(h - 1 - y) * stride, stride,
                  out.rgba.data() + size_t(y) * stride);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    ++out.version;
    return true;
  }

 protected:
  void drawFrame(RenderStats& stats) override {
    const int w = Screen::width(), h = Screen::height();
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, w, h);

    std::vector<ui::DrawList>* uiLists = detail::uiDrawLists();
    std::vector<const ui::DrawList*> world, screen;
    if (uiLists)
      for (const ui::DrawList& l : *uiLists) (l.worldSpace ? world : screen).push_back(&l);
    auto bySort = [](const ui::DrawList* a, const ui::DrawList* b) {
      return a->sortingOrder < b->sortingOrder;
    };
    std::stable_sort(world.begin(), world.end(), bySort);
    std::stable_sort(screen.begin(), screen.end(), bySort);

    const std::vector<Camera*> cameras = Camera::all();
    if (cameras.empty()) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* cam : cameras) {
      drawCamera(*cam, world, stats);
      ++stats.cameras;
    }

    // Screen-space canvases: pixels from the bottom-left of the whole surface.
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const Mat4 ortho = glm::ortho(0.0f, float(w), 0.0f, float(h), -1.0f, 1.0f);
    for (const ui::DrawList* l : screen) drawUiList(*l, ortho, true, stats);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);

    stats.uploads = uploads_;
    uploads_ = 0;
    if (++frame_ % 300 == 0) purge();
  }

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
  };
  struct GpuTexture {
    std::weak_ptr<const Image> owner;
    uint64_t version = 0;
    GLuint id = 0;
  };

  static void release(GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }

  void purge() {
    for (auto it = meshes_.begin(); it != meshes_.end();)
      if (it->second.owner.expired()) {
        release(it->second);
        it = meshes_.erase(it);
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

  GpuMesh* gpuMesh(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    // A dead owner at the same address is another mesh: upload it anew.
    if (g.owner.lock() != mesh) {
      if (g.vao) release(g);
      g = {};
      g.owner = mesh;
    }
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      setLitVertexLayout();
    }
    if (g.version != mesh->version()) {
      packLitVertices(*mesh, scratch_);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      const GLenum usage = g.version ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size() * sizeof(float)), scratch_.data(),
                   usage);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices().size() * sizeof(uint32_t)),
                   mesh->indices().data(), usage);
      g.version = mesh->version();
      ++uploads_;
    }
    return &g;
  }

  // Position, normal, uv and colour of each vertex, interleaved.
  static constexpr size_t kLitFloats = 12;

  static void setLitVertexLayout() {
    constexpr GLsizei stride = kLitFloats * sizeof(float);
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
  static void packLitVertices(const Mesh& mesh, std::vector<float>& out) {
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& t = mesh.uvs();
    const auto& c = mesh.colors();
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

  GLuint texture(const std::shared_ptr<const Image>& image) {
    if (!image || image->empty()) return white_;
    GpuTexture& g = textures_[image.get()];
    if (g.owner.lock() != image) {
      if (g.id) glDeleteTextures(1, &g.id);
      g = {};
      g.owner = image;
    }
    if (!g.id) {
      glGenTextures(1, &g.id);
      glBindTexture(GL_TEXTURE_2D, g.id);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (g.version != image->version) {
      glBindTexture(GL_TEXTURE_2D, g.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, image->rgba.data());
      g.version = image->version;
      ++uploads_;
    }
    return g.id;
  }

  // ---- one camera ----

  void drawCamera(const Camera& cam, const std::vector<const ui::DrawList*>& worldLists,
                  RenderStats& stats) {
    const ViewRect r = cam.pixelRect();
    const GLint x = GLint(r.x), y = GLint(r.y);
    const GLsizei w = GLsizei(r.width), h = GLsizei(r.height);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cam.clear == Camera::Clear::Color) {
      glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, cam.clearColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clear == Camera::Clear::DepthOnly) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    const Mat4 viewProj = cam.viewProjection();
    const Vec3 camPos = cam.transform().position();
    const std::array<Plane, 6> planes = cam.frustumPlanes();

    // Gather.
    std::vector<DrawItem> opaque, sorted;
    for (const MeshRenderer* mr : MeshRenderer::all()) {
      if (!mr->mesh || mr->mesh->indexCount() == 0 || mr->materials.empty() ||
          !mr->mesh->indicesInRange())
        continue;
      const SceneObject& o = mr->object();
      if (!(cam.cullingMask & (1u << uint32_t(o.layer())))) continue;
      const Mat4& model = o.transform().localToWorld();
      const MeshBounds b = mr->mesh->bounds();
      const Vec3 centre = Vec3(model * Vec4(b.center(), 1));
      const float scale = std::max(
          {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
      const float radius = glm::length(b.size() * 0.5f) * scale;
      bool inside = true;
      for (const Plane& p : planes)
        if (p.distanceTo(centre) < -radius) inside = false;
      if (!inside) continue;
      const float dist = glm::dot(centre - camPos, centre - camPos);
      const auto& subs = mr->mesh->subMeshes();
      for (size_t i = 0; i < subs.size(); ++i) {
        const Material* m = mr->materialFor(i);
        if (!m || subs[i].indexCount == 0) continue;
        DrawItem item{mr, m, subs[i], m->pipeline(), dist, model};
        (item.state.sorted ? sorted : opaque).push_back(item);
      }
    }
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.state.queue != b.state.queue ? a.state.queue < b.state.queue
                                            : a.distance < b.distance;
    });
    std::stable_sort(sorted.begin(), sorted.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.state.queue != b.state.queue ? a.state.queue < b.state.queue
                                            : a.distance > b.distance;
    });

    // Light.
    Vec3 lightDir(0, -1, 0), lightColor(0), ambient(0.4f);
    if (const DirectionalLight* l = DirectionalLight::main()) {
      lightDir = l->direction();
      lightColor = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
      ambient = Vec3(l->ambient.r, l->ambient.g, l->ambient.b);
    }

    glUseProgram(lit_);
    glUniformMatrix4fv(loc_.uViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3fv(loc_.uLightDir, 1, &lightDir[0]);
    glUniform3fv(loc_.uLightColor, 1, &lightColor[0]);
    glUniform3fv(loc_.uAmbient, 1, &ambient[0]);
    glUniform3fv(loc_.uCameraPos, 1, &camPos[0]);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Camera space is mirrored (+z ahead), so front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    for (const DrawItem& it : opaque) drawItem(it, stats);
    for (const DrawItem& it : sorted) drawItem(it, stats);
    glDisable(GL_CULL_FACE);

    // Particles, canvases in the world and debug lines use the unlit shader.
    glUseProgram(unlit_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawParticles(cam, viewProj, stats);
    // World labels and canvases blend over each other: farthest first within one order.
    sortedWorld_.assign(worldLists.begin(), worldLists.end());
    std::stable_sort(sortedWorld_.begin(), sortedWorld_.end(),
                     [camPos](const ui::DrawList* a, const ui::DrawList* b) {
                       if (a->sortingOrder != b->sortingOrder)
                         return a->sortingOrder < b->sortingOrder;
                       const Vec3 da = Vec3(a->model[3]) - camPos, db = Vec3(b->model[3]) - camPos;
                       return glm::dot(da, da) > glm::dot(db, db);
                     });
    for (const ui::DrawList* l : sortedWorld_) drawUiList(*l, viewProj * l->model, false, stats);
    drawDebugLines(viewProj, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  void drawItem(const DrawItem& it, RenderStats& stats) {
    const PipelineState& s = it.state;
    if (s.blend) {
      glEnable(GL_BLEND);
      glBlendFunc(glFactor(s.src), glFactor(s.dst));
    } else {
      glDisable(GL_BLEND);
    }
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    const Material& m = *it.material;
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(it.model)));
    glUniformMatrix4fv(loc_.uModel, 1, GL_FALSE, &it.model[0][0]);
    glUniformMatrix3fv(loc_.uNormalMat, 1, GL_FALSE, &normalMat[0][0]);
    glUniform4f(loc_.uUvTransform, m.textureScale.x, m.textureScale.y, m.textureOffset.x,
                m.textureOffset.y);
    glUniform4f(loc_.uColor, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform1f(loc_.uCutoff, m.cutoff);
    glUniform1i(loc_.uAlphaTest, s.alphaTest ? 1 : 0);
    glUniform1i(loc_.uPremultiply, s.premultiplyAlpha ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, texture(m.texture));
    GpuMesh* g = gpuMesh(it.renderer->mesh);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, GLsizei(it.range.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(it.range.firstIndex) * sizeof(uint32_t)));
    ++stats.drawCalls;
    stats.triangles += int(it.range.indexCount / 3);
  }

  void uploadDynamic(const std::vector<UnlitVertex>& v, const std::vector<uint32_t>& idx) {
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(UnlitVertex)), v.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STREAM_DRAW);
  }

  void drawParticles(const Camera& cam, const Mat4& viewProj, RenderStats& stats) {
    const Vec3 right = cam.transform().right(), up = cam.transform().up();
    dynV_.clear();
    dynI_.clear();
    for (const ParticleBurst* pb : ParticleBurst::all()) {
      if (!(cam.cullingMask & (1u << uint32_t(pb->object().layer())))) continue;
      const float h = pb->size * 0.5f;
      for (const Particle& p : pb->particles()) {
        const Color c = pb->colorAt(p);
        const uint32_t base = uint32_t(dynV_.size());
        dynV_.push_back({p.position + (-right - up) * h, {0, 1}, c});
        dynV_.push_back({p.position + (right - up) * h, {1, 1}, c});
        dynV_.push_back({p.position + (right + up) * h, {1, 0}, c});
        dynV_.push_back({p.position + (-right + up) * h, {0, 0}, c});
        dynI_.insert(dynI_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        ++stats.particles;
      }
    }
    if (dynI_.empty()) return;
    uploadDynamic(dynV_, dynI_);
    glUniformMatrix4fv(unlitMvp_, 1, GL_FALSE, &viewProj[0][0]);
    glBindTexture(GL_TEXTURE_2D, white_);
    glDrawElements(GL_TRIANGLES, GLsizei(dynI_.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }

  void drawUiList(const ui::DrawList& l, const Mat4& mvp, bool clip, RenderStats& stats) {
    if (l.indices.empty() || l.commands.empty()) return;
    dynV_.resize(l.vertices.size());
    for (size_t i = 0; i < l.vertices.size(); ++i)
      dynV_[i] = {Vec3(l.vertices[i].position, 0), l.vertices[i].uv, l.vertices[i].color};
    uploadDynamic(dynV_, l.indices);
    glUseProgram(unlit_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniformMatrix4fv(unlitMvp_, 1, GL_FALSE, &mvp[0][0]);
    for (const ui::DrawCommand& c : l.commands) {
      if (c.indexCount == 0 || size_t(c.firstIndex) + c.indexCount > l.indices.size()) continue;
      if (clip && c.clip.active()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(c.clip.x), GLint(c.clip.y), GLsizei(c.clip.width), GLsizei(c.clip.height));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glBindTexture(GL_TEXTURE_2D, texture(c.texture));
      glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(size_t(c.firstIndex) * sizeof(uint32_t)));
      ++stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    ++stats.uiLists;
  }

  void drawDebugLines(const Mat4& viewProj, RenderStats& stats) {
    if (!DebugLines::enabled() || DebugLines::lines().empty()) return;
    dynV_.clear();
    dynI_.clear();
    for (const DebugLine& l : DebugLines::lines()) {
      dynI_.push_back(uint32_t(dynV_.size()));
      dynV_.push_back({l.from, {0, 0}, l.color});
      dynI_.push_back(uint32_t(dynV_.size()));
      dynV_.push_back({l.to, {0, 0}, l.color});
    }
    uploadDynamic(dynV_, dynI_);
    glUniformMatrix4fv(unlitMvp_, 1, GL_FALSE, &viewProj[0][0]);
    glBindTexture(GL_TEXTURE_2D, white_);
    glDrawElements(GL_LINES, GLsizei(dynI_.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.debugLines = int(DebugLines::lines().size());
  }

  GLuint lit_ = 0, unlit_ = 0, white_ = 0;
  struct {
    GLint uModel, uViewProj, uNormalMat, uUvTransform, uColor, uTex, uLightDir, uLightColor,
        uAmbient, uCutoff, uAlphaTest, uPremultiply, uCameraPos;
  } loc_{};
  GLint unlitMvp_ = -1;
  GLuint dynVao_ = 0, dynVbo_ = 0, dynIbo_ = 0;
  std::vector<UnlitVertex> dynV_;
  std::vector<uint32_t> dynI_;
  std::vector<float> scratch_;
  std::vector<const ui::DrawList*> sortedWorld_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Image*, GpuTexture> textures_;
  uint64_t frame_ = 0;
  int uploads_ = 0;
  Display::Viewer viewer_;  // what the canvases and the game build for the picture is wanted
};

}  // namespace

std::unique_ptr<Renderer> detail::makeGlRenderer() {
  return std::make_unique<GlRenderer>();
}

}  // namespace engine
