// The cached last-page content: any bytes are refused with a reason or give content whose
// destination is a web address and whose images are absolute https, and which reads back
// the same after it is written.

#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "quarn/ads/last_page_ad.h"
#include "quarn/ads/store_pages.h"

PETSHOP_FUZZ_TARGET(last_page_cache) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto content = Quarn::LastPageAd::ContentFromJson(bytes, &why);
  if (!content) {
    if (why.empty()) fuzz::fail("a refused cache does not say why");
    return 0;
  }
  const std::string& d = content->destinationURL;
  if (!d.empty() && d.rfind("https://", 0) != 0 && d.rfind("http://", 0) != 0)
    fuzz::fail("a cache gave a destination that is not a web address");
  for (const std::string* url : {&content->imageURL, &content->iconURL})
    if (!url->empty() && !Quarn::StorePages::IsHttpsAddress(*url))
      fuzz::fail("a cache gave an image address that is not absolute https");
  std::string again;
  const auto reread =
      Quarn::LastPageAd::ContentFromJson(Quarn::LastPageAd::ContentToJson(*content), &again);
  if (!reread || *reread != *content) fuzz::fail("cached content does not read back the same");
  return 0;
}
