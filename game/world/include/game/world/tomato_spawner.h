#pragma once
// One spot of a tomato bed where one tomato grows at a time: whenever the spot is empty a new
// tomato appears, waits a moment, grows to its full size and ripens.

#include <memory>

#include "engine/core.h"

namespace engine {
class Template;
}

namespace petshop {

class TomatoSpawner : public engine::Component {
 public:
  float grownDelayMin = 1, grownDelayMax = 2;  // seconds before a new tomato starts to grow
  float grownTimeMin = 3, grownTimeMax = 4;    // seconds of growing
  std::shared_ptr<const engine::Template> tomatoTemplate;  // root carries a Tomato
  engine::RoutineHandle grownCrt;                          // the growing in progress

  void start() override;
  void update() override;
  const char* typeName() const override { return "TomatoSpawner"; }

 private:
  engine::Routine GrownCrt();
  bool warned_ = false;
};

}  // namespace petshop
