/*
 * Gives a buyer a random look by painting four groups of parts from four colour lists and, for
 * hair, showing one of several styles.
 */
#include "game/units/buyer_look.h"

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace petshop {

namespace {

void paint(const std::vector<engine::Ref<engine::SceneObject>>& parts, engine::Color color) {
  for (const auto& part : parts) {
    if (!part) continue;
    for (engine::MeshRenderer* r : part->getComponents<engine::MeshRenderer>())
      for (auto& m : r->materials)
        if (m) m->color = color;
  }
}

}  // namespace

void BuyerLook::Apply(engine::Random& random) {
  const std::vector<engine::Color>* palettes[4] = {&shirts, &skins, &hairs, &trousers};
  const std::vector<engine::Ref<engine::SceneObject>>* parts[4] = {&shirtParts, &skinParts,
                                                                   &hairParts, &trouserParts};
  for (int i = 0; i < 4; ++i) {
    // Drawn before the empty checks, so a call takes four numbers from the generator however many
    // lists are filled.
    const int draw = random.range(0, 1 << 16);
    if (i == 2 && !hairStyles.empty()) {
      // Dropping the low four bits keeps style from following colour: with three of each, a draw
      // of 100 gives style 6 % 3 = 0 and colour 100 % 3 = 1.
      pickedStyle = (draw >> 4) % int(hairStyles.size());
      for (size_t s = 0; s < hairStyles.size(); ++s)
        if (engine::SceneObject* o = hairStyles[s].get()) o->setActive(int(s) == pickedStyle);
    }
    const auto& palette = *palettes[i];
    if (palette.empty()) continue;
    picked[i] = draw % int(palette.size());
    paint(*parts[i], palette[size_t(picked[i])]);
  }
}

}  // namespace petshop
