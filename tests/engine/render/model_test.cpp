// Models from binary glTF: the tree, meshes, colours and materials of a small file built here,
// and one clear line for each way a file can be broken.

#include "engine/render/model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/data/resources.h"

namespace engine {
namespace {

using nlohmann::json;

// A binary glTF file of `doc` with `bin` as its one buffer.
std::vector<uint8_t> glb(const json& doc, const std::vector<uint8_t>& bin) {
  // Both chunks are padded to a multiple of 4 bytes, the JSON with spaces, which a parser skips,
  // and the buffer with zeros. The fixture's 56 bytes need no padding.
  std::string text = doc.dump();
  while (text.size() % 4) text += ' ';
  std::vector<uint8_t> data = bin;
  while (data.size() % 4) data.push_back(0);
  std::vector<uint8_t> out = {'g', 'l', 'T', 'F'};
  // Writes the low byte first whatever the host's order, so 2 becomes 2, 0, 0, 0.
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  u32(2);
  // The total counts the 12-byte header, an 8-byte head for each chunk and both padded bodies, so
  // the padding has to be done before this line.
  u32(uint32_t(12 + 8 + text.size() + 8 + data.size()));
  u32(uint32_t(text.size()));
  u32(0x4E4F534A);
  out.insert(out.end(), text.begin(), text.end());
  u32(uint32_t(data.size()));
  u32(0x004E4942);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Copies the values in as raw host-order bytes. Callers spell out T because a bare list of 0 and 1
// would deduce int, which is 4 bytes wide even where one or two are wanted.
template <class T>
void append(std::vector<uint8_t>& bin, std::initializer_list<T> values) {
  for (T v : values) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    bin.insert(bin.end(), b, b + sizeof(T));
  }
}

// A body with a head: the head shows one triangle in two colours under a material whose
// linear base colour is sRGB 0.5 grey.
struct Fixture {
  // Both parts stay open to change, so a test can spoil one detail before bytes() packs them.
  json doc;
  std::vector<uint8_t> bin;
  Fixture() {
    append<float>(bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});                         // positions, 36 bytes
    append<uint8_t>(bin, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});  // colours, 12
    append<uint16_t>(bin, {0, 1, 2, 0});                                     // indices (padded), 8
    // The views cut the buffer at 0, 36 and 48, matching the order of the appends above. The last
    // view is 6 bytes long, three 16-bit indices, and leaves out the 2 bytes of padding. A change
    // to the appended data must be carried over to these offsets, lengths and counts.
    doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes",
         {{{"name", "Body"}, {"translation", {0, 0.5, 0}}, {"children", {1}}},
          {{"name", "Head"}, {"mesh", 0}, {"rotation", {0, 0.7071068, 0, 0.7071068}}}}},
        {"meshes",
         {{{"name", "head"},
           {"primitives",
            {{{"attributes", {{"POSITION", 0}, {"COLOR_0", 1}}},
              {"indices", 2},
              {"material", 0}}}}}}},
        {"materials",
         {{{"name", "Grey"},
           {"pbrMetallicRoughness", {{"baseColorFactor", {0.2140411, 0.2140411, 0.2140411, 1}}}}}}},
        {"accessors",
         {{{"bufferView", 0},
           {"componentType", 5126},
           {"count", 3},
           {"type", "VEC3"},
           {"min", {0, 0, 0}},
           {"max", {1, 1, 0}}},
          {{"bufferView", 1},
           {"componentType", 5121},
           {"normalized", true},
           {"count", 3},
           {"type", "VEC4"}},
          {{"bufferView", 2}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
          {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 12}},
          {{"buffer", 0}, {"byteOffset", 48}, {"byteLength", 6}}}},
        {"buffers", {{{"byteLength", 56}}}},
    };
  }
  // Packs afresh at each call, so the lengths in the header fit even after doc or bin was edited,
  // and a broken case fails for its own defect.
  std::vector<uint8_t> bytes() const { return glb(doc, bin); }
};

