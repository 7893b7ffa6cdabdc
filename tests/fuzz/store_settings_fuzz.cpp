// The store settings (Resources/StoreSettings.json): any bytes give settings whose addresses
// are all http or https addresses, the built-in ones where the file's are refused.

#include <string>
#include <vector>

#include "fuzz_target.h"
#include "quarn/core/store_settings.h"

PETSHOP_FUZZ_TARGET(store_settings) {
  fuzz::registerGameTypes();  // drops the warnings
  std::vector<std::string> problems;
  const Quarn::StoreSettings s =
      Quarn::StoreSettings::FromJson(fuzz::text(data, size), "StoreSettings.json", &problems);
  for (const std::string* address :
       {&s.quarn_data_url, &s.quarn_data_alternative_url, &s.android_store_url, &s.ios_store_url,
        &s.ios_lookup_url, &s.dynamic_link_prefix, &s.last_page_dynamic_link, &s.maker_site_url,
        &s.maker_android_developer_page, &s.maker_ios_developer_page, &s.default_image_url,
        &s.default_icon_url}) {
    if (address->rfind("https://", 0) != 0 && address->rfind("http://", 0) != 0)
      fuzz::fail("an address that is not http or https: " + *address);
    for (unsigned char c : *address)
      if (c <= ' ' || c == 0x7f) fuzz::fail("an address with a space or control character");
  }
  for (const std::string& p : problems)
    if (p.rfind("StoreSettings.json: ", 0) != 0) fuzz::fail("a problem without the file: " + p);
  return 0;
}
