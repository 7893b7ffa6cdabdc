/*
 * Runs the shop level: it spawns buyers on a timer, keeps their queue at the desk, sets the
 * aviaries' stages and builds the navigation mesh. Aviaries call CheckAviaryStages as they load,
 * and the stages and mesh follow once the last one is in. Buyers and the queue are held as
 * references that can go dead, so the code here skips or erases dead entries before it counts.
 */
#include "game/world/level.h"

#include <algorithm>
#include <chrono>

#include "engine/data/template.h"
#include "engine/nav/nav_mesh.h"
#include "game/units/buyer.h"
#include "game/units/buyer_look.h"
#include "game/world/aviary.h"

namespace petshop {

namespace {
engine::Ref<Level> g_instance;
int g_crowdCapacityFloor = 0;
}  // namespace

void Level::SetCrowdCapacityFloor(int agents) {
  // Read only in a level's onCreate, so it has to be set before the level is made. It matters only
  // where crowdCapacity is above 0: a capacity of 40 with a floor of 100 gives 100.
  g_crowdCapacityFloor = std::max(0, agents);
}

Level* Level::Instance() {
  return g_instance.get();
}

void Level::onCreate() {
  g_instance = this;
  // Its own stream from the game's seed: looks never take numbers from the game's generator.
  buyerLooks_.setSeed(engine::gameRandom().seed() * 0x9E3779B97F4A7C15ull + 0x4C4F4F4Bull);
  if (crowdCapacity > 0) {
    // Before the level's units add their agents: the crowd is made at this size once.
    engine::NavCrowdSettings crowd;
    crowd.initialCapacity = std::max(crowdCapacity, g_crowdCapacityFloor);
    crowd.maxAgents = crowd.initialCapacity;
    engine::NavSystem::get().setCrowdSettings(crowd);
  }
  for (const std::string& name : navMeshLayerNames) {
    const int layer = engine::Layers::index(name);
    if (layer < 0) {
      engine::Log::warning("Level '" + object().name() + "': navMeshLayerNames: no layer named \"" +
                           name + "\"");
      continue;
    }
    // Adds to the authored mask rather than replacing it; layer 3 sets the bit worth 8.
    navMeshLayers |= 1u << layer;
  }
}

void Level::onDestroy() {
  RemoveNavMesh();
  // Another level may have registered itself since, and its entry must stay.
  if (g_instance.get() == this) g_instance = nullptr;
}

void Level::start() {
  // A level without aviaries never hears from the last one to load; it still needs a mesh.
  if (aviaries.empty()) CheckAviaryStages();
}

void Level::update() {
  spawnTimer -= engine::gameTime().deltaTime;
  if (spawnTimer > 0) return;
  // The wait restarts even when no buyer could be spawned, so a full or empty shop is tried again
  // only after a whole buyerSpawnTime.
  spawnTimer = buyerSpawnTime;
  SpawnBuyer();
}

void Level::RemoveBuyer(Buyer* b) {
  // Dead references are swept out along with the buyer, and the desk queue drops it too, so those
  // behind move up.
  std::erase_if(Buyers, [b](const engine::Ref<Buyer>& r) { return !r || r.get() == b; });
  LeaveKassaQueue(b);
}

// ---- the desk queue ------------------------------------------------------------------------

int Level::JoinKassaQueue(Buyer* b) {
  std::erase_if(KassaQueue, [](const engine::Ref<Buyer>& r) { return !r; });
  // Joining twice keeps the place already held, so a buyer may call this repeatedly.
  if (const int i = KassaQueueIndex(b); i >= 0) return i;
  KassaQueue.emplace_back(b);
  return int(KassaQueue.size()) - 1;
}

void Level::LeaveKassaQueue(const Buyer* b) {
  std::erase_if(KassaQueue, [b](const engine::Ref<Buyer>& r) { return !r || r.get() == b; });
}

int Level::KassaQueueIndex(const Buyer* b) const {
  // Buyers destroyed without leaving no longer hold a place.
  int i = 0;
  for (const auto& r : KassaQueue) {
    if (!r) continue;
    if (r.get() == b) return i;
    // Only living buyers are counted: in a queue of a dead entry, A and B, B has index 1.
    ++i;
  }
  return -1;
}

int Level::KassaQueueLength() const {
  return int(std::count_if(KassaQueue.begin(), KassaQueue.end(),
                           [](const engine::Ref<Buyer>& r) { return r.alive(); }));
}

engine::Vec3 Level::KassaQueueSlot(int index) const {
  const engine::SceneObject* point = KassaMovePoint();
  if (!point) return engine::Vec3(0);
  const engine::Transform& t = point->transform();
  // The queue runs away from the point's facing, flattened so that a tilted point does not lift or
  // sink the slots. If nothing is left after flattening, it runs along negative z.
  engine::Vec3 back = -t.forward();
  back.y = 0;
  const float l = glm::length(back);
  back = l > 0.00001f ? back / l : engine::Vec3(0, 0, -1);
  // Index 0 stands on the point itself; with a spacing of 0.8, index 2 stands 1.6 behind it. A
  // negative index is treated as 0.
  return t.position() + back * (std::max(kassaQueueSpacing, 0.01f) * float(std::max(index, 0)));
}

std::vector<PetType> Level::SpawnCandidates() const {
  // Each kind is listed once, however many open aviaries hold it; otherwise its stock below would
  // be counted again for each of them.
  std::vector<PetType> openTypes;
  for (const auto& av : aviaries)
    if (av && av->IsOpen() &&
        std::find(openTypes.begin(), openTypes.end(), av->Type()) == openTypes.end())
      openTypes.push_back(av->Type());

  std::vector<PetType> candidates;
  for (PetType t : openTypes) {
    int waiting = 0;
    for (const auto& b : Buyers)
      if (b && b->Type == t && !b->HasPet()) ++waiting;
    int stock = 0;
    for (const auto& av : aviaries)
      if (av && av->Type() == t) stock += av->PetCount();
    // A kind is repeated once per buyer it can still take. With 2 pets in stock, a bonus of 1 and
    // 1 buyer waiting, it gets 2 entries; zero or less gives none.
    const int n = stock + buyerPerAviaryBonus - waiting;
    for (int i = 0; i < n; ++i) candidates.push_back(t);
  }
  return candidates;
}

Buyer* Level::SpawnBuyer() {
  // A maxBuyers of 0 or less means no limit. Only living buyers count towards it.
  if (maxBuyers > 0 && std::count_if(Buyers.begin(), Buyers.end(),
                                     [](const auto& b) { return b.alive(); }) >= maxBuyers)
    return nullptr;
  const std::vector<PetType> candidates = SpawnCandidates();
  if (candidates.empty()) return nullptr;
  if (!buyerTemplate || !buyerSpawnPoint) {
    if (!warnedNoBuyer_)
      engine::Log::error("Level '" + object().name() +
                         "': buyerTemplate and buyerSpawnPoint are needed to spawn buyers");
    // The error is logged once, not again at every spawn interval.
    warnedNoBuyer_ = true;
    return nullptr;
  }
  engine::SceneObject* o = buyerTemplate->instantiate(buyerSpawnPoint.get());
  if (!o) return nullptr;
  // The spawn point only places the buyer; once detached, the buyer no longer moves with it.
  o->setParent(nullptr, true);
  Buyer* b = o->getComponent<Buyer>();
  if (!b) {
    engine::Log::error("Level '" + object().name() + "': buyerTemplate " + buyerTemplate->path() +
                       " has no Buyer on its root");
    engine::Engine::get().destroy(o);
    return nullptr;
  }
  // Repeated entries act as weights: a kind with 2 of 3 entries is picked about two times in
  // three.
  b->Type = candidates[size_t(engine::gameRandom().range(0, int(candidates.size())))];
  if (BuyerLook* look = o->getComponent<BuyerLook>()) look->Apply(buyerLooks_);
  Buyers.push_back(b);
  return b;
}

void Level::CheckAviaryStages() {
  // Until every listed aviary has read its payment, stages would rest on unread values and the
  // mesh would be built more than once during loading.
  for (const auto& av : aviaries)
    if (av && !av->IsLoaded) return;
  for (const auto& av : aviaries)
    if (av) av->SetStage(av->CheckStage());
  // The mesh is rebuilt after the stages are set, since they switch models and plots on and off.
  // The old one goes first, so that two never lie over each other.
  RemoveNavMesh();
  CreateNavMesh();
}

void Level::CreateNavMesh() {
  // Real time, measured around the build itself (the engine's figure only moves per frame).
  const auto wallStart = std::chrono::steady_clock::now();
  const engine::NavSources sources = engine::collectNavSources(navMeshLayers);
  engine::Log::info("CollectSources: " + std::to_string(sources.sourceCount));

  engine::NavBuildSettings settings;
  settings.agentRadius = 0.2f;
  settings.agentHeight = 1;
  settings.agentSlope = 0;
  settings.agentClimb = 0;
  settings.voxelSize = 0;
  engine::Bounds bounds;
  bounds.center = engine::Vec3(0);
  bounds.extents = engine::Vec3(5000);
  std::string error;
  auto data = engine::buildNavMesh(settings, sources, bounds, engine::Vec3(0, -1, 0),
                                   engine::quatFromEuler(engine::Vec3(0, 1, 0)), &error);
  // An empty mesh is only warned about; it is still added below and becomes the level's current
  // one.
  if (data->empty())
    engine::Log::warning("Level '" + object().name() + "': the navigation mesh is empty" +
                         (error.empty() ? std::string() : ": " + error));
  navMeshDataInstance = engine::NavSystem::get().add(data);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  engine::Log::info("Time: " + std::to_string(elapsed));
}

void Level::RemoveNavMesh() {
  // Before the first build there is no instance, and the call does nothing.
  if (navMeshDataInstance) engine::NavSystem::get().remove(navMeshDataInstance);
}

void Level::remapReferences(const engine::CloneMap& map) {
  buyerSpawnPoint = map.map(buyerSpawnPoint);
  kassaMovePoint = map.map(kassaMovePoint);
  for (auto& a : aviaries) a = map.map(a);
}

}  // namespace petshop
