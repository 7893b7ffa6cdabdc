#pragma once
// A buyer's colours: shirt, skin, hair and trousers, each taken from its own palette, so the
// people at the pens and the desk are not one model repeated. The level picks the look with
// its own generator (seeded from the game's seed, never drawing from it), so a look cannot
// change how a run plays and a seed always dresses its buyers the same way.
//
//   {"type": "BuyerLook", "fields": {"shirts": ["#FF8FA3", "#4CC9F0"], "shirtParts": ["#body"]}}

#include <vector>

#include "engine/core.h"

namespace petshop {

class BuyerLook : public engine::Component {
 public:
  // ---- authored ----
  std::vector<engine::Color> shirts, skins, hairs, trousers;
  // The parts each palette colours: every renderer on them takes the picked colour.
  std::vector<engine::Ref<engine::SceneObject>> shirtParts, skinParts, hairParts, trouserParts;
  // Hair cuts: one of them is shown, chosen with the hair colour's number.
  std::vector<engine::Ref<engine::SceneObject>> hairStyles;

  // ---- run time ----
  // The colour index picked from each palette (shirt, skin, hair, trousers); -1 before.
  int picked[4] = {-1, -1, -1, -1};
  int pickedStyle = -1;  // index in hairStyles; -1 before or without any

  // Picks one colour from each non-empty palette and paints its parts. Draws exactly four
  // numbers from `random` whatever the palettes hold, so later looks do not shift with them.
  void Apply(engine::Random& random);

  const char* typeName() const override { return "BuyerLook"; }
};

}  // namespace petshop
