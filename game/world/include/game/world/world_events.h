#pragma once
// What the world tells whoever shows or counts it: texts to float up from a place, finished
// purchases and first deliveries. The world raises these and never asks who listens, so the
// screens and the analytics hang on them from above.
//
//   WorldEvents::get().OnFlyText.add(engine::Action<void(...)>::bind(this, &Me::AddText));
//
// One set per engine, made on first use and gone with it.

#include <string>

#include "engine/core.h"

namespace engine::ui {
class Joystick;
}

namespace petshop {

class WorldEvents {
 public:
  explicit WorldEvents(engine::Engine&) {}

  // A short text (rich text allowed) that rises from a world position: the coins collected.
  engine::Event<const engine::Vec3&, const std::string&, const engine::Color&> OnFlyText;
  // The hero took the coins lying on the desk: where they lay and what they were worth.
  engine::Event<const engine::Vec3&, int> OnCoinsCollected;
  // An aviary opened by payment, by its pet kind's name.
  engine::Event<const std::string&> OnCompleteBuyAviaryItem;
  // A tomato bed opened by payment, by its object's name.
  engine::Event<const std::string&> OnCompleteBuyGardenItem;
  // A collection display got its first pet, by the pet kind's name.
  engine::Event<const std::string&> OnCompleteCollectionZone;

  // The play screen's joystick, published by the screen that holds it.
  engine::Ref<engine::ui::Joystick> joystick;

  static WorldEvents& get() { return engine::Engine::get().service<WorldEvents>(); }
  // The same, or null when there is no engine (or it is being torn down): for leaving.
  static WorldEvents* find() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->findService<WorldEvents>() : nullptr;
  }
};

}  // namespace petshop
