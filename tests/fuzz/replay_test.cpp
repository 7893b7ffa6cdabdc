// Every fuzz target replays its corpus: the seeds and every input that once broke it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "fuzz_target.h"

namespace fs = std::filesystem;

namespace fuzz {
// Test names and traces show the target's name.
void PrintTo(const Target& target, std::ostream* out) {
  *out << target.name;
}
}  // namespace fuzz

namespace {

// The parameter is a whole target, giving each registered one its own test.
class FuzzReplay : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzReplay, CorpusRunsCleanly) {
  const fs::path dir = fs::path(PETSHOP_SOURCE_DIR) / "tests/fuzz/corpus" / GetParam().name;
  ASSERT_TRUE(fs::is_directory(dir)) << "every target has a corpus: " << dir;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  // Directory iteration has no specified order; sorting makes runs replay the files alike.
  std::sort(files.begin(), files.end());
  // Without this an empty folder would pass having run nothing.
  ASSERT_FALSE(files.empty()) << dir;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // A broken property aborts inside the target, so this comparison only notices a nonzero
    // return.
    EXPECT_EQ(GetParam().entry(bytes.data(), bytes.size()), 0);
  }
}

// GoogleTest evaluates the generator when it is initialised from main, after static
// initialisation, so targets registered in other source files are included.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzz::targets()),
                         [](const ::testing::TestParamInfo<fuzz::Target>& info) {
                           // Parameter names must be unique and hold only letters, digits and
                           // underscores; a target name is also part of a C++ identifier, which
                           // suits that.
                           return std::string(info.param.name);
                         });

}  // namespace
