#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/platform/preferences.h"
#include "game/save/guid.h"
#include "game/save/isaveable.h"
#include "game/save/player_data.h"
#include "game/save/save_load_agent.h"

namespace petshop {

// ---- VarStorage ---------------------------------------------------------------------------

const std::string& VarStorage::operator[](std::string_view key) const {
  static const std::string empty;
  auto it = data_.find(std::string(key));
  return it == data_.end() ? empty : it->second;
}

void VarStorage::Set(std::string_view key, std::string value) {
  auto [it, inserted] = data_.insert_or_assign(std::string(key), std::move(value));
  if (inserted) keys_.push_back(it->first);
}

bool VarStorage::Contains(std::string_view key) const {
  return data_.count(std::string(key)) != 0;
}

void VarStorage::BeforeSerialize() {
  _keys = keys_;
  _values.clear();
  _values.reserve(keys_.size());
  for (auto& k : keys_) _values.push_back(data_[k]);
}

void VarStorage::AfterDeserialize() {
  keys_.clear();
  data_.clear();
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
  instanceSlot() = std::make_unique<PlayerData>();
}

std::string PlayerData::ToJson() {
  Vars.BeforeSerialize();
  nlohmann::ordered_json vars;
  vars["_keys"] = Vars._keys;
  vars["_values"] = Vars._values;
  nlohmann::ordered_json root;
  root["Vars"] = std::move(vars);
  return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void PlayerData::Save() {
  engine::Preferences::shared().setString(PlayerDataKey, ToJson());
}

bool PlayerData::Load() {
  auto& prefs = engine::Preferences::shared();
  if (!prefs.hasKey(PlayerDataKey)) return false;
  const std::string text = prefs.getString(PlayerDataKey);
  try {
    const auto j = nlohmann::json::parse(text);
    const auto& vars = j.at("Vars");
    VarStorage loaded;
    for (const auto& k : vars.at("_keys")) loaded._keys.push_back(k.get<std::string>());
    for (const auto& v : vars.at("_values")) loaded._values.push_back(v.get<std::string>());
    loaded.AfterDeserialize();
    Vars = std::move(loaded);
    return true;
  } catch (const std::exception& e) {
    // Keep the unreadable text under another key, so the next save cannot destroy it.
    engine::Log::error(std::string("the saved game under \"") + PlayerDataKey +
                       "\" cannot be read (" + e.what() +
                       "); starting fresh, the old text is kept under \"" + UnreadableKey + "\"");
    prefs.setString(UnreadableKey, text);
    return false;
  }
}

// ---- GUID -----------------------------------------------------------------------------------

std::vector<GUID*>& GUID::dic() {
  static std::vector<GUID*> list;
  return list;
}

engine::SceneObject* GUID::Get(std::string_view guid) {
  for (GUID* g : dic())
    if (g->_guid == guid) return &g->object();
  return nullptr;
}

void GUID::onCreate() {
  dic().push_back(this);
}
void GUID::onDestroy() {
  std::erase(dic(), this);
}

// ---- SaveLoadAgent --------------------------------------------------------------------------

void SaveLoadAgent::SaveData() {
  for (ISaveable* s : engine::Engine::get().findAll<ISaveable>(true)) s->StoreData();
  PlayerData::Instance().Save();
  engine::Preferences::shared().save();
}

}  // namespace petshop
