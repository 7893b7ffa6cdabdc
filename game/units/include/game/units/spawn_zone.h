#pragma once
// A spawn zone keeps a population of wild pets on the points of the AI zone on its object,
// topping it up as pets are tamed away.

#include <memory>
#include <vector>

#include "engine/core.h"
#include "game/units/pet_type.h"

namespace engine {
class Template;
}  // namespace engine

namespace petshop {

class AIZone;
class Pet;

// One row of a spawn table.
struct SpawnData {
  std::shared_ptr<const engine::Template> petTemplate;  // a pet kind's template
  int count = 0;                                        // wild pets of that kind to keep
};

class SpawnZone : public engine::Component {
 public:
  float checkTime = 1;  // seconds between top-ups
  int spawnCount = 1;   // most pets created per top-up
  std::vector<SpawnData> spawnData;
  float checkTimer = 0;  // seconds to the next top-up

  // The zone's wild pets (a pet leaves when it is tamed).
  std::vector<Pet*> Pets() const;
  void RemovePet(const Pet& pet);
  AIZone* GetAIZone() const;

  // The bag a top-up draws from: row r listed (count - pets of its kind) times.
  std::vector<size_t> SpawnBag() const;
  // The kind of pet a template makes (read from its Pet component).
  static PetType TemplateKind(const engine::Template& t);
  // Every zone keeps `scale` times its rows' counts (each rounded to the nearest whole pet):
  // the stress level at another size. 1 by default; for the whole process.
  static void SetPopulationScale(double scale);
  static double PopulationScale();
  // A row's count under the population scale.
  static int ScaledCount(int count);

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;
  const char* typeName() const override { return "SpawnZone"; }

 private:
  engine::Routine StartCrt();
  void Spawn(int count);

  std::vector<engine::Ref<Pet>> pets_;
  engine::Ref<AIZone> aiZone_;
};

}  // namespace petshop
