// The save store: any text under "PlayerData" loads or is kept aside, and what loads survives
// a save, the preferences file and a restart unchanged.

#include "engine/platform/folders.h"
#include "engine/platform/preferences.h"
#include "fuzz_target.h"
#include "game/save/player_data.h"

PETSHOP_FUZZ_TARGET(save_store) {
  fuzz::registerGameTypes();  // quiet logs
  const auto dir = fuzz::scratch("save_store");
  engine::Folders::setDataDir(dir.string());
  engine::Preferences::closeShared();
  const std::string text = fuzz::text(data, size);
  engine::Preferences::shared().setString(petshop::PlayerData::PlayerDataKey, text);
  petshop::PlayerData::Reset();
  if (!petshop::PlayerData::Instance().Load()) {
    if (engine::Preferences::shared().getString(petshop::PlayerData::UnreadableKey) != text)
      fuzz::fail("an unreadable save was not kept aside");
  }
  const std::string saved = petshop::PlayerData::Instance().ToJson();
  petshop::PlayerData::Instance().Save();
  if (!engine::Preferences::shared().save()) fuzz::fail("the store could not be saved");
  engine::Preferences::closeShared();
  petshop::PlayerData::Reset();
  if (!petshop::PlayerData::Instance().Load()) fuzz::fail("a saved store does not load");
  if (petshop::PlayerData::Instance().ToJson() != saved)
    fuzz::fail("a saved store reads back different");
  engine::Preferences::closeShared();
  petshop::PlayerData::Reset();
  return 0;
}
