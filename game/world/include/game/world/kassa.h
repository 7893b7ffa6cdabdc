#pragma once
// The cash desk: buyers pay onto its coin pile; the money there belongs to nobody until the
// hero collects it.

#include <cstdint>
#include <memory>

#include "engine/core.h"

namespace engine {
class Template;
}

namespace petshop {

class Coin;
class CoinPile;

class Kassa : public engine::Component {
 public:
  std::shared_ptr<const engine::Template> coinTemplate;  // root carries a Coin
  engine::Ref<engine::SceneObject> coinTarget;           // where buyers' coins fly to
  engine::Ref<CoinPile> pile;

  static Kassa* Instance();

  engine::SceneObject* CoinTarget() const { return coinTarget.get(); }
  CoinPile* GetCoinPile() const;
  // The worth of the coins on the pile (those flying to the hero too, until destroyed).
  int Balance() const;
  // A buyer's coin has landed: stack it on the pile.
  void OnCoinAdd(Coin& coin);
  // The worth of every coin stacked on the pile so far (what the shop has earned).
  int64_t CoinsReceived() const { return received_; }
  // A new coin from the template at `position` (a root object); null without a template.
  Coin* CreateCoin(engine::Vec3 position) const;

  void onCreate() override;
  void onDestroy() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "Kassa"; }

 private:
  int64_t received_ = 0;
};

}  // namespace petshop
