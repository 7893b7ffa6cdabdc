/*
 * Turns binary glTF files into models and caches them by name. loadModel() looks in the cache,
 * reads the resource and passes the bytes to readModel(), which checks the container, lets the
 * library parse it and calls build(). That walks the node tree of one scene, placing nodes and
 * merging the primitives of each mesh into one engine mesh. Failures travel up as false or null
 * with a reason in an error string, and exceptions become such reasons in readModel(). The cache
 * is shared by the whole process and guarded by its mutex.
 */
#include "engine/render/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>  // the glTF library writes files in code we never call
#include <map>
#include <mutex>

#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/data/resources.h"

// The glTF library: binary files from memory only. It opens no file (external buffers and
// images are refused by the callbacks below) and decodes no image.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace engine {

namespace {

namespace gltf = tinygltf;

// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
// matters: 2, 0, 0, 0 reads as 2.
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The container's JSON chunk goes through the guarded reader first, so text nested too deep
// or not JSON at all is refused with its position before the library sees it.
bool checkContainer(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() > kMaxModelFileBytes) {
    error = "larger than " + std::to_string(kMaxModelFileBytes >> 20) + " MiB";
    return false;
  }
  // The fixed fields read below end at byte 20, so this size test must come before them.
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
    error = "not a binary glTF file";
    return false;
  }
  if (readU32(bytes.data() + 4) != 2) {
    error = "glTF version " + std::to_string(readU32(bytes.data() + 4)) + ", expected 2";
    return false;
  }
  const uint32_t length = readU32(bytes.data() + 12);
  // The length stands at byte 12, the chunk type at 16 and the text from 20. The subtraction
  // cannot wrap because the size is at least 20 here; a file of 100 bytes allows at most 80 bytes
  // of text.
  if (readU32(bytes.data() + 16) != 0x4E4F534Au || length == 0 || length > bytes.size() - 20) {
    error = "the JSON chunk is missing or cut short";
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data() + 20), length);
  nlohmann::json doc;
  std::string why;
  // The parsed document serves only as a check and is dropped; the library parses the same text
  // again.
  if (!parseJsonText(text, doc, why)) {
    error = "not valid JSON (" + why + ")";
    return false;
  }
  // A bare list or number is valid JSON too, so the parser alone would let it through.
  if (!doc.is_object()) {
    error = "the JSON chunk is not an object";
    return false;
  }
  return true;
}

bool refuseFileExists(const std::string&, void*) {
  return false;
}
std::string keepPath(const std::string& path, void*) {
  return path;
}
// The refusal is added to the library's own error text, which readModel() passes on as the reason.
bool refuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "external file '" + path + "' is not read";
  return false;
}
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not supported";
  return false;
}
// Images are not decoded (the models are coloured by their materials); they load as empty.
bool skipImage(gltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
               int, void*) {
  // Reporting success lets the load go on; false would fail the whole file over a picture that is
  // not used.
  return true;
}

// One accessor's elements, bounds checked against its view and buffer.
struct Elements {
  // Points into the buffer of the gltf::Model and owns nothing, so that model has to outlive it.
  const uint8_t* base = nullptr;
  // Bytes from the start of one element to the start of the next; larger than the element where
  // attributes are interleaved.
  size_t stride = 0;
  size_t count = 0;
  // Kept because indices and colours come in several widths, and the reader must pick the right
  // one.
  int componentType = 0;
};

