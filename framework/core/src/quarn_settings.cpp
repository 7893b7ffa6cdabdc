#include "quarn/core/quarn_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "quarn/core/const_settings.h"
#include "quarn/core/host.h"

namespace Quarn {

std::string AudioGroupSettings::GetDefaultNameGroup(int index) {
  switch (index) {
    case FX:
      return "FX";
    case VOICE:
      return "VOICE";
    case MUSIC:
      return "MUSIC";
    default:
      return "Id " + std::to_string(index);
  }
}

// ---- derived values ---------------------------------------------------------------------

uint32_t QuarnSettingsData::global_assets_version() const {
  // The marker value has to be tested before it could be returned as an ordinary version. Zero
  // means that no custom version is set, so the number from ConstSettings is used.
  if (custom_global_assets_version == PathInfo::without_version_folder) return 1;
  if (custom_global_assets_version == 0) return ConstSettings::GetVersionNumber();
  return custom_global_assets_version;
}

// Gives empty text for the marker value, although global_assets_version() answers 1 for it. Other
// values, zero included, go through that method and come out as decimal text.
std::string QuarnSettingsData::global_assets_version_folder() const {
  if (custom_global_assets_version == PathInfo::without_version_folder) return {};
  return std::to_string(global_assets_version());
}

// ---- JSON form --------------------------------------------------------------------------

namespace {

using nlohmann::json;

// Accepts a number from 0 up to but not including Key::Count, or text that equals a keyName result
// exactly. Success is reported through ok, because Unknown is also what a failure returns.
engine::Key parseKey(const json& v, bool& ok) {
  if (v.is_number_integer()) {
    auto i = v.get<long long>();
    ok = i >= 0 && i < static_cast<long long>(engine::Key::Count);
    return ok ? static_cast<engine::Key>(i) : engine::Key::Unknown;
  }
  if (v.is_string()) {
    const auto text = v.get<std::string>();
    for (int i = 0; i < static_cast<int>(engine::Key::Count); ++i)
      if (text == engine::keyName(static_cast<engine::Key>(i))) {
        ok = true;
        return static_cast<engine::Key>(i);
      }
  }
  ok = false;
  return engine::Key::Unknown;
}

// A member's name or its number; a number that names no member is refused, since it would
// be written back as a bare number that no later read accepts.
template <NamedEnum E>
bool readEnum(const json& v, E& out) {
  if (v.is_number_integer()) {
    for (const auto& [member, name] : EnumNames<E>::entries) {
      const long long n = static_cast<long long>(member);
      const bool same = v.is_number_unsigned() ? n >= 0 && v.get<unsigned long long>() ==
                                                               static_cast<unsigned long long>(n)
                                               : v.get<long long>() == n;
      if (same) {
        out = member;
        return true;
      }
    }
    return false;
  }
  if (v.is_string())
    if (auto e = ParseEnum<E>(v.get<std::string>(), false)) {
      out = *e;
      return true;
    }
  return false;
}

// A number that a float holds: 1e300 is none.
bool readFloat(const json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Fills a local copy and hands it over only at the end, so {"prefix": "a", "postfix": 3} fails
// without changing out. An absent key is not an error and leaves that member at its PathInfo
// default.
bool readPath(const json& v, PathInfo& out) {
  if (!v.is_object()) return false;
  PathInfo p;
  for (auto [key, field] : {std::pair{"prefix", &p.prefix}, std::pair{"postfix", &p.postfix}}) {
    if (!v.contains(key)) continue;
    if (!v[key].is_string()) return false;
    *field = v[key].get<std::string>();
  }
  out = std::move(p);
  return true;
}

bool readGroup(const json& v, AudioGroupSettings& out) {
  if (!v.is_object()) return false;
  AudioGroupSettings g;
  for (auto [key, field] :
       {std::pair{"isMusicLike", &g.isMusicLike}, std::pair{"isSoloGroup", &g.isSoloGroup}}) {
    if (!v.contains(key)) continue;
    if (!v[key].is_boolean()) return false;
    *field = v[key].get<bool>();
  }
  if (v.contains("volume_multiplier")) {
    if (!readFloat(v["volume_multiplier"], g.volume_multiplier)) return false;
  }
  out = g;
  return true;
}

// Takes the array as a whole or not at all. If the second of three elements fails, the first is
// discarded too and out keeps its earlier contents; an empty array is valid and empties out.
template <class T, class F>
bool readArray(const json& v, std::vector<T>& out, F&& readOne) {
  if (!v.is_array()) return false;
  std::vector<T> items(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    if (!readOne(v[i], items[i])) return false;
  out = std::move(items);
  return true;
}

// Applies members of the root object to settings fields and reports those that do not fit. It
// stores a reference to the root and a view of the source name, so both must outlive it.
class Reader {
 public:
  Reader(const json& root, std::string_view source, std::vector<std::string>* problems)
      : root_(root), source_(source), problems_(problems) {}

  // An absent member is skipped silently. A read function must return false without touching its
  // target, since the report promises that the default is kept.
  template <class F>
  void field(const char* name, const char* expected, F&& read) {
    if (!root_.contains(name)) return;
    if (!read(root_[name]))
      report(std::string("field '") + name + "' should be " + expected + "; the default is kept");
  }
  void report(const std::string& what) {
    std::string line = std::string(source_) + ": " + what;
    engine::Log::warning(line);
    // The list is optional; with a null pointer the problem goes to the log alone.
    if (problems_) problems_->push_back(std::move(line));
  }

 private:
  const json& root_;
  std::string_view source_;
  std::vector<std::string>* problems_;
};

// The returned function keeps a reference to out, so it may be called only while that field
// exists. The helpers below work the same way.
auto text(std::string& out) {
  return [&out](const json& v) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
  };
}
auto flag(bool& out) {
  return [&out](const json& v) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
  };
}
template <class E>
auto enumeration(E& out) {
  return [&out](const json& v) { return readEnum(v, out); };
}

}  // namespace

QuarnSettingsData QuarnSettingsData::FromJson(std::string_view textIn, std::string_view source,
                                              std::vector<std::string>* problems) {
  QuarnSettingsData d;
  json root;
  std::string why;
  const bool parsed = engine::parseJsonText(textIn, root, why);
  Reader r(root, source, problems);
  if (!parsed) {
    r.report("not valid JSON (" + why + "); the default settings are used");
    return d;
  }
  if (!root.is_object()) {
    r.report("not a JSON object; the default settings are used");
    return d;
  }
  r.field("android_policy_url", "a text", text(d.android_policy_url));
  r.field("ios_policy_url", "a text", text(d.ios_policy_url));
  r.field("android_terms_url", "a text", text(d.android_terms_url));
  r.field("ios_terms_url", "a text", text(d.ios_terms_url));
  r.field("click_btn_sound", "a text", text(d.click_btn_sound));
  r.field("audio_controller_debug", "true or false", flag(d.audio_controller_debug));
  r.field("audio_standard_lang", "a language name or number", enumeration(d.audio_standard_lang));
  r.field("audio_groups", "an array of {isMusicLike, isSoloGroup, volume_multiplier}",
          [&](const json& v) { return readArray(v, d.audio_groups, readGroup); });
  r.field("scene_loader_debug", "true or false", flag(d.scene_loader_debug));
  r.field("transition_duration", "a number of seconds",
          [&](const json& v) { return readFloat(v, d.transition_duration); });
  r.field("first_scene_name", "a text", text(d.first_scene_name));
  r.field("video_player_scene_name", "a text", text(d.video_player_scene_name));
  r.field("splash_video_path", "a text", text(d.splash_video_path));
  r.field("transition_method", "Default, Tween or None", enumeration(d.transition_method));
  auto languages = [](std::vector<Language>& out) {
    return [&out](const json& v) {
      return readArray(v, out, [](const json& e, Language& l) { return readEnum(e, l); });
    };
  };
  r.field("available_languages", "an array of language names", languages(d.available_languages));
  r.field("localized_local_storage", "an array of language names",
          languages(d.localized_local_storage));
  r.field("locale_text_format", "a text format name or number", enumeration(d.locale_text_format));
  r.field("localized_text_path", "an object {prefix, postfix}",
          [&](const json& v) { return readPath(v, d.localized_text_path); });
  r.field("localized_text_timeout", "a number of seconds above 0", [&](const json& v) {
    if (!v.is_number() || !(v.get<double>() > 0) || !std::isfinite(v.get<double>())) return false;
    d.localized_text_timeout = v.get<float>();
    return true;
  });
  r.field("asset_bundle_storage_enabled", "true or false", flag(d.asset_bundle_storage_enabled));
  r.field("global_bundle_storage_path", "a text", text(d.global_bundle_storage_path));
  r.field("custom_global_assets_version", "an unsigned 32-bit number", [&](const json& v) {
    if (!v.is_number_integer()) return false;
    const auto n = v.get<long long>();
    if (n < 0 || n > 4294967295LL) return false;
    d.custom_global_assets_version = static_cast<uint32_t>(n);
    return true;
  });
  r.field("asset_bundle_request_timeout", "a 32-bit number", [&](const json& v) {
    if (!v.is_number_integer()) return false;
    const auto n = v.get<long long>();
    if (n < INT32_MIN || n > INT32_MAX) return false;
    d.asset_bundle_request_timeout = static_cast<int32_t>(n);
    return true;
  });
  r.field("asssetbundle_pathes", "an array of {prefix, postfix}",
          [&](const json& v) { return readArray(v, d.asssetbundle_pathes, readPath); });
  r.field("experimental_logic", "true or false", flag(d.experimental_logic));
  r.field("portrait_orientation_only", "true or false", flag(d.portrait_orientation_only));
  r.field("static_awake_initialization", "true or false", flag(d.static_awake_initialization));
  r.field("resized_capture_hotkey", "a key name such as \"F12\"", [&](const json& v) {
    bool ok = false;
    engine::Key k = parseKey(v, ok);
    if (ok) d.resized_capture_hotkey = k;
    return ok;
  });
  r.field("locking_capture_aspects", "true or false", flag(d.locking_capture_aspects));
  r.field("hidden_menu_access_code", "a text of four digits", text(d.hidden_menu_access_code));
  r.field("hidden_menu_error_log_entries", "a whole number of 1 or more", [&](const json& v) {
    if (!v.is_number_integer()) return false;
    const auto n = v.get<long long>();
    if (n < 1 || n > INT32_MAX) return false;
    d.hidden_menu_error_log_entries = static_cast<int32_t>(n);
    return true;
  });
  return d;
}

std::string QuarnSettingsData::ToJson() const {
  nlohmann::ordered_json j;
  // Floats as the short decimal a person would write (0.8, not 0.800000011920929).
  auto number = [](float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", double(f));
    return std::strtod(text, nullptr);
  };
  auto path = [](const PathInfo& p) {
    return nlohmann::ordered_json{{"prefix", p.prefix}, {"postfix", p.postfix}};
  };
  auto langs = [](const std::vector<Language>& list) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (Language l : list) a.push_back(EnumName(l));
    return a;
  };
  j["android_policy_url"] = android_policy_url;
  j["ios_policy_url"] = ios_policy_url;
  j["android_terms_url"] = android_terms_url;
  j["ios_terms_url"] = ios_terms_url;
  j["click_btn_sound"] = click_btn_sound;
  j["audio_controller_debug"] = audio_controller_debug;
  j["audio_standard_lang"] = EnumName(audio_standard_lang);
  j["audio_groups"] = nlohmann::ordered_json::array();
  for (const auto& g : audio_groups)
    j["audio_groups"].push_back({{"isMusicLike", g.isMusicLike},
                                 {"isSoloGroup", g.isSoloGroup},
                                 {"volume_multiplier", number(g.volume_multiplier)}});
  j["scene_loader_debug"] = scene_loader_debug;
  j["transition_duration"] = number(transition_duration);
  j["first_scene_name"] = first_scene_name;
  j["video_player_scene_name"] = video_player_scene_name;
  j["splash_video_path"] = splash_video_path;
  j["transition_method"] = EnumName(transition_method);
  j["available_languages"] = langs(available_languages);
  j["localized_local_storage"] = langs(localized_local_storage);
  j["locale_text_format"] = EnumName(locale_text_format);
  j["localized_text_path"] = path(localized_text_path);
  j["localized_text_timeout"] = number(localized_text_timeout);
  j["asset_bundle_storage_enabled"] = asset_bundle_storage_enabled;
  j["global_bundle_storage_path"] = global_bundle_storage_path;
  j["custom_global_assets_version"] = custom_global_assets_version;
  j["asset_bundle_request_timeout"] = asset_bundle_request_timeout;
  j["asssetbundle_pathes"] = nlohmann::ordered_json::array();
  for (const auto& p : asssetbundle_pathes) j["asssetbundle_pathes"].push_back(path(p));
  j["experimental_logic"] = experimental_logic;
  j["portrait_orientation_only"] = portrait_orientation_only;
  j["static_awake_initialization"] = static_awake_initialization;
  j["resized_capture_hotkey"] = engine::keyName(resized_capture_hotkey);
  j["locking_capture_aspects"] = locking_capture_aspects;
  j["hidden_menu_access_code"] = hidden_menu_access_code;
  j["hidden_menu_error_log_entries"] = hidden_menu_error_log_entries;
  return j.dump(2) + "\n";
}

