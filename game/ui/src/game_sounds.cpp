/*
 * Starts the music and plays feedback sounds by watching the hero. Purchases arrive as events and
 * lead to Celebrate, while lateUpdate compares the balance and follower count with the previous
 * frame's and sounds on a rise. The object is persistent, so lateUpdate also moves the
 * subscriptions whenever the current hero changes.
 */
#include "game/ui/game_sounds.h"

#include <string>
#include <vector>

#include "game/ui/audio_controller.h"
#include "game/world/player_controller.h"

namespace petshop {
namespace {

engine::Ref<GameSounds> g_instance;

}  // namespace

GameSounds* GameSounds::Install() {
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

void GameSounds::Celebrate() {
  AudioController::PlaySound(purchase, StreamGroup::FX);
  AudioController::PlaySound(std::vector<std::string>{jingle}, StreamGroup::FX, jingleDelay);
}

void GameSounds::Listen(PlayerController* hero) {
  // One bound action serves both remove and add, so the old hero loses exactly what it was given.
  // A null hero just unsubscribes.
  const auto celebrate = engine::Action<void()>::bind(this, &GameSounds::Celebrate);
  if (PlayerController* old = hero_.get()) {
    old->OnCompleteBuyAviaryItem.remove(celebrate);
    old->OnCompleteBuyGardenItem.remove(celebrate);
  }
  hero_ = hero ? hero->ref<PlayerController>() : engine::Ref<PlayerController>();
  if (hero) {
    hero->OnCompleteBuyAviaryItem.add(celebrate);
    hero->OnCompleteBuyGardenItem.add(celebrate);
  }
}

void GameSounds::onDestroy() {
  Listen(nullptr);
}

void GameSounds::lateUpdate() {
  PlayerController* hero = PlayerController::Instance();
  if (hero != hero_.get()) Listen(hero);
  if (!hero) {
    // INT32_MIN means no figures yet, which keeps the next hero's first frame silent.
    lastBalance_ = INT32_MIN;
    lastFollowers_ = -1;
    return;
  }
  // The first frame with a level only takes its figures: a restored save is not news.
  const int balance = hero->Balance();
  const int followers = int(hero->FollowPets.size());
  const float now = engine::gameTime().unscaledTime;
  if (lastBalance_ != INT32_MIN) {
    // A rise inside coinGap is dropped, not postponed, because lastBalance_ still advances: 10,
    // 12, 15 within one gap gives one sound.
    if (balance > lastBalance_ && now - lastCoinAt_ >= coinGap) {
      AudioController::PlaySound(coin, StreamGroup::FX);
      lastCoinAt_ = now;
    }
    if (followers > lastFollowers_) AudioController::PlaySound(tame, StreamGroup::FX);
  }
  lastBalance_ = balance;
  lastFollowers_ = followers;
}

}  // namespace petshop