// Follows the chain accessor, view, buffer and checks each link before using it. `out` is filled
// only on success; after that, reading any element below `count` stays inside the buffer. `what`
// only names the data in the message.
bool elements(const gltf::Model& m, int index, int type, std::initializer_list<int> components,
              Elements& out, std::string& error, const char* what) {
  const std::string name = std::string(what) + " accessor " + std::to_string(index);
  if (index < 0 || size_t(index) >= m.accessors.size()) {
    error = name + " does not exist";
    return false;
  }
  const gltf::Accessor& a = m.accessors[size_t(index)];
  if (a.sparse.isSparse) {
    error = name + " is sparse, which is not supported";
    return false;
  }
  // The callers list just the types their readers can handle, so this also keeps unknown component
  // types out of the size computation below.
  if (a.type != type ||
      std::find(components.begin(), components.end(), a.componentType) == components.end()) {
    error = name + " has the wrong element type";
    return false;
  }
  if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) {
    error = name + " has no buffer view";
    return false;
  }
  const gltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
  if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size()) {
    error = name + ": its view has no buffer";
    return false;
  }
  const std::vector<unsigned char>& data = m.buffers[size_t(v.buffer)].data;
  const size_t elementSize = size_t(gltf::GetComponentSizeInBytes(uint32_t(a.componentType))) *
                             size_t(gltf::GetNumComponentsInType(uint32_t(a.type)));
  // A stride of zero means the elements are tightly packed.
  const size_t stride = v.byteStride ? v.byteStride : elementSize;
  // Each subtraction follows the comparison that keeps it from wrapping, so the order of these
  // tests matters. The last element needs no padding after it: three float vectors of 12 bytes
  // with stride 16 take 2 * 16 + 12 = 44 bytes, not 48.
  if (a.count > kMaxModelVertices * 3 || stride < elementSize || v.byteOffset > data.size() ||
      v.byteLength > data.size() - v.byteOffset ||
      (a.count > 0 && (a.byteOffset > v.byteLength ||
                       (a.count - 1) * stride + elementSize > v.byteLength - a.byteOffset))) {
    error = name + " reaches outside its buffer";
    return false;
  }
  out.base = data.data() + v.byteOffset + a.byteOffset;
  out.stride = stride;
  out.count = a.count;
  out.componentType = a.componentType;
  return true;
}

Vec3 vec3At(const Elements& e, size_t i) {
  float f[3];
  // Copied rather than cast, since nothing here makes the file's offsets suitably aligned for a
  // float.
  std::memcpy(f, e.base + i * e.stride, sizeof f);
  return {f[0], f[1], f[2]};
}

// Widens 8 and 16 bit indices to 32; anything else is read as 32 bits, so the accessor must have
// passed elements() with the index types.
uint32_t indexAt(const Elements& e, size_t i) {
  const uint8_t* p = e.base + i * e.stride;
  if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return *p;
  if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
    uint16_t s;
    std::memcpy(&s, p, 2);
    return s;
  }
  uint32_t u;
  std::memcpy(&u, p, 4);
  return u;
}

float toDisplay(double linear) {  // the file's linear colour as the sRGB value we author in
  const double c = std::clamp(linear, 0.0, 1.0);
  // The sRGB curve, straight near black and a power above: linear 0.5 becomes about 0.735. Values
  // outside 0 to 1 are clamped first, so brighter colours are cut to 1.
  return float(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

// COLOR_0: three or four components, floats or normalised integers, in linear light.
bool vertexColors(const gltf::Model& m, int index, size_t count, std::vector<Color>& out,
                  std::string& error) {
  Elements e;
  const auto kinds = {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                      TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};
  // Looks at the accessor before elements() has checked it, hence the range test here. A bad index
  // falls to the four-component case and is then refused below.
  const int type = index >= 0 && size_t(index) < m.accessors.size() &&
                           m.accessors[size_t(index)].type == TINYGLTF_TYPE_VEC3
                       ? TINYGLTF_TYPE_VEC3
                       : TINYGLTF_TYPE_VEC4;
  if (!elements(m, index, type, kinds, e, error, "colour")) return false;
  if (e.count != count) {
    error = "colour accessor " + std::to_string(index) + " has " + std::to_string(e.count) +
            " colours for " + std::to_string(count) + " positions";
    return false;
  }
  const int n = type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = e.base + i * e.stride;
    // Alpha stays 1 when the file gives only three components.
    float c[4] = {1, 1, 1, 1};
    for (int k = 0; k < n; ++k) {
      if (e.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
        std::memcpy(&c[k], p + 4 * k, 4);
      } else if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
        // Normalised integers span 0 to 1 over their full range: 255 gives 1 and 51 gives 0.2.
        c[k] = float(p[k]) / 255;
      } else {
        uint16_t u;
        std::memcpy(&u, p + 2 * k, 2);
        c[k] = float(u) / 65535;
      }
      // A float that is infinite or not a number counts as 1 and does not fail the model.
      if (!std::isfinite(c[k])) c[k] = 1;
    }
    // Appended, so the colours of earlier primitives stay in front. Alpha is only clamped: it is
    // coverage, not light, and the curve does not apply to it.
    out.push_back(
        Color(toDisplay(c[0]), toDisplay(c[1]), toDisplay(c[2]), std::clamp(c[3], 0.0f, 1.0f)));
  }
  return true;
}

