// Linked into every test program: outside requests go to a closed port on this machine and
// fail at once, so no test (nor a game run it starts) ever reaches a real store or service;
// the loopback servers of the tests are reached directly.

#include <cstdlib>

namespace {

const bool kOutsideNetworkClosed = [] {
  setenv("all_proxy", "http://127.0.0.1:9", 1);
  setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  return true;
}();

}  // namespace
