/*
 * Keeps the game's values as text in one map and moves them between live objects, JSON and the
 * preferences. On the way out, objects write into the map, the map becomes two parallel lists, and
 * their JSON is set under one preference key before the preferences are written. On the way in,
 * the text is parsed into a separate map that replaces the current one only when everything was
 * readable. Text that fails to parse, as a whole store or as a single number, is copied under a
 * free name before the default takes over. An agent component decides when a save during play
 * happens and measures its cost.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/data/json_excerpt.h"
#include "engine/data/json_text.h"
#include "engine/platform/preferences.h"
#include "game/save/guid.h"
#include "game/save/isaveable.h"
#include "game/save/player_data.h"
#include "game/save/save_load_agent.h"
#include "game/units/helper.h"

namespace petshop {

// ---- VarStorage ---------------------------------------------------------------------------

const std::string& VarStorage::operator[](std::string_view key) const {
  // A lookup must not add a key, so an absent one yields this shared string, which outlives the
  // call because a reference is returned.
  static const std::string empty;
  auto it = data_.find(std::string(key));
  return it == data_.end() ? empty : it->second;
}

void VarStorage::Set(std::string_view key, std::string value) {
  auto [it, inserted] = data_.insert_or_assign(std::string(key), std::move(value));
  // Only a new key is appended, so replacing a value keeps the key's position and keys_ lists each
  // key of data_ exactly once.
  if (inserted) keys_.push_back(it->first);
}

bool VarStorage::Contains(std::string_view key) const {
  return data_.count(std::string(key)) != 0;
}

void VarStorage::BeforeSerialize() {
  _keys = keys_;
  _values.clear();
  _values.reserve(keys_.size());
  // Values follow the order of _keys, since index i is all that ties a value to its key in the
  // stored text.
  for (auto& k : keys_) _values.push_back(data_[k]);
}

void VarStorage::AfterDeserialize() {
  keys_.clear();
  data_.clear();
  // Unpaired entries at the end are dropped: three keys with two values load as two pairs. Going
  // through Set also settles repeats: keys a, b, a with values 1, 2, 3 become a=3, b=2.
  const size_t n = std::min(_keys.size(), _values.size());
  for (size_t i = 0; i < n; ++i) Set(_keys[i], _values[i]);
}

// ---- PlayerData ---------------------------------------------------------------------------

namespace {
std::unique_ptr<PlayerData>& instanceSlot() {
  static std::unique_ptr<PlayerData> p;
  return p;
}
}  // namespace

PlayerData& PlayerData::Instance() {
  auto& p = instanceSlot();
  if (!p) p = std::make_unique<PlayerData>();
  return *p;
}

void PlayerData::Init() {
  Instance().Load();
}
void PlayerData::Reset() {
  // The previous instance is destroyed here, so a reference obtained earlier from Instance() must
  // not be used afterwards.
  instanceSlot() = std::make_unique<PlayerData>();
}

std::string PlayerData::ToJson() {
  Vars.BeforeSerialize();
  nlohmann::ordered_json vars;
  vars["_keys"] = Vars._keys;
  vars["_values"] = Vars._values;
  nlohmann::ordered_json root;
  root["Vars"] = std::move(vars);
  // Indent -1 gives the compact form. The replace handler substitutes invalid UTF-8 bytes, where
  // the default handler would throw and abort the save.
  return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void PlayerData::Save() {
  engine::Preferences::shared().setString(PlayerDataKey, ToJson());
}

namespace {

// The store is {"Vars":{"_keys":[...],"_values":[...]}}: three levels. Deeper text is refused
// before it is built.
constexpr size_t kMaxSaveDepth = 8;

// The strings of member `name` of `vars`, or false with `why` set.
bool readStrings(const nlohmann::json& vars, const char* name, std::vector<std::string>& out,
                 std::string& why) {
  // On failure `out` may already hold some strings, so callers must discard it.
  auto it = vars.find(name);
  if (it == vars.end() || !it->is_array()) {
    why = std::string("\"Vars\" has no \"") + name + "\" array";
    return false;
  }
  for (const auto& v : *it) {
    if (!v.is_string()) {
      why = std::string("\"") + name + "\" holds " + engine::jsonExcerpt(v) + ", not a string";
      return false;
    }
    out.push_back(v.get<std::string>());
  }
  return true;
}

bool parseStore(const std::string& text, VarStorage& loaded, std::string& why) {
  nlohmann::json doc;
  if (!engine::parseJsonText(text, doc, why, kMaxSaveDepth)) {
    why = "not valid JSON: " + engine::textExcerpt(why, 160);
    return false;
  }
  if (!doc.is_object() || !doc.contains("Vars") || !doc["Vars"].is_object()) {
    why = "no \"Vars\" object";
    return false;
  }
  const auto& vars = doc["Vars"];
  // Fills only the serialised lists; their lengths are not compared here, and lookups work only
  // after AfterDeserialize.
  return readStrings(vars, "_keys", loaded._keys, why) &&
         readStrings(vars, "_values", loaded._values, why);
}

}  // namespace

// With "K" and "K.1" taken by other texts the result is "K.2". Asking again with a text already
// kept returns its existing name, so repeated failures on the same text do not pile up copies.
std::string FirstFreeAsideName(
    std::string_view base, const std::string& text,
    const std::function<std::optional<std::string>(const std::string&)>& storedUnder) {
  std::string aside(base);
  for (uint64_t i = 1;; ++i) {
    const std::optional<std::string> held = storedUnder(aside);
    if (!held || *held == text) return aside;  // free, or the same text kept already
    aside = std::string(base) + "." + std::to_string(i);
  }
}

bool PlayerData::Load() {
  auto& prefs = engine::Preferences::shared();
  if (!prefs.hasKey(PlayerDataKey)) return false;
  const std::string text = prefs.getString(PlayerDataKey);
  // Parsing goes into a local map, so a failure halfway leaves Vars as it was.
  VarStorage loaded;
  std::string why;
  if (!parseStore(text, loaded, why)) {
    // Kept under another key, so the next save cannot destroy it; an earlier run's copy stays.
    const std::string aside = FirstFreeAsideName(UnreadableKey, text, [&](const std::string& k) {
      return prefs.hasKey(k) ? std::optional(prefs.getString(k, "\x01")) : std::nullopt;
    });
    engine::Log::error(std::string("the saved game under \"") + PlayerDataKey +
                       "\" cannot be read (" + why +
                       "); starting fresh, the old text is kept under \"" + aside + "\"");
    prefs.setString(aside, text);
    return false;
  }
  loaded.AfterDeserialize();
  Vars = std::move(loaded);
  return true;
}

int PlayerData::RestoreInt(std::string_view key, int fallback, int min, int max) {
  max = std::max(min, max);  // a cost authored below zero leaves one valid value
  const std::string text = Vars[key];
  if (text.empty()) return fallback;
  // Two different defaults tell "not a number" apart from a stored number equal to one of them.
  const int value = Helper::ToInt(text, 0);
  // "12.7" yields 0 and then 1, both defaults, so it is unreadable; a stored "0" yields 0 both
  // times and passes as a real value.
  if (value == 0 && Helper::ToInt(text, 1) == 1) {
    const std::string aside =
        FirstFreeAsideName(std::string(key) + ".unreadable", text, [&](const std::string& k) {
          return Vars.Contains(k) ? std::optional(Vars[k]) : std::nullopt;
        });
    // The copy goes into the map itself, so the next PlayerData::Save writes it along with
    // everything else.
    Vars.Set(aside, text);
    engine::Log::warning("saved game: \"" + std::string(key) + "\" holds \"" + text +
                         "\", not a whole number the game can hold; using " +
                         std::to_string(fallback) + ", the text is kept under \"" + aside + "\"");
    return fallback;
  }
  if (value < min || value > max) {
    // With a range of 0 to 100, "-5" gives 0 and "250" gives 100. Only the returned number
    // changes; the stored text stays until something sets the key again.
    const int clamped = std::clamp(value, min, max);
    engine::Log::warning("saved game: \"" + std::string(key) + "\" holds " + text + ", outside " +
                         std::to_string(min) + ".." + std::to_string(max) + "; using " +
                         std::to_string(clamped));
    return clamped;
  }
  return value;
}

// ---- GUID -----------------------------------------------------------------------------------

std::vector<GUID*>& GUID::dic() {
  static std::vector<GUID*> list;
  return list;
}

engine::SceneObject* GUID::Get(std::string_view guid) {
  // A linear search in creation order, so of two components with the same key the earlier one is
  // found.
  for (GUID* g : dic())
    if (g->_guid == guid) return &g->object();
  return nullptr;
}

void GUID::onCreate() {
  dic().push_back(this);
}
void GUID::onDestroy() {
  // The list holds raw pointers, so each component must leave it before its memory goes.
  std::erase(dic(), this);
}

// ---- SaveLoadAgent --------------------------------------------------------------------------

namespace {
engine::Ref<SaveLoadAgent> g_agent;
SaveLoadAgent::Costs g_costs;
}  // namespace

void SaveLoadAgent::StoreAll() {
  // Every object must write its values first, because PlayerData::Save turns the map into text as
  // it stands at that moment.
  for (ISaveable* s : engine::Engine::get().findAll<ISaveable>(true)) s->StoreData();
  PlayerData::Instance().Save();
}

void SaveLoadAgent::SaveData() {
  StoreAll();
  engine::Preferences::shared().save();
  // Restarts the autosave countdown; the save itself works without an agent too.
  if (SaveLoadAgent* agent = g_agent.get()) agent->sinceSave_ = 0;
}

void SaveLoadAgent::RequestSave() {
  if (SaveLoadAgent* agent = g_agent.get()) agent->requested_ = true;
}

const SaveLoadAgent::Costs& SaveLoadAgent::PlayCosts() {
  return g_costs;
}

void SaveLoadAgent::onCreate() {
  g_agent = this;
}

void SaveLoadAgent::onDestroy() {
  // Clears the handle only if it still points here, so an agent created later stays registered
  // when an older one goes.
  if (g_agent.get() == this) g_agent = nullptr;
}

void SaveLoadAgent::lateUpdate() {
  sinceSave_ += engine::gameTime().deltaTime;
  if (requested_ || sinceSave_ >= kAutosaveInterval) SaveDuringPlay();
}

void SaveLoadAgent::SaveDuringPlay() {
  const auto t0 = std::chrono::steady_clock::now();
  // The measured time covers collecting values, building the text and handing it over, not the
  // background disk write.
  StoreAll();
  engine::Preferences::shared().saveInBackground();
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  ++g_costs.saves;
  g_costs.totalUs += us;
  g_costs.maxUs = std::max(g_costs.maxUs, us);
  requested_ = false;
  sinceSave_ = 0;
}

}  // namespace petshop