std::shared_ptr<const Material> makeMaterial(const gltf::Model& m, int index) {
  auto mat = std::make_shared<Material>();
  // A primitive without a material, or with an index that does not exist, gets a default one and
  // no error.
  if (index < 0 || size_t(index) >= m.materials.size()) return mat;
  const gltf::Material& g = m.materials[size_t(index)];
  mat->setName(g.name);
  const auto& f = g.pbrMetallicRoughness.baseColorFactor;
  if (f.size() == 4)
    mat->color =
        Color(toDisplay(f[0]), toDisplay(f[1]), toDisplay(f[2]), float(std::clamp(f[3], 0.0, 1.0)));
  // Other alpha modes, cut-outs included, keep the blend mode a new Material starts with.
  if (g.alphaMode == "BLEND") mat->setBlendMode(BlendMode::Fade);
  return mat;
}

struct MeshBuild {
  std::shared_ptr<Mesh> mesh;
  // Entry i belongs to sub-mesh i of the mesh. With nothing to draw, the mesh is null and this is
  // empty.
  std::vector<std::shared_ptr<const Material>> materials;
};

// Merges the triangle primitives into shared arrays with one sub-mesh each. `vertexBudget` is what
// remains for the whole file and shrinks with every primitive read.
bool buildMesh(const gltf::Model& m, const gltf::Mesh& g, size_t& vertexBudget, MeshBuild& out,
               std::string& error) {
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
  std::vector<SubMesh> subs;
  bool allNormals = true, allUvs = true, anyColors = false;
  for (const gltf::Primitive& p : g.primitives) {
    // A mode of -1 means none was given, which counts as triangles. Strips and fans are skipped as
    // well.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue;  // lines and points
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) {
      error = "mesh '" + g.name + "' has a primitive without positions";
      return false;
    }
    Elements pe;
    if (!elements(m, pos->second, TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, pe, error,
                  "position"))
      return false;
    // Tested before the subtraction, which would otherwise wrap to a huge budget.
    if (pe.count > vertexBudget) {
      error = "more than " + std::to_string(kMaxModelVertices) + " vertices";
      return false;
    }
    vertexBudget -= pe.count;
    // Where this primitive's vertices begin in the merged arrays; the file numbers them from 0 in
    // each primitive.
    const size_t first = positions.size();
    for (size_t i = 0; i < pe.count; ++i) {
      const Vec3 v = vec3At(pe, i);
      // One such position would spoil the bounds of the mesh and the normals computed from it.
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        error = "mesh '" + g.name + "' has a position that is not a number";
        return false;
      }
      positions.push_back(v);
    }
    if (auto n = p.attributes.find("NORMAL"); n != p.attributes.end()) {
      Elements ne;
      if (!elements(m, n->second, TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, ne, error,
                    "normal"))
        return false;
      if (ne.count != pe.count) {
        error = "mesh '" + g.name + "' has " + std::to_string(ne.count) + " normals for " +
                std::to_string(pe.count) + " positions";
        return false;
      }
      for (size_t i = 0; i < ne.count; ++i) normals.push_back(vec3At(ne, i));
    } else {
      allNormals = false;
      // Only fills the gap so that later primitives stay lined up with their positions. One
      // primitive without normals makes the whole mesh recalculate them below.
      normals.resize(positions.size(), Vec3(0, 1, 0));
    }
    if (auto t = p.attributes.find("TEXCOORD_0"); t != p.attributes.end()) {
      Elements te;
      if (!elements(m, t->second, TINYGLTF_TYPE_VEC2, {TINYGLTF_COMPONENT_TYPE_FLOAT}, te, error,
                    "texture coordinate"))
        return false;
      for (size_t i = 0; i < pe.count; ++i) {
        float f[2] = {0, 0};
        // A list that is too short is filled with zeros, and extra entries are ignored.
        if (i < te.count) std::memcpy(f, te.base + i * te.stride, sizeof f);
        uvs.push_back({f[0], 1 - f[1]});  // glTF counts v from the top
      }
    } else {
      allUvs = false;
      // As with normals, one primitive without uvs drops them for the mesh, which keeps the zeros
      // from setVertices().
      uvs.resize(positions.size(), Vec2(0, 0));
    }
    if (auto c = p.attributes.find("COLOR_0"); c != p.attributes.end()) {
      if (!vertexColors(m, c->second, pe.count, colors, error)) return false;
      anyColors = true;
    } else {
      // Colours differ here: one coloured primitive is enough to keep the list, and the others
      // show as white.
      colors.resize(positions.size(), Color::white());
    }
    const uint32_t firstIndex = uint32_t(indices.size());
    if (p.indices >= 0) {
      Elements ie;
      if (!elements(m, p.indices, TINYGLTF_TYPE_SCALAR,
                    {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                    ie, error, "index"))
        return false;
      // One or two indices left over at the end are dropped: 7 indices make 2 triangles.
      for (size_t i = 0; i + 2 < ie.count; i += 3)
        for (size_t k = 0; k < 3; ++k) {
          const uint32_t index = indexAt(ie, i + k);
          // Compared with this primitive's own count, before the offset is added; otherwise an
          // index could reach into the vertices of another primitive. With first = 100, index 3
          // becomes 103.
          if (index >= pe.count) {
            error = "mesh '" + g.name + "' has an index past its vertices";
            return false;
          }
          indices.push_back(uint32_t(first) + index);
        }
    } else {
      for (size_t i = 0; i + 2 < pe.count; i += 3)
        for (size_t k = 0; k < 3; ++k) indices.push_back(uint32_t(first + i + k));
    }
    const uint32_t count = uint32_t(indices.size()) - firstIndex;
    // Skips both lists together, so sub-meshes and materials stay in step.
    if (count == 0) continue;
    subs.push_back({firstIndex, count});
    out.materials.push_back(makeMaterial(m, p.material));
  }
  if (subs.empty()) return true;  // nothing drawable: a node without a mesh
  auto mesh = std::make_shared<Mesh>(g.name);
  // The order is fixed: indices are checked against the vertices, setIndices() resets the
  // sub-meshes, and recalculateNormals() walks those ranges.
  mesh->setVertices(std::move(positions));
  mesh->setIndices(std::move(indices));
  mesh->setSubMeshes(std::move(subs));
  if (allUvs) mesh->setUvs(std::move(uvs));
  if (anyColors) mesh->setColors(std::move(colors));
  if (allNormals)
    mesh->setNormals(std::move(normals));
  else
    mesh->recalculateNormals();
  out.mesh = std::move(mesh);
  return true;
}

