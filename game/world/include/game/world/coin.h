#pragma once
// A coin: a value and a short arced flight. Buyers' coins fly onto the desk's pile; the hero's
// show-coins fly into build places.

#include <functional>

#include "engine/core.h"

namespace petshop {

class Coin : public engine::Component {
 public:
  int Value = 0;

  bool InFly() const { return inFly_; }
  // Flies from `from` to `to` in `time` seconds on an arc half a unit high, then calls
  // onComplete (if any) and clears InFly.
  void Fly(engine::Vec3 from, engine::Vec3 to, float time, std::function<void()> onComplete = {});

  const char* typeName() const override { return "Coin"; }

 private:
  engine::Routine FlyCrt(engine::Vec3 from, engine::Vec3 to, float time,
                         std::function<void()> onComplete);
  bool inFly_ = false;
};

}  // namespace petshop
