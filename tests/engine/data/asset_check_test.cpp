// The asset check: in process over every kind of file, and through `petshop --check-assets`.

#include "engine/data/asset_check.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "data_fixture.h"

namespace fs = std::filesystem;

namespace datatest {
namespace {

class AssetCheckTest : public DataTest {};

TEST_F(AssetCheckTest, ReportsOneLinePerBrokenFile) {
  // InitScene is written below and "Gone" is not, so the problem is reported at index 1 of the
  // list, counted from zero.
  write("build.json", R"({"scenes": ["InitScene", "Gone"]})");
  write(
      "scenes/InitScene.json",
      R"({"format": "scene", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"data": "@data/Cat"}}]}]})");
  write("data/Cat.json", R"({"format": "data", "type": "PetData", "fields": {"title": "Cat"}})");
  write(
      "templates/Pet.json",
      R"({"format": "template", "root": {"name": "Pet", "components": [{"type": "Probe", "fields": {"mood": 3}}]}})");
  write("data/Odd.json", R"({"format": "sprite"})");
  write("Resources/ProjectSettings.json", R"({"any": "plain json is only parsed"})");
  write("Resources/Table.json", "[1, 2,");

  const auto problems = engine::checkAssets(dir());
  // An assert, not an expect, because the lines below index four entries. The two good files,
  // Cat.json and ProjectSettings.json, must add nothing to the count.
  ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
  // rfind with position 0 asks whether the line starts with this text. What the parser says inside
  // the bracket is left open.
  EXPECT_EQ(problems[0].rfind("Resources/Table.json: not valid JSON (", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1],
            R"(data/Odd.json: format: expected "scene", "template" or "data", found "sprite")");
  EXPECT_EQ(problems[2],
            "templates/Pet.json: Pet: Probe.mood: expected one of Calm, Wild, found 3");
  EXPECT_EQ(problems[3], R"(build.json: scenes[1]: "Gone" has no file scenes/Gone.json)");
  EXPECT_EQ(Probe::created, 0) << "checking wakes no component";
  EXPECT_EQ(engine::Resources::root(), dir()) << "the caller's assets folder is restored";
}

TEST_F(AssetCheckTest, ReportsTemplatesThatInstantiateThemselves) {
  write("build.json", R"({"scenes": ["InitScene"]})");
  write("scenes/InitScene.json", R"({"format": "scene"})");
  // Writes a template whose Spawner sits on a child, not on the root, so a loop is found only if
  // the search goes down the whole tree. The source is given without its folder, with or without
  // ".json".
  auto spawner = [&](const std::string& name, const std::string& source) {
    write(
        "templates/" + name + ".json",
        R"({"format": "template", "root": {"name": "S", "children": [{"name": "Inner", "components": [{"type": "Spawner", "fields": {"source": "@templates/)" +
            source + R"("}}]}]}})");
  };
  // These three form one loop, A to B to C and back to A. It is reported once and starting from A,
  // although B was written first.
  spawner("B", "C");
  spawner("C", "A");
  spawner("A", "B");
  // The shortest loop, a template naming itself. The reference carries the extension and the
  // reported chain does not, so both spellings must count as the same template.
  spawner("Self", "Self.json");
  spawner("Fine", "Plain");
  write("templates/Plain.json", R"({"format": "template", "root": {"name": "Plain"}})");
  EXPECT_EQ(engine::checkAssets(dir()),
            (std::vector<std::string>{
                "templates/A.json: the template instantiates itself when created: templates/A "
                "-> templates/B -> templates/C -> templates/A",
                "templates/Self.json: the template instantiates itself when created: "
                "templates/Self -> templates/Self"}));
}

TEST_F(AssetCheckTest, ReportsABrokenBuildListWithItsPosition) {
  write("scenes/InitScene.json", R"({"format": "scene"})");
  std::string many;
  // Builds "L0" to "L24" with commas between them: 25 names, one more than the 24 that may be
  // declared.
  for (int i = 0; i < 25; ++i) many += (i ? ", \"L" : "\"L") + std::to_string(i) + "\"";
  // The first text has a real line break inside the raw string, and the spaces that follow are
  // part of the JSON: 11 of them, then "extra": and a space, put the number at column 21.
  // Indenting that line differently changes the expected message.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"scenes": ["InitScene"],
           "extra": 1e400})",
       "build.json: not valid JSON (line 2, column 21: number overflow parsing '1e400')"},
      {R"({"scenes": ["InitScene"], "layers": "Pets"})",
       R"(build.json: layers: expected a list of layer names, found "Pets")"},
      {R"({"scenes": ["InitScene"], "layers": ["Pets", "Pets"]})",
       R"(build.json: layers[1]: "Pets" is listed twice)"},
      {R"({"scenes": ["InitScene"], "layers": [)" + many + "]}",
       "build.json: layers: 25 names, but only 24 layers can be declared"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    write("build.json", text);
    EXPECT_EQ(engine::checkAssets(dir()), std::vector<std::string>{message});
  }
}