bool placeNode(const gltf::Node& n, ModelNode& out, std::string& error) {
  // A matrix takes precedence; the separate translation, rotation and scale are then not looked
  // at. Where neither is given, the values `out` came with remain.
  if (n.matrix.size() == 16) {
    Mat4 m;
    // Both sides store columns one after another, so element 12 lands in m[3][0], the x of the
    // translation.
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = float(n.matrix[size_t(i)]);
    Vec3 skew;
    Vec4 perspective;
    // Skew and perspective are worked out but dropped, as a node holds only scale, rotation and
    // position.
    if (!glm::decompose(m, out.scale, out.rotation, out.position, skew, perspective)) {
      error = "node '" + n.name + "' has a matrix that is no placement";
      return false;
    }
    return true;
  }
  if (n.translation.size() == 3)
    out.position = Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2]));
  if (n.rotation.size() == 4) {
    // The file stores x, y, z, w while the constructor takes w first, so 0, 0, 0, 1 becomes the
    // identity.
    out.rotation = Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]),
                        float(n.rotation[2]));
    const float len = glm::length(out.rotation);
    // Written as a negation so that a length that is not a number is refused too.
    if (!(len > 1e-6f) || !std::isfinite(len)) {
      error = "node '" + n.name + "' has a rotation that is not a turn";
      return false;
    }
    out.rotation = out.rotation / len;
  }
  if (n.scale.size() == 3)
    out.scale = Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(out.position[i]) || !std::isfinite(out.scale[i])) {
      error = "node '" + n.name + "' has a placement that is not a number";
      return false;
    }
  return true;
}