// ---- QuarnSettings ------------------------------------------------------------------------

namespace {
// The awake switch is held apart from the loaded settings, so setEnabled can change it without
// altering what settings() returns.
struct SettingsState {
  bool loaded = false;
  ProjectSettingsContainer container;
  bool awakeEnabled = true;
};
// A function-local static is built on the first call, so static initialisers in other source files
// can use it whatever their order.
SettingsState& settingsState() {
  static SettingsState s;
  return s;
}
}  // namespace

bool QuarnSettings::isUnlockedProgress = false;

// Loads the settings on the first call and returns at once on later ones, until Reset. If the
// resource is not found, the defaults stay in force and the settings still count as loaded.
void QuarnSettings::Init() {
  SettingsState& s = settingsState();
  if (s.loaded) return;
  s.loaded = true;  // set first: a failing load must not be retried on every access
  ProjectSettingsContainer data;
  if (auto text = Host::loadResourceText(kResourceName)) {
    const std::string source = std::string("Resources/") + kResourceName + ".json";
    // Replaces just the QuarnSettingsData part; anything else in ProjectSettingsContainer keeps
    // its initial value.
    static_cast<QuarnSettingsData&>(data) = QuarnSettingsData::FromJson(*text, source);
  }
  s.container = std::move(data);
  // The load overwrites a value given to setEnabled earlier, so a caller that wants its own value
  // to last must set it after Init.
  s.awakeEnabled = s.container.static_awake_initialization;
}

// The reference points into the static state. It stays valid across Reset, but shows the defaults
// afterwards until the next Init.
const QuarnSettingsData& QuarnSettings::settings() {
  Init();
  return settingsState().container;
}

// Asks without starting a load, unlike settings().
bool QuarnSettings::loaded() {
  return settingsState().loaded;
}

bool QuarnSettings::AllowedAssetBundles() {
  return settings().asset_bundle_storage_enabled;
}

// Clears the loaded flag too, so the next settings() call reads the resource again.
void QuarnSettings::Reset() {
  settingsState() = SettingsState{};
  isUnlockedProgress = false;
}

// Does not load the settings; before Init it answers true unless setEnabled has changed it.
bool AwakeStatic::enabled() {
  return settingsState().awakeEnabled;
}
void AwakeStatic::setEnabled(bool enabled) {
  settingsState().awakeEnabled = enabled;
}

// Init comes first because enabled() does not load by itself and would otherwise miss the
// configured value. When the switch is off, the exception leaves the caller's initialiser, which
// must expect it.
void AwakeStatic::Done(const char* /*target*/) {
  QuarnSettings::Init();
  if (!enabled()) throw SkipAwakeStatic();
}

}  // namespace Quarn
