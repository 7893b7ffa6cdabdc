#pragma once
// The level: its ordered aviaries, the live buyers, the points where buyers appear and queue
// at the cash desk, the buyer spawn timer and the navigation mesh units walk on.

#include <memory>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/nav/nav_system.h"
#include "game/units/pet_type.h"

namespace engine {
class Template;
}

namespace petshop {

class Aviary;
class Buyer;

class Level : public engine::Component {
 public:
  // ---- authored ----
  engine::Ref<engine::SceneObject> buyerSpawnPoint;  // also where leaving buyers disappear
  engine::Ref<engine::SceneObject>
      kassaMovePoint;  // where a buyer pays; its rotation is the facing
  std::shared_ptr<const engine::Template> buyerTemplate;  // root carries a Buyer
  float buyerSpawnTime = 2;                               // seconds between spawn checks
  int buyerPerAviaryBonus = 2;                 // buyers allowed per pet type over the pets in stock
  std::vector<engine::Ref<Aviary>> aviaries;   // in unlock order
  uint32_t navMeshLayers = 0;                  // layers whose colliders are walkable
  std::vector<std::string> navMeshLayerNames;  // added to the mask on creation (scene files)
  int maxBuyers = 0;  // most buyers alive at once (0: as many as the stock calls for)
  // Agents the crowd is made for: pets, buyers and everyone else that walks the mesh. A level
  // that fills up sets it, and an agent beyond it is refused with an error; 0 leaves the
  // crowd to grow within the navigation system's own limit.
  int crowdCapacity = 0;
  // A level that sets crowdCapacity makes its crowd at least this big (for the whole process;
  // 0 by default): room for a stress level's larger population.
  static void SetCrowdCapacityFloor(int agents);
  // Buyers that reach the desk while another pays line up behind `kassaMovePoint`, against its
  // facing, this far apart (world units, > 0; about two buyers' widths keeps them apart).
  float kassaQueueSpacing = 0.9f;

  // ---- run time ----
  std::vector<engine::Ref<Buyer>> Buyers;      // alive, in order of creation
  std::vector<engine::Ref<Buyer>> KassaQueue;  // on the way to the desk or paying, first in front
  float spawnTimer = 1;                        // seconds to the next spawn check
  engine::NavMeshInstance navMeshDataInstance;

  static Level* Instance();

  const std::vector<engine::Ref<Aviary>>& Aviaries() const { return aviaries; }
  engine::SceneObject* KassaMovePoint() const { return kassaMovePoint.get(); }
  engine::SceneObject* BuyerExitPoint() const { return buyerSpawnPoint.get(); }
  void RemoveBuyer(Buyer* b);

  // The desk queue. A buyer joins once (joining again keeps its place) and leaves when it has
  // paid or is gone; its slot is its place in line, 0 at `kassaMovePoint` itself.
  int JoinKassaQueue(Buyer* b);
  void LeaveKassaQueue(const Buyer* b);
  int KassaQueueIndex(const Buyer* b) const;  // -1 when not in line
  int KassaQueueLength() const;               // buyers in line
  engine::Vec3 KassaQueueSlot(int index) const;

  // Every aviary's stage from its data, in list order, then a fresh navigation mesh; nothing
  // until every aviary has restored its data.
  void CheckAviaryStages();
  void CreateNavMesh();
  void RemoveNavMesh();

  // The wanted-kind candidates of one spawn check: each open kind once per unit of
  // stock + bonus - waiting buyers.
  std::vector<PetType> SpawnCandidates() const;
  // One spawn check: a buyer of a random candidate kind, or none (also while `maxBuyers` are
  // alive). Returns the buyer.
  Buyer* SpawnBuyer();

  void onCreate() override;
  void onDestroy() override;
  void start() override;
  void update() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "Level"; }

 private:
  bool warnedNoBuyer_ = false;
  engine::Random buyerLooks_;  // dresses the buyers; see BuyerLook
};

}  // namespace petshop
