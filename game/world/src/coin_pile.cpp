/*
 * Stacks items on a set of holder nodes and lists what lies there. The holders are the nodes found
 * under the pile when CollectHolders runs, the pile's own object included; nodes found later that
 * are not holders count as items. AddItem spreads new items by choosing the holder with the fewest
 * children.
 */
#include "game/world/coin_pile.h"

#include <algorithm>
#include <functional>

#include "game/units/linq_extension.h"

namespace petshop {

namespace {

// Visits a node before its children, in child order.
void preorder(engine::SceneObject& o, const std::function<void(engine::SceneObject&)>& f) {
  f(o);
  for (size_t i = 0; i < o.childCount(); ++i) preorder(*o.child(i), f);
}

}  // namespace

void CoinPile::start() {
  CollectHolders();
}

void CoinPile::CollectHolders() {
  std::vector<engine::SceneObject*> nodes;
  preorder(object(), [&](engine::SceneObject& o) { nodes.push_back(&o); });
  // Orders holders by local x, then local z. The stable sort leaves nodes with equal coordinates
  // in hierarchy order, so the result is the same each time.
  std::stable_sort(nodes.begin(), nodes.end(), [](engine::SceneObject* a, engine::SceneObject* b) {
    const engine::Vec3 pa = a->transform().localPosition(), pb = b->transform().localPosition();
    if (pa.x != pb.x) return pa.x < pb.x;
    return pa.z < pb.z;
  });
  holders.clear();
  for (auto* n : nodes) holders.push_back(n);
}

std::vector<engine::SceneObject*> CoinPile::AllItems() const {
  std::vector<engine::SceneObject*> out;
  preorder(object(), [&](engine::SceneObject& o) {
    // A holder is left out of the result, but the walk still goes on to its children, where the
    // items hang.
    for (const auto& h : holders)
      if (h.get() == &o) return;
    // Objects already marked for destruction are skipped so that they are not counted again.
    if (!o.destroying()) out.push_back(&o);
  });
  return out;
}

void CoinPile::AddItem(engine::SceneObject& go) {
  // Covers an item that arrives before start has collected the holders.
  if (holders.empty()) CollectHolders();
  std::vector<engine::SceneObject*> live;
  for (const auto& h : holders)
    if (h) live.push_back(h.get());
  engine::SceneObject* holder =
      LinqExtension::MinBy(live, [](engine::SceneObject* h) { return int(h->childCount()); });
  // If every holder has been destroyed, the item goes directly under the pile.
  if (!holder) holder = &object();
  go.setParent(holder, false);
  go.transform().setLocalRotation(engine::Quat(1, 0, 0, 0));
  // The count is read after parenting and so includes the new item: with height 0.1, the third
  // child sits at 0.3.
  go.transform().setLocalPosition(engine::kUp * (height * float(holder->childCount())));
}

}  // namespace petshop
