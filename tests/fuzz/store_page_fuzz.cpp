// Store pages as downloaded: any bytes, raw or placed inside a developer page's searched
// window, give an id that passes its check or nothing, and an app page gives a record whose
// image addresses are absolute https and whose description fits its limit.

#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "quarn/ads/store_pages.h"
#include "quarn/analytics/analytics_manager.h"

namespace {

using Quarn::StorePages;

void checkDeveloperPages(const std::string& page) {
  if (auto id = StorePages::AndroidDeveloperFirstApp(page);
      id && !StorePages::IsAndroidPackage(*id))
    fuzz::fail("an Android developer page gave an id that fails the package check");
  if (auto id = StorePages::iOSDeveloperFirstApp(page); id && !StorePages::IsiOSStoreId(*id))
    fuzz::fail("an iOS developer page gave an id that is not digits");
}

}  // namespace

PETSHOP_FUZZ_TARGET(store_page) {
  const std::string bytes = fuzz::text(data, size);
  checkDeveloperPages(bytes);
  // The same bytes where the developer pages are searched.
  checkDeveloperPages(std::string(190500, ' ') + bytes + std::string(20000, ' '));
  checkDeveloperPages(std::string(15500, ' ') + bytes + std::string(85000, ' '));

  Quarn::ApplicationInfo info;
  if (!StorePages::ReadAndroidAppPage(bytes, info)) return 0;
  for (const std::string* url : {&info.artworkUrl100})
    if (!url->empty() && !StorePages::IsHttpsAddress(*url))
      fuzz::fail("an app page gave an icon address that is not absolute https");
  if (!info.imageURL().empty() && !StorePages::IsHttpsAddress(info.imageURL()))
    fuzz::fail("an app page gave an image address that is not absolute https");
  if (!info.artistId.empty() && !StorePages::IsAndroidAccountId(info.artistId))
    fuzz::fail("an app page gave an account id that fails its check");
  if (Quarn::Utf8Length(info.description) > StorePages::descriptionLimit)
    fuzz::fail("an app page gave a description over its limit");
  if (StorePages::ValidUtf8(info.trackName) != info.trackName)
    fuzz::fail("an app page gave a name that is not valid UTF-8");
  return 0;
}
