// The save store: its exact stored form, its reading rules and the save step.

#include <filesystem>

#include "engine/platform/folders.h"
#include "engine/platform/preferences.h"
#include "engine_fixture.h"
#include "game/save/guid.h"
#include "game/save/isaveable.h"
#include "game/save/player_data.h"
#include "game/save/save_load_agent.h"

namespace petshop {
namespace {

namespace fs = std::filesystem;

// Drives a save through its layers: named values in PlayerData::Vars, their JSON text in the
// shared preferences, and the preferences file. Balance is a minimal saveable that writes its
// value into Vars when asked and counts the calls, which shows how many save steps ran. SaveTest
// gives its cases an empty data folder and drops both process-wide stores before and after. A
// restart is imitated by resetting PlayerData, and also closing the preferences where the file
// itself matters, before loading again.
class Balance : public engine::Component, public ISaveable {
 public:
  int value = 150;
  int stores = 0;
  void StoreData() override {
    ++stores;
    PlayerData::Instance().Vars.Set("PlayerController.Balance", std::to_string(value));
  }
  void RestoreData() override {}
};

class SaveTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The process id keeps test processes running side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("petshop_save_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::Folders::setDataDir(dir_.string());
    // Closed after the folder is set, so that the next shared() opens its file there.
    engine::Preferences::closeShared();
    PlayerData::Reset();
  }
  void TearDown() override {
    // Both stores go before the folder is removed, so none stays open on a deleted path.
    PlayerData::Reset();
    engine::Preferences::closeShared();
    engine::Folders::reset();
    EngineTest::TearDown();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// Works in memory only, so it needs no data folder, but it resets the shared instance at both ends
// to keep its values out of other tests.
TEST(VarStorageTest, StoredFormIsCompactAndOrdered) {
  PlayerData::Reset();
  auto& vars = PlayerData::Instance().Vars;
  // Reading a missing key must not create it: the exact text compared below has no such entry.
  EXPECT_EQ(vars["missing"], "");
  vars.Set("PlayerController.Balance", "150");
  vars.Set("Tutor.isDone", "1");
  vars.Set("PlayerController.Balance", "150");  // replacing keeps the position
  EXPECT_EQ(
      PlayerData::Instance().ToJson(),
      R"({"Vars":{"_keys":["PlayerController.Balance","Tutor.isDone"],"_values":["150","1"]}})");
  vars.Set("quote\"key", "line\nbreak");
  EXPECT_NE(PlayerData::Instance().ToJson().find(R"("quote\"key")"), std::string::npos);
  PlayerData::Reset();
}

TEST_F(SaveTest, LoadingReadsThePairsBothListsHave) {
  auto& prefs = engine::Preferences::shared();
  EXPECT_FALSE(PlayerData::Instance().Load()) << "first start: nothing stored";
  // Pairs are matched by index up to the shorter list: a takes 1, b takes 2, and c at index 2
  // finds nothing.
  prefs.setString("PlayerData", R"({"Vars":{"_keys":["a","b","c"],"_values":["1","2"]}})");
  ASSERT_TRUE(PlayerData::Instance().Load());
  auto& vars = PlayerData::Instance().Vars;
  EXPECT_EQ(vars["a"], "1");
  EXPECT_EQ(vars["b"], "2");
  EXPECT_FALSE(vars.Contains("c")) << "the key without a value is dropped";
  vars.Set("d", "4");
  EXPECT_EQ(PlayerData::Instance().ToJson(),
            R"({"Vars":{"_keys":["a","b","d"],"_values":["1","2","4"]}})")
      << "stored keys first, in their order, then new ones";
}

TEST_F(SaveTest, UnreadableSaveIsKeptAsideAndTheGameStartsFresh) {
  engine::LogCapture log;
  auto& prefs = engine::Preferences::shared();
  prefs.setString("PlayerData", "{\"Vars\":{\"_keys\":[1");
  EXPECT_FALSE(PlayerData::Instance().Load());
  EXPECT_EQ(PlayerData::Instance().Vars.size(), 0u);
  EXPECT_EQ(prefs.getString("PlayerData.unreadable"), "{\"Vars\":{\"_keys\":[1");
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "cannot be read"));
}

// Every unreadable save is kept under the first free name: a copy an earlier run kept stays,
// and the error quotes no more than a short excerpt of what it could not read.
TEST_F(SaveTest, UnreadableSavesNeverReplaceAnEarlierCopy) {
  auto& prefs = engine::Preferences::shared();
  // With the plain name taken, the three copies below must land under the suffixes 1, 2 and 3.
  prefs.setString("PlayerData.unreadable", "kept by an earlier run");
  // Three kinds of failure: nesting 100,000 deep, well-formed JSON with a number where a text
  // belongs, and a 1 MiB key without its closing quote.
  const std::string texts[] = {
      std::string(100'000, '[') + std::string(100'000, ']'),  // deeper than any stack
      R"({"Vars":{"_keys":["a"],"_values":[7]}})",
      R"({"Vars":{"_keys":[")" + std::string(1 << 20, 'k') + R"(],"_values":[]}})",
  };
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(i);
    engine::LogCapture log;
    prefs.setString("PlayerData", texts[i]);
    PlayerData::Reset();
    EXPECT_FALSE(PlayerData::Instance().Load());
    const std::string aside = "PlayerData.unreadable." + std::to_string(i + 1);
    EXPECT_EQ(prefs.getString(aside), texts[i]);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "\"" + aside + "\""));
    // The first text is 200,000 bytes and the third over 1 MiB, so a message quoting either whole
    // would break this bound.
    for (const auto& e : log.entries()) EXPECT_LT(e.message.size(), 600u);
  }
  EXPECT_EQ(prefs.getString("PlayerData.unreadable"), "kept by an earlier run");
  // The same text read again is not copied a second time.
  PlayerData::Reset();
  EXPECT_FALSE(PlayerData::Instance().Load());
  // The third text is already kept under suffix 3; another copy would have taken 4.
  EXPECT_FALSE(prefs.hasKey("PlayerData.unreadable.4"));
}

