#pragma once
// Holds the game's settings asset for the level.

#include <memory>

#include "engine/core.h"
#include "game/world/settings.h"

namespace petshop {

class GameManager : public engine::Component {
 public:
  std::shared_ptr<const DATA::Settings> settings;

  static GameManager* Instance();
  const DATA::Settings* Settings() const { return settings.get(); }

  void onCreate() override;
  void onDestroy() override;
  const char* typeName() const override { return "GameManager"; }
};

}  // namespace petshop