TEST_F(AssetCheckTest, HandsOtherFileKindsToTheirCheck) {
  write("build.json", R"({"scenes": ["InitScene"]})");
  write("scenes/InitScene.json", R"({"format": "scene"})");
  write("Resources/Models/Good.mdl", "good");
  write("Resources/Models/Bad.mdl", "bad");
  // 64 bytes against the limit of 16 given below. Other.txt holds "bad" as well, but its extension
  // has no check registered, so it must not be reported.
  write("Resources/Models/Huge.mdl", std::string(64, 'x'));
  write("Resources/Models/Other.txt", "bad");
  std::vector<std::string> seen;
  // The check gets a file's bytes and returns the problem, or an empty string when there is none.
  // It writes to the local seen, so it has to be removed before this test ends.
  engine::setAssetFileCheck(
      ".mdl",
      [&](std::span<const uint8_t> bytes) {
        const std::string text(bytes.begin(), bytes.end());
        seen.push_back(text);
        return text == "bad" ? std::string("not a model") : std::string();
      },
      16);
  const auto problems = engine::checkAssets(dir());
  engine::setAssetFileCheck(".mdl", nullptr, 0);
  EXPECT_EQ(problems,
            (std::vector<std::string>{"Resources/Models/Bad.mdl: not a model",
                                      "Resources/Models/Huge.mdl: larger than 16 bytes"}));
  // Huge.mdl is missing from the list because the size limit is applied before the check is
  // called.
  EXPECT_EQ(seen, (std::vector<std::string>{"bad", "good"})) << "a file too large is not read";
  EXPECT_EQ(engine::checkAssets(dir()), std::vector<std::string>{}) << "the check removed";
}

