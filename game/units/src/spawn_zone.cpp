/*
 * Fills a zone with pets up to the count set for each template and tops it up on a timer. Spawn
 * asks SpawnBag which rows are short, draws from them at random and places each new pet at a point
 * of the AIZone. The pets_ list is what the next shortage is worked out from, so a pet that is
 * removed or destroyed makes room for another.
 */
#include "game/units/spawn_zone.h"

#include <algorithm>
#include <cmath>

#include "engine/data/template.h"
#include "game/units/ai_zone.h"
#include "game/units/helper.h"
#include "game/units/pet.h"
#include "game/world/level_objects.h"

namespace petshop {

std::vector<Pet*> SpawnZone::Pets() const {
  std::vector<Pet*> out;
  out.reserve(pets_.size());
  for (const auto& p : pets_)
    if (Pet* pet = p.get()) out.push_back(pet);
  return out;
}

void SpawnZone::onEnable() {
  LevelObjects::get().zones.join(this);
}

void SpawnZone::onDisable() {
  if (LevelObjects* o = LevelObjects::find()) o->zones.leave(this);
}

AIZone* SpawnZone::GetAIZone() const {
  return aiZone_.get();
}

void SpawnZone::RemovePet(const Pet& pet) {
  // Entries of pets that no longer exist are swept out along the way.
  std::erase_if(pets_, [&](const engine::Ref<Pet>& p) { return !p || p.get() == &pet; });
}

PetType SpawnZone::TemplateKind(const engine::Template& t) {
  // The Pet component's "type" field in the template's file (a short walk over its root).
  PetType kind = PetType::Hamster;  // a fresh Pet's kind
  const engine::DataJson& root = t.root();
  if (auto comps = root.find("components"); comps != root.end() && comps->is_array())
    for (const auto& c : *comps) {
      // The first Pet component decides; a type that is absent, not a string or unknown leaves the
      // default kind.
      if (!c.is_object() || c.value("type", "") != "Pet") continue;
      if (auto f = c.find("fields"); f != c.end() && f->is_object())
        if (auto ty = f->find("type"); ty != f->end() && ty->is_string())
          kind = PetTypeFromName(ty->get<std::string>()).value_or(kind);
      break;
    }
  return kind;
}

namespace {
double g_populationScale = 1;
}  // namespace

void SpawnZone::SetPopulationScale(double scale) {
  // Negative, infinite and NaN scales fall back to 1, while 0 is kept and brings the counts down
  // to 0.
  g_populationScale = scale >= 0 && std::isfinite(scale) ? scale : 1;
}
double SpawnZone::PopulationScale() {
  return g_populationScale;
}
int SpawnZone::ScaledCount(int count) {
  if (g_populationScale == 1 || count <= 0) return count;
  // Halves round away from zero: 5 at a scale of 0.5 gives 3, and 1 at 0.4 gives 0.
  return int(std::lround(double(count) * g_populationScale));
}

std::vector<size_t> SpawnZone::SpawnBag() const {
  int have[kPetTypeCount] = {};
  for (const Pet* p : Pets()) ++have[int(p->Type())];
  // Holds a row's index once per missing pet, so a row's chance grows with its shortage. Rows of
  // two kinds wanting 3 and 2, with one of the first kind alive, give 0, 0, 1, 1.
  std::vector<size_t> bag;
  for (size_t r = 0; r < spawnData.size(); ++r) {
    const SpawnData& row = spawnData[r];
    if (!row.petTemplate) continue;
    const int missing = ScaledCount(row.count) - have[int(TemplateKind(*row.petTemplate))];
    for (int k = 0; k < missing; ++k) bag.push_back(r);
  }
  return bag;
}

void SpawnZone::Spawn(int count) {
  AIZone* zone = GetAIZone();
  if (!zone || zone->Points().empty()) return;
  std::vector<size_t> bag = SpawnBag();
  for (int k = 0; k < count && !bag.empty(); ++k) {
    const int pick = engine::gameRandom().range(0, int(bag.size()));
    const SpawnData& row = spawnData[bag[size_t(pick)]];
    // Taking the entry out keeps a row from going past its shortage. A template without a Pet uses
    // up its entry too, so it cannot hold the loop.
    bag.erase(bag.begin() + pick);
    const engine::Vec3 at = *Helper::Random(zone->Points());
    engine::SceneObject* o = row.petTemplate->instantiate(at, engine::Quat(1, 0, 0, 0), &object());
    Pet* pet = o ? o->getComponent<Pet>() : nullptr;
    if (!pet) {
      engine::Log::error("SpawnZone '" + object().name() + "': template " +
                         row.petTemplate->path() + " has no Pet component");
      if (o) engine::Engine::get().destroy(o);
      continue;
    }
    pet->SetSpawnZone(this);
    pets_.push_back(pet);
  }
}

void SpawnZone::start() {
  startRoutine(StartCrt(), "SpawnZoneStartCrt");
}

engine::Routine SpawnZone::StartCrt() {
  aiZone_ = object().getComponent<AIZone>();
  if (!aiZone_)
    engine::Log::error("SpawnZone '" + object().name() + "': no AIZone on the same object");
  checkTimer = checkTime;
  co_await engine::nextFrame();  // the zone builds its points on its own first frame
  int total = 0;
  // The total covers the whole bag, so the first fill is not held to spawnCount.
  for (const SpawnData& row : spawnData) total += std::max(0, ScaledCount(row.count));
  Spawn(total);
}

void SpawnZone::update() {
  checkTimer -= engine::Engine::get().time().deltaTime;
  if (checkTimer > 0) return;
  Spawn(spawnCount);
  // Restarts from the full time, so one long frame leads to a single check and not to several in a
  // row.
  checkTimer = checkTime;
}

}  // namespace petshop
