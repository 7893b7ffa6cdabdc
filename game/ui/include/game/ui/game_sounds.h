#pragma once
// The shop's sounds: the music loop from the start, and a sound for coins collected, a pet
// tamed and a place bought (the register rings, then the jingle). It reads the hero each
// frame (the balance, the followers) and follows his events for a finished aviary or tomato
// bed, so the game code does not have to call it.

#include <cstdint>

#include "engine/core.h"

namespace petshop {

class PlayerController;

class GameSounds : public engine::Component {
 public:
  static constexpr const char* music = "Music";
  static constexpr const char* coin = "Coin";
  static constexpr const char* tame = "Tame";
  static constexpr const char* purchase = "Purchase";
  static constexpr const char* jingle = "Jingle";
  static constexpr float coinGap = 0.08f;      // seconds between two coin sounds, at least
  static constexpr float jingleDelay = 0.35f;  // seconds from the register's ring to the jingle

  // Adds the component on a persistent object of the current engine (once) and starts the
  // music.
  static GameSounds* Install();

  // A place is bought: the register rings and the jingle follows.
  void Celebrate();

  void start() override;
  void lateUpdate() override;
  void onDestroy() override;
  const char* typeName() const override { return "GameSounds"; }

 private:
  void Listen(PlayerController* hero);

  engine::Ref<PlayerController> hero_;  // whose completion events this follows
  int lastBalance_ = INT32_MIN;
  int lastFollowers_ = -1;
  float lastCoinAt_ = -1;
};

}  // namespace petshop
