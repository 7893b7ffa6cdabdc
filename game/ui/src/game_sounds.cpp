/*
 * Plays sounds by comparing the hero's balance, followers and open aviaries with the figures kept
 * from the previous frame. Without a hero those figures are reset, so the next level starts from a
 * fresh baseline.
 */
#include "game/ui/game_sounds.h"

#include "game/ui/audio_controller.h"
#include "game/world/aviary.h"
#include "game/world/level.h"
#include "game/world/player_controller.h"

namespace petshop {
namespace {

engine::Ref<GameSounds> g_instance;

int openAviaries() {
  Level* level = Level::Instance();
  if (!level) return 0;
  int n = 0;
  for (const auto& a : level->Aviaries())
    if (a && a->IsOpen()) ++n;
  return n;
}

}  // namespace

GameSounds* GameSounds::Install() {
  // A repeated call returns the existing component, so the music is not started twice.
  if (GameSounds* s = g_instance.get()) return s;
  engine::Engine& eng = engine::Engine::get();
  engine::SceneObject* o = eng.createObject("GameSounds");
  eng.markPersistent(*o);
  auto* sounds = o->addComponent<GameSounds>();
  g_instance = sounds;
  return sounds;
}

void GameSounds::start() {
  AudioController::PlayMusic(music, 1, true);
}

void GameSounds::lateUpdate() {
  PlayerController* hero = PlayerController::Instance();
  if (!hero) {
    lastBalance_ = INT32_MIN;
    lastFollowers_ = lastOpen_ = -1;
    return;
  }
  // The first frame with a level only takes its figures: a restored save is not news.
  const int balance = hero->Balance();
  const int followers = int(hero->FollowPets.size());
  const int open = openAviaries();
  const float now = engine::gameTime().unscaledTime;
  if (lastBalance_ != INT32_MIN) {
    // Gains inside the gap are dropped, not queued, because the balance is stored anyway: gains at
    // 1.00 s and 1.05 s give one sound, and another at 1.10 s plays again.
    if (balance > lastBalance_ && now - lastCoinAt_ >= coinGap) {
      AudioController::PlaySound(coin, StreamGroup::FX);
      lastCoinAt_ = now;
    }
    // Only a rise counts, so two pets joining in one frame make one sound and delivering them
    // makes none.
    if (followers > lastFollowers_) AudioController::PlaySound(tame, StreamGroup::FX);
    if (open > lastOpen_) AudioController::PlaySound(purchase, StreamGroup::FX);
  }
  lastBalance_ = balance;
  lastFollowers_ = followers;
  lastOpen_ = open;
}

}  // namespace petshop
