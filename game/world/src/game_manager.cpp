/*
 * Publishes the current GameManager through a static reference that is set on creation and cleared
 * on destruction.
 */
#include "game/world/game_manager.h"

namespace petshop {

namespace {
engine::Ref<GameManager> g_instance;
}

GameManager* GameManager::Instance() {
  return g_instance.get();
}

void GameManager::onCreate() {
  g_instance = this;
}

void GameManager::onDestroy() {
  if (g_instance.get() == this) g_instance = nullptr;
}

}  // namespace petshop
