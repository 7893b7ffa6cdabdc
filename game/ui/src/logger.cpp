/*
 * Keeps a global pointer to the latest Logger created and appends text to its label while that
 * label exists.
 */
#include "game/ui/logger.h"

#include "engine/ui/text.h"

namespace petshop {

namespace {
Logger* g_instance = nullptr;
}

Logger* Logger::Instance() {
  return g_instance;
}

void Logger::onCreate() {
  g_instance = this;
}

void Logger::onDestroy() {
  // A newer Logger may hold the slot, so only its holder clears it.
  if (g_instance == this) g_instance = nullptr;
}

void Logger::AddText(std::string_view s) {
  if (engine::ui::Text* t = text.get()) t->text.append(s);
}

}  // namespace petshop