TEST(ModelTest, ReadsTheTreeMeshColoursAndMaterials) {
  std::string why;
  auto model = readModel(Fixture().bytes(), why);
  ASSERT_TRUE(model) << why;
  ASSERT_EQ(model->nodes.size(), 2u);
  const ModelNode& body = model->nodes[0];
  const ModelNode& head = model->nodes[1];
  EXPECT_EQ(body.name, "Body");
  // Parents are indices into nodes, with -1 for a root. Head, listed as a child of Body, therefore
  // has parent 0.
  EXPECT_EQ(body.parent, -1);
  EXPECT_EQ(body.position, Vec3(0, 0.5f, 0));
  EXPECT_FALSE(body.mesh);
  EXPECT_EQ(head.parent, 0);
  // The file stores the quaternion as x, y, z, w. With w = 0.7071068 the angle is 2 * acos(w), a
  // quarter turn.
  EXPECT_NEAR(glm::angle(head.rotation), 3.14159265f / 2, 1e-4f);
  ASSERT_TRUE(head.mesh);
  EXPECT_EQ(head.mesh->vertexCount(), 3u);
  // The file's 16-bit indices come out as 32-bit ones, without the padding value.
  EXPECT_EQ(head.mesh->indices(), (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(head.mesh->colors().size(), 3u);
  // Normalized bytes are divided by 255, so 255 reads as 1.
  EXPECT_NEAR(head.mesh->colors()[0].r, 1, 1e-4f);
  EXPECT_NEAR(head.mesh->colors()[1].g, 1, 1e-4f);
  EXPECT_NEAR(head.mesh->colors()[1].r, 0, 1e-4f);
  // No normals in the file: they are worked out, facing the triangle's side (+z).
  EXPECT_NEAR(head.mesh->normals()[0].z, 1, 1e-4f);
  ASSERT_EQ(head.materials.size(), 1u);
  EXPECT_NEAR(head.materials[0]->color.r, 0.5f, 1e-3f) << "linear colours shown as sRGB";
  // Compares addresses: find returns a pointer to the node inside the model, not to a copy.
  EXPECT_EQ(model->find("Head"), &head);
  EXPECT_EQ(model->find("Tail"), nullptr);
}

TEST(ModelTest, RefusesBrokenFilesWithOneLine) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> breakIt;
    const char* expected;  // part of the message
  };
  // Each entry spoils one thing. A count of 1000 positions needs 12000 bytes where the view has
  // 36; byte 48 is the low byte of the first index, so 9 points past three vertices; making Body a
  // child of Head reaches Body a second time.
  const Case cases[] = {
      {"positions past the buffer", [](Fixture& f) { f.doc["accessors"][0]["count"] = 1000; },
       "reaches outside its buffer"},
      {"a view past the buffer",
       [](Fixture& f) { f.doc["bufferViews"][2]["byteOffset"] = 1u << 30; }, ""},
      {"an index past the vertices", [](Fixture& f) { f.bin[48] = 9; }, "index past its vertices"},
      {"nodes in a cycle", [](Fixture& f) { f.doc["nodes"][1]["children"] = {0}; }, "used twice"},
      {"a missing node", [](Fixture& f) { f.doc["scenes"][0]["nodes"] = {7}; }, "does not exist"},
      {"a missing mesh", [](Fixture& f) { f.doc["nodes"][1]["mesh"] = 4; }, "does not exist"},
      {"positions as integers", [](Fixture& f) { f.doc["accessors"][0]["componentType"] = 5123; },
       "wrong element type"},
      {"a sparse accessor",
       [](Fixture& f) {
         f.doc["accessors"][0]["sparse"] = {
             {"count", 1},
             {"indices", {{"bufferView", 2}, {"componentType", 5123}}},
             {"values", {{"bufferView", 0}}}};
       },
       ""},
      {"a buffer in another file",
       [](Fixture& f) { f.doc["buffers"][0]["uri"] = "../../etc/passwd"; }, ""},
      {"a rotation of zero length",
       [](Fixture& f) {
         // A quaternion of length zero cannot be normalized, so it describes no rotation.
         f.doc["nodes"][1]["rotation"] = {0, 0, 0, 0};
       },
       "not a turn"},
      {"a position that is no number",
       [](Fixture& f) {
         // JSON has no way to write NaN, so it goes straight into the buffer, over the x of the
         // first position.
         const float nan = std::nanf("");
         std::memcpy(f.bin.data(), &nan, 4);
       },
       "not a number"},
      {"no scene",
       [](Fixture& f) {
         // Both keys go, since "scene" alone would still point into a list that is gone.
         f.doc.erase("scenes");
         f.doc.erase("scene");
       },
       "no scene"},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps one defect from leaking into the next.
    Fixture f;
    c.breakIt(f);
    std::string why;
    EXPECT_FALSE(readModel(f.bytes(), why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(why.find('\n'), std::string::npos) << c.what << ": " << why;
    EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
  }
}

TEST(ModelTest, RefusesWhatIsNoBinaryGltf) {
  std::vector<uint8_t> good = Fixture().bytes();
  json deep = json::array();  // 400 levels, built rather than read
  // Starts from one empty array and wraps it 399 times. The explicit json::array makes each pass
  // add a level, where plain braces around a single value may just copy it.
  for (int i = 1; i < 400; ++i) deep = json::array({std::move(deep)});
  json tooDeep = Fixture().doc;
  tooDeep["extras"] = std::move(deep);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* expected;
  };
  // The cut file keeps its first 40 bytes: 12 of header, 8 of chunk head and 20 of JSON. Its
  // opening letters are intact and its header still states the full length, hence a different
  // message from the first two cases.
  const Case cases[] = {
      {"nothing", {}, "not a binary glTF file"},
      {"another file",
       {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "not a binary glTF file"},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40), "cut short"},
      {"nested too deep", glb(tooDeep, Fixture().bin), "not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(readModel(c.bytes, why)) << c.what;
    EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
  }
}

TEST(ModelTest, LoadsFromTheResourceFolderOnceAndNamesTheFileOfAFailure) {
  namespace fs = std::filesystem;
  // The root is shared by the whole process, so it is put back at the end for the tests that
  // follow.
  const fs::path saved = Resources::root();
  const fs::path dir = fs::temp_directory_path() / ("model_test_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Resources" / "Models");
  const auto bytes = Fixture().bytes();
  // The temporary stream closes at the end of the statement, so the file is complete before
  // loadModel reads it. The size is passed because the data contains zero bytes.
  std::ofstream(dir / "Resources/Models/Good.glb", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Begins with the right four letters, so the refusal has to come from what follows them.
  std::ofstream(dir / "Resources/Models/Bad.glb") << "glTF but not really";
  Resources::setRoot(dir);
  // Drops models kept from earlier loads, which could otherwise answer for the same names under
  // the new root.
  clearModelCache();

  auto first = loadModel("Models/Good");
  ASSERT_TRUE(first);
  EXPECT_EQ(loadModel("Models/Good"), first) << "kept, meshes shared";
  std::string why;
  EXPECT_FALSE(loadModel("Models/Bad", &why));
  EXPECT_EQ(why, "Resources/Models/Bad.glb: not a binary glTF file");
  // why still holds the message about Bad, so the next check also shows that it is replaced, not
  // appended to.
  EXPECT_FALSE(loadModel("Models/Gone", &why));
  EXPECT_EQ(why, "Resources/Models/Gone.glb: not found");

  clearModelCache();
  Resources::setRoot(saved);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
