// Remote values, as fetched or as stored by the previous run: any bytes parse to an object or
// fail with a reason, and an accepted object reads back the same after a round trip.

#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "quarn/remoteconfig/remote_values.h"

PETSHOP_FUZZ_TARGET(remote_values) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto values = Quarn::ParseRemoteValues(bytes, why);
  if (!values) {
    if (why.empty()) fuzz::fail("a refused body does not say why");
    return 0;
  }
  if (!values->is_object()) fuzz::fail("accepted values that are not an object");
  std::string again;
  const auto reread = Quarn::ParseRemoteValues(values->dump(), again);
  if (!reread || *reread != *values) fuzz::fail("accepted values do not read back the same");
  return 0;
}