// Walks the tree with its own stack instead of recursion, so deep nesting cannot exhaust the call
// stack. Parents enter the list before their children: A with children B and C, where B has child
// D, gives A, B, D, C with parents -1, 0, 1, 0.
std::shared_ptr<const Model> build(const gltf::Model& m, std::string& error) {
  auto model = std::make_shared<Model>();
  std::vector<int> roots;
  // Without a default scene the first one is used. Nodes that this scene does not reach are left
  // out of the model.
  const int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
  if (size_t(sceneIndex) < m.scenes.size()) {
    roots = m.scenes[size_t(sceneIndex)].nodes;
  } else if (m.scenes.empty()) {
    error = "the file has no scene";
    return nullptr;
  } else {
    error = "the default scene " + std::to_string(sceneIndex) + " does not exist";
    return nullptr;
  }
  std::map<int, MeshBuild> meshes;  // built once however many nodes show them
  // Refusing a second visit rules out cycles as well as shared children, so the walk is sure to
  // end.
  std::vector<bool> seen(m.nodes.size(), false);
  // Spent once per distinct mesh, however many nodes show it.
  size_t vertexBudget = kMaxModelVertices;
  struct Pending {
    int node;
    // An index into the model's own node list, or -1 for a root; `node` above is an index into the
    // file.
    int parent;
    size_t depth;
  };
  std::vector<Pending> stack;
  // Pushed in reverse so that they are popped in the file's order; the children below are handled
  // the same way.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1, 1});
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    if (p.node < 0 || size_t(p.node) >= m.nodes.size()) {
      error = "node " + std::to_string(p.node) + " does not exist";
      return nullptr;
    }
    if (seen[size_t(p.node)]) {
      error = "node " + std::to_string(p.node) + " is used twice (the nodes must form a tree)";
      return nullptr;
    }
    seen[size_t(p.node)] = true;
    if (p.depth > kMaxModelDepth || model->nodes.size() >= kMaxModelNodes) {
      error = "more than " + std::to_string(kMaxModelNodes) + " nodes or nested deeper than " +
              std::to_string(kMaxModelDepth);
      return nullptr;
    }
    const gltf::Node& n = m.nodes[size_t(p.node)];
    ModelNode node;
    // An unnamed node gets its file index as a name, such as Node3.
    node.name = n.name.empty() ? "Node" + std::to_string(p.node) : n.name;
    node.parent = p.parent;
    if (!placeNode(n, node, error)) return nullptr;
    if (n.mesh >= 0) {
      if (size_t(n.mesh) >= m.meshes.size()) {
        error = "node '" + node.name + "' shows mesh " + std::to_string(n.mesh) +
                ", which does not exist";
        return nullptr;
      }
      auto found = meshes.find(n.mesh);
      if (found == meshes.end()) {
        MeshBuild b;
        if (!buildMesh(m, m.meshes[size_t(n.mesh)], vertexBudget, b, error)) return nullptr;
        // Stored even when the mesh came out null, so a mesh with nothing to draw is not built
        // again for the next node.
        found = meshes.emplace(n.mesh, std::move(b)).first;
      }
      node.mesh = found->second.mesh;
      node.materials = found->second.materials;
    }
    // Taken before the push, this is the index the node is about to get; its children carry it as
    // their parent.
    const int self = int(model->nodes.size());
    model->nodes.push_back(std::move(node));
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
      stack.push_back({*it, self, p.depth + 1});
  }
  return model;
}

