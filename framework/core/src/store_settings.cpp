/*
 * Parses store settings from JSON text and keeps one process-wide copy that is loaded on first
 * use. FromJson starts from the built-in values and overwrites a field only when its entry passes
 * the checks, so one bad entry leaves the others in force. Get fills the shared slot from the
 * resource text, while Set replaces it and Reset empties it; these three take the same mutex.
 */
#include "quarn/core/store_settings.h"

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "quarn/core/host.h"

namespace Quarn {

namespace {

bool isWebAddress(std::string_view url) {
  for (std::string_view scheme : {"https://", "http://"})
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) {
      for (unsigned char c : url)
        if (c <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == 0x7f) return false;
      return true;
    }
  return false;
}

struct State {
  std::mutex mutex;
  std::shared_ptr<const StoreSettings> settings;
};
State& state() {
  static State s;
  return s;
}

}  // namespace

StoreSettings StoreSettings::FromJson(std::string_view text, std::string_view source,
                                      std::vector<std::string>* problems) {
  StoreSettings s;
  auto report = [&](const std::string& what) {
    std::string line = std::string(source) + ": " + what;
    engine::Log::warning(line);
    // Moved only after the log call, which still needs the text.
    if (problems) problems->push_back(std::move(line));
  };
  nlohmann::json root;
  std::string why;
  if (!engine::parseJsonText(text, root, why)) {
    report("not valid JSON (" + why + "); the built-in store settings are used");
    return s;
  }
  if (!root.is_object()) {
    report("not a JSON object; the built-in store settings are used");
    return s;
  }
  struct Field {
    const char* name;
    std::string StoreSettings::*member;
    bool address;
  };
  // Entries marked true must pass isWebAddress, so an empty string there keeps the built-in value.
  // Those marked false take any string, even an empty one.
  static constexpr Field fields[] = {
      {"quarn_data_url", &StoreSettings::quarn_data_url, true},
      {"quarn_data_alternative_url", &StoreSettings::quarn_data_alternative_url, true},
      {"android_store_url", &StoreSettings::android_store_url, true},
      {"ios_store_url", &StoreSettings::ios_store_url, true},
      {"ios_lookup_url", &StoreSettings::ios_lookup_url, true},
      {"dynamic_link_prefix", &StoreSettings::dynamic_link_prefix, true},
      {"dynamic_link_suffix", &StoreSettings::dynamic_link_suffix, false},
      {"last_page_dynamic_link", &StoreSettings::last_page_dynamic_link, true},
      {"maker_site_url", &StoreSettings::maker_site_url, true},
      {"maker_android_developer_page", &StoreSettings::maker_android_developer_page, true},
      {"maker_ios_developer_page", &StoreSettings::maker_ios_developer_page, true},
      {"default_headline", &StoreSettings::default_headline, false},
      {"default_ad_text", &StoreSettings::default_ad_text, false},
      {"default_image_url", &StoreSettings::default_image_url, true},
      {"default_icon_url", &StoreSettings::default_icon_url, true},
      {"ca_file", &StoreSettings::ca_file, false},
  };
  for (const Field& f : fields) {
    auto it = root.find(f.name);
    if (it == root.end()) continue;
    if (!it->is_string()) {
      report(std::string("field '") + f.name + "' should be a text; the built-in value is kept");
      continue;
    }
    std::string value = it->get<std::string>();
    if (f.address && !isWebAddress(value)) {
      report(std::string("field '") + f.name + "' should be an http or https address, not '" +
             value + "'; the built-in value is kept");
      continue;
    }
    s.*f.member = std::move(value);
  }
  return s;
}

const StoreSettings& StoreSettings::Get() {
  State& st = state();
  std::lock_guard lock(st.mutex);
  if (!st.settings) {
    StoreSettings loaded;
    // Without the resource text the built-in values are stored, and no new attempt follows until
    // Reset. The mutex is held during the load, so nothing called here may enter Get, Set or
    // Reset.
    if (auto text = Host::loadResourceText(kResourceName))
      loaded = FromJson(*text, std::string("Resources/") + kResourceName + ".json");
    st.settings = std::make_shared<const StoreSettings>(std::move(loaded));
  }
  // Replaced only by Set or Reset, which tests call between cases.
  return *st.settings;
}

void StoreSettings::Set(StoreSettings settings) {
  State& st = state();
  std::lock_guard lock(st.mutex);
  // Drops the previous object, so a reference obtained earlier from Get must not be used
  // afterwards.
  st.settings = std::make_shared<const StoreSettings>(std::move(settings));
}

void StoreSettings::Reset() {
  State& st = state();
  std::lock_guard lock(st.mutex);
  st.settings.reset();
}

}  // namespace Quarn
