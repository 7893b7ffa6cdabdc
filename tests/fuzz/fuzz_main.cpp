// The libFuzzer entry of one fuzz program: it is linked with exactly one target.

#include <cstdio>
#include <cstdlib>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Entry entry = [] {
    if (fuzz::targets().size() != 1) {
      std::fprintf(stderr, "fuzz: a fuzz program needs exactly one target\n");
      std::abort();
    }
    return fuzz::targets().front().entry;
  }();
  return entry(data, size);
}
