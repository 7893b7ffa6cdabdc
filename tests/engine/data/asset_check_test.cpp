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
  ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
  EXPECT_EQ(problems[0].rfind("Resources/Table.json: not valid JSON (", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1],
            R"(data/Odd.json: format: expected "scene", "template" or "data", found "sprite")");
  EXPECT_EQ(problems[2],
            "templates/Pet.json: Pet: Probe.mood: expected one of Calm, Wild, found 3");
  EXPECT_EQ(problems[3], R"(build.json: scenes[1]: "Gone" has no file scenes/Gone.json)");
  EXPECT_EQ(Probe::created, 0) << "checking wakes no component";
  EXPECT_EQ(engine::Resources::root(), dir()) << "the caller's assets folder is restored";
}

// Runs the executable; returns its exit code and output.
int run(const std::string& args, std::string& output) {
  const std::string command = std::string("'") + PETSHOP_EXE + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  output.clear();
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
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
  EXPECT_EQ(run("--check-assets --assets '" + dir().string() + "'", output), 1);
  EXPECT_EQ(
      output,
      "scenes/InitScene.json: Init/Camera: rotation: expected Euler angles in degrees [x, y, z], "
      "found \"up\"\n");
}

}  // namespace
}  // namespace datatest
