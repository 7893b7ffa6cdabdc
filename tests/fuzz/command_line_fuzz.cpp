// The command line: arguments are the input split at NUL bytes. Whatever it says, the result
// is a clear error on one line or options the run can use.

#include <cmath>

#include "app/cli.h"
#include "fuzz_target.h"

PETSHOP_FUZZ_TARGET(command_line) {
  std::vector<std::string> args;
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(std::move(current));
      current.clear();
    } else {
      current += char(data[i]);
    }
  }
  if (size) args.push_back(std::move(current));
  const petshop::ParseResult r = petshop::parseCommandLine(args);
  if (!r.ok()) {
    // Arguments are quoted with control characters escaped: an error is one line.
    for (unsigned char c : r.error)
      if (c < 0x20 || c == 0x7f) fuzz::fail("an error with a raw control character: " + r.error);
    return 0;
  }
  const petshop::Options& o = r.options;
  if (!std::isfinite(o.dt) || o.dt <= 0) fuzz::fail("accepted a frame length that is no time");
  if (o.seconds && (!std::isfinite(*o.seconds) || *o.seconds <= 0))
    fuzz::fail("accepted a run length that is no time");
  if (o.frames && o.seconds) fuzz::fail("accepted both --frames and --seconds");
  return 0;
}
