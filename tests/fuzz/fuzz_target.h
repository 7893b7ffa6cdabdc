#pragma once
// A fuzz target: a function that takes any bytes and must neither crash, nor throw, nor trip a
// sanitizer, nor break the property it checks.
//
//   PETSHOP_FUZZ_TARGET(build_list) {
//     std::string text = fuzz::text(data, size);
//     ...
//     if (broken) fuzz::fail("why");
//     return 0;
//   }
//
// Under clang each target is its own libFuzzer program (`fuzz_<name>`, `make fuzz`); in the
// normal suite the replay test feeds every target each file of tests/fuzz/corpus/<name>/,
// the seeds and the inputs that once broke it, through the same function.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
  const char* name;
  Entry entry;
};

bool registerTarget(const char* name, Entry entry);
const std::vector<Target>& targets();

// The input as text.
inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// An empty folder of this process, removed at exit.
std::filesystem::path scratch(const std::string& name);

// Writes `text` to `file`, making its folder.
void writeFile(const std::filesystem::path& file, const std::string& text);

// Every component and data type the game registers (as petshop does), once; log lines are
// dropped from then on.
void registerGameTypes();

// A copy of the shipped assets folder, made once per process; the target writes its input
// into it.
const std::filesystem::path& assetsCopy();

// A property does not hold: prints `what` and aborts, which both runners report.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz

#define PETSHOP_FUZZ_TARGET(name)                               \
  static int fuzz_##name(const uint8_t* data, size_t size);     \
  [[maybe_unused]] static const bool fuzz_##name##_registered = \
      ::fuzz::registerTarget(#name, &fuzz_##name);              \
  static int fuzz_##name(const uint8_t* data, size_t size)
