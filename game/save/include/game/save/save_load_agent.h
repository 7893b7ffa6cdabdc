#pragma once
// Saves the game so that a crash or a killed application loses at most half a minute of play:
// whenever the application is paused or resumed, gains or loses focus, or quits (the file is
// on disk before the call returns: a phone may kill a paused application without a quit), and
// during play after every purchase, every payment that reaches the cash desk, every delivery of
// pets into an aviary, and every 30 seconds. A save during play pays only for turning the
// store into text; the disk write runs on the preferences' writer thread.
//
//   SaveLoadAgent::RequestSave();  // something worth keeping changed: saved at this frame's end

#include <cstdint>

#include "engine/core.h"

namespace petshop {

class SaveLoadAgent : public engine::Component {
 public:
  static constexpr float kAutosaveInterval = 30;  // seconds of play (game time)

  // The save step: StoreData on every ISaveable component (inactive ones too), then
  // PlayerData::Save, then the preferences file is written (synchronously).
  static void SaveData();
  // Asks the agent for a save at the end of this frame; several requests in one frame make
  // one save. Does nothing when no agent is alive.
  static void RequestSave();

  // What saves during play have cost the frame (for the run report).
  struct Costs {
    uint64_t saves = 0;
    double totalUs = 0;
    double maxUs = 0;  // microseconds, the dearest one
  };
  static const Costs& PlayCosts();

  void onCreate() override;
  void onDestroy() override;
  void lateUpdate() override;
  void onApplicationPause(bool) override { SaveData(); }
  void onApplicationFocus(bool) override { SaveData(); }
  void onApplicationQuit() override { SaveData(); }
  const char* typeName() const override { return "SaveLoadAgent"; }

 private:
  static void StoreAll();
  void SaveDuringPlay();

  bool requested_ = false;
  float sinceSave_ = 0;  // game seconds since the last save
};

}  // namespace petshop
