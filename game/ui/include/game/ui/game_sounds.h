#pragma once
// The shop's sounds: the music loop from the start, and a sound for coins collected, a pet
// tamed and a place bought. It reads the level each frame (the balance, the hero's
// followers, the open places), so the game code does not have to call it.

#include <cstdint>

#include "engine/core.h"

namespace petshop {

class GameSounds : public engine::Component {
 public:
  static constexpr const char* music = "Music";
  static constexpr const char* coin = "Coin";
  static constexpr const char* tame = "Tame";
  static constexpr const char* purchase = "Purchase";
  static constexpr float coinGap = 0.08f;  // seconds between two coin sounds, at least

  // Adds the component on a persistent object of the current engine (once) and starts the
  // music.
  static GameSounds* Install();

  void start() override;
  void lateUpdate() override;
  const char* typeName() const override { return "GameSounds"; }

 private:
  int lastBalance_ = INT32_MIN;
  int lastFollowers_ = -1;
  int lastOpen_ = -1;
  float lastCoinAt_ = -1;
};

}  // namespace petshop