TEST_F(SaveTest, SaveStepAsksEverySaveableAndWritesTheFile) {
  auto* active = create("hero")->addComponent<Balance>();
  auto* off = create("off");
  auto* inactive = off->addComponent<Balance>();
  off->setActive(false);
  create("agent")->addComponent<SaveLoadAgent>();
  step(1);
  // Both components write the same key, so they get the same value: otherwise the stored text
  // would depend on which one is asked last.
  active->value = 420;
  inactive->value = 420;
  engine().broadcastPause(true);
  EXPECT_EQ(active->stores, 1);
  EXPECT_EQ(inactive->stores, 1) << "inactive saveables are asked too";
  const std::string first = engine::Preferences::shared().getString("PlayerData");
  engine().broadcastFocus(false);
  EXPECT_EQ(engine::Preferences::shared().getString("PlayerData"), first)
      << "saving twice without play writes the same text";
  EXPECT_EQ(first, R"({"Vars":{"_keys":["PlayerController.Balance"],"_values":["420"]}})");

  // On disk after the save: a fresh store reading the same file sees it.
  engine::Preferences reread(engine::Preferences::shared().path());
  EXPECT_EQ(reread.getString("PlayerData"), first);
}

TEST_F(SaveTest, UnreadableStoredNumberIsKeptAsideAndSurvivesTheNextSave) {
  auto& data = PlayerData::Instance();
  data.Vars.Set("PlayerController.Balance", "12.7");
  engine::LogCapture log;
  // 12.7 is no whole number, so the given default 150 comes back and the raw text moves to a side
  // key in Vars, where it is saved along with everything else.
  EXPECT_EQ(data.RestoreInt("PlayerController.Balance", 150, 0, 1000), 150);
  // This overwrites the bad text under its own key, leaving the side key as its only copy.
  data.Vars.Set("PlayerController.Balance", "150");  // what the hero stores next
  data.Save();
  ASSERT_TRUE(engine::Preferences::shared().save());

  PlayerData::Reset();
  // With both stores dropped, the load below can only get its values from the file.
  engine::Preferences::closeShared();
  ASSERT_TRUE(PlayerData::Instance().Load());
  EXPECT_EQ(PlayerData::Instance().Vars["PlayerController.Balance.unreadable"], "12.7");
  // A second, different unreadable text does not replace the first one kept.
  PlayerData::Instance().Vars.Set("PlayerController.Balance", "0x10");
  // The plain side name already holds 12.7, so 0x10 goes under the next free one, with suffix 1.
  EXPECT_EQ(PlayerData::Instance().RestoreInt("PlayerController.Balance", 150, 0, 1000), 150);
  EXPECT_EQ(PlayerData::Instance().Vars["PlayerController.Balance.unreadable"], "12.7");
  EXPECT_EQ(PlayerData::Instance().Vars["PlayerController.Balance.unreadable.1"], "0x10");
  EXPECT_EQ(log.count(engine::LogLevel::Warning), 2u);
}

// During play the store reaches the disk when asked (a purchase, a payment at the desk, a
// delivery) and every 30 seconds of play, without waiting for a pause or a quit.
TEST_F(SaveTest, AutosaveOnRequestAndEveryHalfMinuteOfPlay) {
  auto* hero = create("hero")->addComponent<Balance>();
  create("agent")->addComponent<SaveLoadAgent>();
  auto& prefs = engine::Preferences::shared();
  // Flushes pending writes, then reads through a separate store, so the answer comes from the file
  // and not from the shared store's memory.
  auto onDisk = [&] {
    prefs.flush();
    engine::Preferences reread(prefs.path());
    return reread.getString("PlayerData");
  };
  step(1);
  EXPECT_EQ(hero->stores, 0) << "nothing to save before anything happened";

  hero->value = 200;
  // A request only marks the save as due; the agent carries it out in the next step.
  SaveLoadAgent::RequestSave();
  SaveLoadAgent::RequestSave();  // two requests in one frame: one save
  step(1);
  EXPECT_EQ(hero->stores, 1);
  EXPECT_NE(onDisk().find("\"200\""), std::string::npos);

  hero->value = 300;
  // One second short of the interval nothing is stored yet; the further 1.1 s passes it, with a
  // little to spare for frame rounding.
  stepSeconds(SaveLoadAgent::kAutosaveInterval - 1);
  EXPECT_EQ(hero->stores, 1);
  stepSeconds(1.1);
  EXPECT_EQ(hero->stores, 2);
  EXPECT_NE(onDisk().find("\"300\""), std::string::npos);
  EXPECT_GE(SaveLoadAgent::PlayCosts().saves, 2u);
}

TEST_F(SaveTest, GuidRegistryFollowsComponentLife) {
  auto* o = create("aviary");
  auto* g = o->addComponent<GUID>();
  // The id is set after the component was added, so the lookup has to find ids assigned late.
  g->_guid = "aviary-1";
  EXPECT_EQ(GUID::Get("aviary-1"), o);
  EXPECT_EQ(GUID::Get("other"), nullptr);
  // No frame runs between the destruction and the lookup: the entry must go at once, or Get would
  // hand out a pointer to a destroyed object.
  engine().destroyImmediate(o);
  EXPECT_EQ(GUID::Get("aviary-1"), nullptr);
}

}  // namespace
}  // namespace petshop