// Runs the executable; returns its exit code and output.
int run(const std::string& args, std::string& output) {
  // The shell runs this text. The executable's path is quoted here, callers quote the paths in
  // args, and 2>&1 brings error output into the same pipe so tests can compare all of it.
  const std::string command = std::string("'") + PETSHOP_EXE + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  output.clear();
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  // Only a normal exit gives a code. A process ended by a signal yields -1, as a failed popen
  // does, so a crash cannot pass for the 1 that means problems were found.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(AssetCheckTest, ExecutablePassesTheShippedAssetsAndNamesTheBrokenField) {
  const fs::path shipped = fs::path(PETSHOP_SOURCE_DIR) / "assets";
  std::string output;
  EXPECT_EQ(run("--check-assets --assets '" + shipped.string() + "'", output), 0) << output;
  EXPECT_EQ(output, "");

  fs::copy(shipped, dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  write(
      "scenes/InitScene.json",
      R"({"format": "scene", "objects": [{"name": "Init", "children": [{"name": "Camera", "rotation": "up"}]}]})");
  // The output is compared as a whole, so the one changed file must give one line and the rest of
  // the copied assets none.
  EXPECT_EQ(run("--check-assets --assets '" + dir().string() + "'", output), 1);
  EXPECT_EQ(
      output,
      "scenes/InitScene.json: Init/Camera: rotation: expected Euler angles in degrees [x, y, z], "
      "found \"up\"\n");
}

TEST_F(AssetCheckTest, ExecutableNamesABrokenModelInOneLine) {
  const fs::path shipped = fs::path(PETSHOP_SOURCE_DIR) / "assets";
  fs::copy(shipped, dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path cat = dir() / "Resources/Models/Cat.glb";
  // 64 bytes keep the 12-byte file header, the 8-byte chunk header and 44 bytes of JSON, so the
  // file still looks like a model until the chunk's length is compared with what is left.
  fs::resize_file(cat, 64);  // the header promises more JSON than there is
  std::string output;
  EXPECT_EQ(run("--check-assets --assets '" + dir().string() + "'", output), 1);
  EXPECT_EQ(output, "Resources/Models/Cat.glb: the JSON chunk is missing or cut short\n");
}

// The check fails what the game would fail when it instantiates: each change to a copy of the
// shipped assets must produce its line.
TEST_F(AssetCheckTest, ExecutableChecksWhatTheGameWillInstantiate) {
  const fs::path shipped = fs::path(PETSHOP_SOURCE_DIR) / "assets";
  // One edit to a shipped file: the first occurrence of from becomes to, and line must then appear
  // in the output. The two speed cases differ in kind: 4e400 is too large for a double and fails
  // the parse, while 4e300 parses and is refused by the field's range.
  struct Change {
    const char* file;
    const char* from;
    const char* to;
    const char* line;
  } changes[] = {
      {"scenes/Shop.json",
       R"({"type": "TemplateInstance", "fields": {"source": "@templates/Kassa"}})",
       R"({"type": "TemplateInstance"})",
       "scenes/Shop.json: CashDesk: TemplateInstance.source: required, found nothing"},
      {"templates/Kassa.json", R"("coinTemplate": "@templates/Coin")",
       R"("coinTemplate": "@templates/loop/Tomato")",
       R"(templates/Kassa.json: Kassa: Kassa.coinTemplate: template "@templates/loop/Tomato" has no Coin on its root object)"},
      {"templates/Kassa.json", R"("components": [)",
       R"("components": [{"type": "TemplateInstance", "fields": {"source": "@templates/Kassa"}}, )",
       "templates/Kassa.json: the template instantiates itself when created: templates/Kassa -> "
       "templates/Kassa"},
      {"templates/Hero.json", R"("playerMoveSpeed": 4)", R"("playerMoveSpeed": 4e400)",
       "templates/Hero.json: not valid JSON (line 13, column 29: number overflow parsing "
       "'4e400')"},
      {"templates/Hero.json", R"("playerMoveSpeed": 4)", R"("playerMoveSpeed": 4e300)",
       "templates/Hero.json: Hero: PlayerController.playerMoveSpeed: number 4e+300 is out of "
       "range"},
      {"build.json", R"("Wall", )", "",
       R"(templates/Kassa.json: Kassa/Desk: layer: layer "Wall" is not declared (build.json declares Ground, Hero, Pet, Buyer, Aviary, TomatoHub, Kassa, Zones))"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.to);
    // Each change starts from a clean copy; otherwise the edits would pile up and one case's line
    // could come from another.
    fs::remove_all(dir());
    fs::copy(shipped, dir(), fs::copy_options::recursive);
    auto text = engine::readFileText(dir() / c.file);
    ASSERT_TRUE(text);
    const size_t at = text->find(c.from);
    // If the shipped file no longer contains the text, the test stops here instead of checking an
    // unchanged copy.
    ASSERT_NE(at, std::string::npos);
    write(c.file, text->replace(at, std::string_view(c.from).size(), c.to));
    std::string output;
    EXPECT_EQ(run("--check-assets --assets '" + dir().string() + "'", output), 1);
    // Other lines may appear as well, since one edit can break several files. The added line break
    // makes sure the expected text runs to the end of its line.
    EXPECT_NE(output.find(std::string(c.line) + "\n"), std::string::npos) << output;
  }
}

// A template nested far beyond the reader's limit is one line, not a crash: neither the
// desk that drops coins nor the scenes holding the desk repeat it, and the text-key walk reads
// it within the same limit.
TEST_F(AssetCheckTest, ExecutableReportsATooDeepTemplateOnce) {
  fs::copy(fs::path(PETSHOP_SOURCE_DIR) / "assets", dir(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Kept apart from the brackets because the expected column is counted from its length.
  const std::string head = R"({"format": "template", "root": {"name": "Coin", "deep": )";
  write("templates/Coin.json", head + std::string(40000, '[') + std::string(40000, ']') + "}}");
  std::string output;
  EXPECT_EQ(run("--check-assets --assets '" + dir().string() + "'", output), 1);
  // The bracket that opens level 257 is the 255th of the run (the file's object and the
  // root's object are the first two levels).
  EXPECT_EQ(output, "templates/Coin.json: not valid JSON (line 1, column " +
                        std::to_string(head.size() + 255) + ": nested deeper than 256 levels)\n");
}

}  // namespace
}  // namespace datatest