struct Cache {
  std::mutex mutex;
  // The transparent comparison lets a string_view be looked up without building a string first.
  std::map<std::string, std::shared_ptr<const Model>, std::less<>> models;
  // Reasons for names that failed, kept so that asking again gives the same answer without going
  // back to the file.
  std::map<std::string, std::string, std::less<>> failures;
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

// Searches in list order, so of several nodes with the same name the first wins. The pointer leads
// into `nodes` and holds only while the model lives and that list is unchanged.
const ModelNode* Model::find(std::string_view name) const {
  for (const ModelNode& n : nodes)
    if (n.name == name) return &n;
  return nullptr;
}

std::shared_ptr<const Model> readModel(std::span<const uint8_t> bytes, std::string& error) {
  error.clear();
  if (!checkContainer(bytes, error)) return nullptr;
  gltf::TinyGLTF loader;
  // The callbacks must be in place before the load call, which is where the library would use
  // them.
  loader.SetFsCallbacks({&refuseFileExists, &keepPath, &refuseRead, &refuseWrite, nullptr});
  loader.SetImageLoader(&skipImage, nullptr);
  gltf::Model m;
  std::string err, warn;
  bool ok = false;
  try {
    ok = loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), unsigned(bytes.size()), "");
  } catch (const std::exception& e) {
    err = e.what();
  }
  if (!ok) {
    // The library may report several lines; they are joined into one and trailing blanks are cut,
    // so the reason fits in a single message.
    std::replace(err.begin(), err.end(), '\n', ' ');
    while (!err.empty() && err.back() == ' ') err.pop_back();
    error = err.empty() ? "not a readable glTF file" : err;
    return nullptr;
  }
  try {
    return build(m, error);
  } catch (const std::exception& e) {  // a mesh the engine refuses (std::invalid_argument)
    error = e.what();
    return nullptr;
  }
}

std::shared_ptr<const Model> loadModel(std::string_view name, std::string* error) {
  Cache& c = cache();
  // Held through the whole load, so two threads asking for one name read the file once, while
  // requests for other names wait as well.
  std::lock_guard lock(c.mutex);
  // `error` is written only on failure; on success the caller's string keeps what it held.
  if (auto it = c.models.find(name); it != c.models.end()) return it->second;
  if (auto it = c.failures.find(name); it != c.failures.end()) {
    if (error) *error = it->second;
    return nullptr;
  }
  const std::string file = std::string(name) + ".glb";
  std::string why;
  std::shared_ptr<const Model> model;
  std::error_code ec;
  // The path is needed to ask for the file size, so that an oversized file is refused before it is
  // read into memory.
  const auto path = Resources::find(file);
  if (!path)
    why = "not found";
  else if (const auto size = std::filesystem::file_size(*path, ec); ec || size > kMaxModelFileBytes)
    why =
        ec ? "cannot be read" : "larger than " + std::to_string(kMaxModelFileBytes >> 20) + " MiB";
  else if (auto bytes = Resources::loadBytes(file))
    model = readModel(*bytes, why);
  else
    why = "cannot be read";
  if (!model) {
    // The stored reason names the file: for "tree" that is missing it reads "Resources/tree.glb:
    // not found".
    why = "Resources/" + file + ": " + why;
    c.failures.emplace(std::string(name), why);
    if (error) *error = why;
    return nullptr;
  }
  c.models.emplace(std::string(name), model);
  return model;
}

// Models still held elsewhere live on through their shared pointers. Forgetting the failures too
// means that a file added since can load on the next request.
void clearModelCache() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.models.clear();
  c.failures.clear();
}

}  // namespace engine
