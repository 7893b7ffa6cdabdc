#pragma once
// The cash desk's pile: coins stacked on a grid of holder points.

#include <vector>

#include "engine/core.h"

namespace petshop {

class CoinPile : public engine::Component {
 public:
  float height = 0.1f;                                    // height of one coin in a stack
  std::vector<engine::Ref<engine::SceneObject>> holders;  // built on the first frame

  // Every node of the pile's subtree except the holders: the coins lying on it.
  std::vector<engine::SceneObject*> AllItems() const;
  // Stacks `go` on the holder with the fewest children (the first such in holder order).
  void AddItem(engine::SceneObject& go);
  // Holders: the pile's subtree, the pile itself included, sorted by local x then local z.
  void CollectHolders();

  void start() override;
  const char* typeName() const override { return "CoinPile"; }
};

}  // namespace petshop
