// The store's lookup result and a cached store record: any bytes are read or refused with a
// reason, and an accepted record reads back the same after it is written.

#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "quarn/ads/application_info.h"

PETSHOP_FUZZ_TARGET(store_lookup) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (auto lookup = Quarn::AppiOSLookup::FromJson(bytes, &why)) {
    for (const Quarn::ApplicationInfo& info : lookup->results) {
      std::string again;
      const auto reread = Quarn::ApplicationInfo::FromJson(info.ToJson(), &again);
      if (!reread) fuzz::fail("a looked-up record does not read back: " + again);
      // Texts that were not valid UTF-8 are written with U+FFFD: compare the rewrite.
      if (reread->ToJson() != info.ToJson()) fuzz::fail("a looked-up record changes on rewrite");
    }
  } else if (why.empty()) {
    fuzz::fail("a refused lookup does not say why");
  }
  why.clear();
  if (auto info = Quarn::ApplicationInfo::FromJson(bytes, &why)) {
    std::string again;
    const auto reread = Quarn::ApplicationInfo::FromJson(info->ToJson(), &again);
    if (!reread || reread->ToJson() != info->ToJson())
      fuzz::fail("a cached record does not read back the same");
  } else if (why.empty()) {
    fuzz::fail("a refused record does not say why");
  }
  return 0;
}
