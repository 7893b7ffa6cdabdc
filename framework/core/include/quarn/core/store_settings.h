#pragma once
// The addresses and texts the framework uses for the stores: the platform stores' public
// pages and lookup service, the maker's own pages, the dynamic-link domain parts, the maker's
// data endpoints and the default last-page content. They live in the resource
// "StoreSettings" (Resources/StoreSettings.json); a missing resource, or a missing field,
// keeps the built-in value below, which is the one the shipped resource holds.
//
//   const StoreSettings& s = StoreSettings::Get();
//   std::string page = s.android_store_url + "store/apps/details?id=" + id;
//
// Every address must be an absolute http or https address: any other value is refused with
// a warning naming the field, and the built-in value is kept.

#include <string>
#include <string_view>
#include <vector>

namespace Quarn {

struct StoreSettings {
  static constexpr const char* kResourceName = "StoreSettings";

  // The maker's shared data.
  std::string quarn_data_url = "https://data.quarn.example.com/";
  std::string quarn_data_alternative_url = "https://data2.quarn.example.com/";
  // The Android store's web root, ending in '/': details pages are "store/apps/details?id=..."
  // under it, developer pages "store/apps/dev..." under it.
  std::string android_store_url = "https://play.google.com/";
  // The iOS store's web root without a trailing '/': app pages "/us/app/id...", developer
  // pages "/us/developer/id..." under it.
  std::string ios_store_url = "https://apps.apple.com";
  // The iOS store's lookup service root: "/<country>/lookup?id=..." under it.
  std::string ios_lookup_url = "https://itunes.apple.com";
  // A dynamic link lives on prefix + application alias + suffix.
  std::string dynamic_link_prefix = "https://quarn";
  std::string dynamic_link_suffix = ".links.quarn.example.com";
  // The per-application dynamic-link address the last-page destination on iOS starts with
  // (the suffix above follows it).
  std::string last_page_dynamic_link = "https://quarnpromo";
  // The maker's web site (the default of an "open URL" button) and developer pages.
  std::string maker_site_url = "https://quarn.example.com/";
  std::string maker_android_developer_page =
      "https://play.google.com/store/apps/dev?id=5700313618786177705";
  std::string maker_ios_developer_page = "https://apps.apple.com/us/developer/id1000000001";
  // The last-page content shown before any other application's content was ever loaded.
  std::string default_headline = "Quarn Games";
  std::string default_ad_text = "Casual games for the whole family: try them all for free!";
  std::string default_image_url = "https://data.quarn.example.com/QuarnData/promo/last_page.png";
  std::string default_icon_url = "https://data.quarn.example.com/QuarnData/promo/icon.png";
  // A PEM file of certificates to trust for the store requests instead of the system's
  // (a test server); empty: the system's.
  std::string ca_file;

  // The folder of the maker's shared data: the first endpoint with "QuarnData/" appended.
  std::string quarn_data_folder_url() const { return quarn_data_url + "QuarnData/"; }

  // Reads the JSON text; problems (not an object, a wrong kind, an address that is not
  // http(s)) are logged as warnings naming `source` and the field, and collected in
  // `problems` when given; the affected fields keep their built-in values.
  static StoreSettings FromJson(std::string_view text, std::string_view source,
                                std::vector<std::string>* problems = nullptr);

  // The settings of this run, read from the resource on first use.
  static const StoreSettings& Get();
  // Replaces the settings of this run (tests, a host with its own).
  static void Set(StoreSettings settings);
  // Forgets them: the next Get reads the resource again.
  static void Reset();
};

}  // namespace Quarn
