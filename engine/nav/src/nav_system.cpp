#include "engine/nav/nav_system.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/debug_lines.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "nav_impl.h"

namespace engine {

namespace {

// Meshes added together overlap freely on one tile grid and are told apart by layer.
constexpr int kMaxInstances = 64;
constexpr int kMaxTiles = 256;
constexpr int kMaxPolysPerTile = 1 << 14;
constexpr float kMaxAgentRadius = 0.6f;  // also sizes the crowd's neighbour grid
constexpr int kAvoidFlags = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
// Corners come from the corridor each frame anyway; the per-frame visibility shortcut (a
// ray cast per agent) is left out to keep big crowds cheap.
constexpr int kBaseFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
// Steering round others can hold an agent still for good: two agents pushing each other
// apart short of one spot, or meeting in a lane with room for both to pass but where each
// one's best choice is to wait. One that has stood this long with somewhere to go walks
// for a while on its path alone, and the crowd's collisions let it slide past.
constexpr float kStillSpeed = 0.02f;     // world units per second
constexpr float kStillFor = 1.0f;        // seconds
constexpr float kWalkThroughFor = 1.5f;  // seconds

}  // namespace

// ---- impl -------------------------------------------------------------------------------

NavSystem::Impl::Impl(Engine& e) : engine(e) {
  filter.setIncludeFlags(0xffff);
  filter.setExcludeFlags(0);
  agents.assign(size_t(crowdSettings.initialCapacity), nullptr);
  steps.assign(agents.size(), {});
  avoidance = dtAllocObstacleAvoidanceQuery();
  avoidance->init(DT_CROWDAGENT_MAX_NEIGHBOURS, 8);
  makeMesh(16.0f);  // remade for the tile width of the first mesh added
}

dtCrowd* NavSystem::Impl::makeCrowd(int capacity) const {
  dtCrowd* c = dtAllocCrowd();
  c->init(capacity, kMaxAgentRadius, mesh);
  // Avoidance kept light: many agents on a small level, 500 must fit well inside a frame.
  dtObstacleAvoidanceParams avoid = *c->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 5;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 1;
  c->setObstacleAvoidanceParams(0, &avoid);
  return c;
}

void NavSystem::Impl::makeMesh(float width) {
  // Agents leave the old crowd and join the new one where they stand.
  std::vector<NavAgent*> keep;
  for (NavAgent* a : agents)
    if (a) keep.push_back(a), removeAgent(*a);
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);

  tileWidth = width;
  flatHeights.clear();
  mesh = dtAllocNavMesh();
  dtNavMeshParams params{};
  params.orig[0] = params.orig[2] = navGridOrigin(width);
  params.orig[1] = 0;
  params.tileWidth = params.tileHeight = width;
  params.maxTiles = kMaxTiles;
  params.maxPolys = kMaxPolysPerTile;
  mesh->init(&params);
  query = dtAllocNavMeshQuery();
  query->init(mesh, 4096);
  crowd = makeCrowd(int(agents.size()));
  ++meshRevision;
  for (NavAgent* a : keep) addAgent(*a);
}

void NavSystem::Impl::resizeCrowd(int capacity) {
  dtCrowd* old = crowd;
  std::vector<NavAgent*> before = std::move(agents);
  crowd = makeCrowd(capacity);
  agents.assign(size_t(capacity), nullptr);
  steps.assign(agents.size(), {});
  agentCount = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    NavAgent* a = before[i];
    if (!a) continue;
    const dtCrowdAgent& from = *old->getAgent(int(i));
    const int index = crowd->addAgent(from.npos, &from.params);
    agents[size_t(index)] = a;
    ++agentCount;
    a->index_ = index;
    dtCrowdAgent& to = *crowd->getEditableAgent(index);
    if (from.state == DT_CROWDAGENT_STATE_INVALID) {
      to.corridor.reset(0, from.npos);
      to.state = DT_CROWDAGENT_STATE_INVALID;
      continue;
    }
    to.corridor.reset(from.corridor.getFirstPoly(), from.npos);
    to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(),
                            from.corridor.getPathCount());
    to.state = from.state;
    to.partial = from.partial;
    dtVcopy(to.vel, from.vel);
    dtVcopy(to.dvel, from.dvel);
    to.desiredSpeed = from.desiredSpeed;
    const unsigned char target = from.targetState;
    if (target == DT_CROWDAGENT_TARGET_VALID || target == DT_CROWDAGENT_TARGET_FAILED) {
      to.targetState = target;
      to.targetRef = from.targetRef;
      dtVcopy(to.targetPos, from.targetPos);
      to.targetReplanTime = from.targetReplanTime;
    } else if (target != DT_CROWDAGENT_TARGET_NONE && from.targetRef) {
      // The request was queued in the old crowd: ask the new one.
      crowd->requestMoveTarget(index, from.targetRef, from.targetPos);
    }
  }
  dtFreeCrowd(old);
}

NavSystem::Impl::~Impl() {
  for (NavAgent* a : agents)
    if (a) a->index_ = -1;
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
  dtFreeObstacleAvoidanceQuery(avoidance);
}

bool NavSystem::Impl::nearestNav(const Vec3& pos, const Vec3& extents, dtPolyRef& ref,
                                 Vec3& point) const {
  ref = 0;
  float p[3];
  if (dtStatusFailed(query->findNearestPoly(&pos.x, &extents.x, &filter, &ref, p)) || !ref)
    return false;
  point = Vec3(p[0], p[1], p[2]);
  return true;
}

bool NavSystem::Impl::place(int index, const Vec3& pos) {
  dtCrowdAgent* ag = crowd->getEditableAgent(index);
  crowd->resetMoveTarget(index);
  dtPolyRef ref;
  Vec3 p;
  if (!nearestNav(pos, placementExtents(ag->params.radius), ref, p)) {
    ag->corridor.reset(0, &pos.x);
    ag->state = DT_CROWDAGENT_STATE_INVALID;
    return false;
  }
  ag->corridor.reset(ref, &p.x);
  ag->boundary.reset();
  ag->partial = false;
  ag->topologyOptTime = 0;
  ag->ncorners = 0;
  ag->nneis = 0;
  steps[size_t(index)] = {};
  dtVcopy(ag->npos, &p.x);
  dtVset(ag->vel, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  return true;
}

bool NavSystem::Impl::sendTarget(NavAgent& a) {
  a.targetSent_ = false;
  if (a.index_ < 0 || !a.hasDestination_ || a.stopped_) return false;
  const dtCrowdAgent* ag = crowd->getAgent(a.index_);
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
  dtPolyRef ref;
  Vec3 p;
  if (!nearestNav(toNav(a.destination_), placementExtents(a.radius), ref, p)) return false;
  if (!crowd->requestMoveTarget(a.index_, ref, &p.x)) return false;
  a.destination_ = toWorld(p);
  a.targetSent_ = true;
  return true;
}

void NavSystem::Impl::afterMeshChange() {
  ++meshRevision;  // every path found so far names polygons that may be gone
  flatHeights.clear();
  // Every polygon reference the crowd holds may be stale: put each agent back on the mesh
  // where it stands and ask again for its destination.
  for (NavAgent* a : agents) {
    if (!a) continue;
    const dtCrowdAgent* ag = crowd->getAgent(a->index_);
    const Vec3 at = ag->state == DT_CROWDAGENT_STATE_INVALID
                        ? toNav(a->transform().position())
                        : Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
    if (place(a->index_, at))
      sendTarget(*a);
    else
      a->targetSent_ = false;
  }
}

dtCrowdAgentParams NavSystem::Impl::paramsOf(const NavAgent& a, bool avoid) const {
  dtCrowdAgentParams p{};
  p.radius = std::clamp(a.radius, 0.01f, kMaxAgentRadius);
  p.height = std::max(0.01f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = a.stopped_ ? 0.0f : std::max(0.0f, a.speed);
  // Neighbours and walls are looked for this far: enough to steer round what is a couple of
  // strides ahead, and the crowd's neighbour search and avoidance cost grow with it.
  p.collisionQueryRange = p.radius * 5.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = (unsigned char)(kBaseFlags | (avoid ? kAvoidFlags : 0));
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  p.userData = const_cast<NavAgent*>(&a);
  return p;
}

int NavSystem::Impl::addAgent(NavAgent& a) {
  const size_t limit = size_t(std::max(1, crowdSettings.maxAgents));
  if (agentCount >= limit) {
    Log::error("NavAgent on '" + a.object().name() + "': the crowd holds its maximum of " +
               std::to_string(limit) +
               " agents; raise NavCrowdSettings::maxAgents (NavSystem::setCrowdSettings) for "
               "a level with more");
    return -1;
  }
  if (agentCount >= agents.size())
    resizeCrowd(int(std::min(limit, std::max<size_t>(agents.size() * 2, 1))));
  const Vec3 pos = toNav(a.transform().position());
  dtCrowdAgentParams p = paramsOf(a, true);
  const int index = crowd->addAgent(&pos.x, &p);
  if (index < 0) {  // not expected below the capacity; say so rather than lose the agent
    Log::error("NavAgent on '" + a.object().name() + "': the crowd refused the agent");
    return -1;
  }
  agents[size_t(index)] = &a;
  ++agentCount;
  a.index_ = index;
  place(index, pos);
  sendTarget(a);
  return index;
}

void NavSystem::Impl::removeAgent(NavAgent& a) {
  if (a.index_ < 0) return;
  crowd->removeAgent(a.index_);
  agents[a.index_] = nullptr;
  --agentCount;
  a.index_ = -1;
  a.targetSent_ = false;
}

// ---- system -----------------------------------------------------------------------------

NavSystem::NavSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)), engine_(engine) {
  engine_.addSystem(this);
}

NavSystem::~NavSystem() {
  engine_.removeSystem(this);
}

NavSystem& NavSystem::get() {
  return Engine::get().service<NavSystem>();
}

NavMeshInstance NavSystem::add(std::shared_ptr<const NavMeshData> data) {
  Impl& m = *impl_;
  if (!data || data->empty()) {
    Log::warning("NavSystem::add: the mesh data is empty; nothing added");
    return {};
  }
  if (int(m.instances.size()) >= kMaxInstances) {
    Log::error("NavSystem::add: " + std::to_string(kMaxInstances) + " meshes are added already");
    return {};
  }
  if (m.instances.empty()) {
    // The first mesh sets the frame and the tile grid; no agent is on a mesh now.
    m.origin = data->origin();
    m.rotation = data->rotation();
    m.inverse = glm::inverse(m.rotation);
    if (data->tileWidth() != m.tileWidth) m.makeMesh(data->tileWidth());
  } else if (data->tileWidth() != m.tileWidth || glm::length(data->origin() - m.origin) > 1e-4f ||
             std::abs(std::abs(glm::dot(data->rotation(), m.rotation)) - 1.0f) > 1e-6f) {
    Log::error(
        "NavSystem::add: meshes added together need the same origin, rotation and voxel size; "
        "remove the others first");
    return {};
  }
  // Each instance is its own layer of the tile grid, so overlapping meshes coexist.
  int layer = 0;
  for (;; ++layer) {
    bool used = false;
    for (auto& inst : m.instances) used |= inst.layer == layer;
    if (!used) break;
  }
  Impl::Instance inst{m.nextId, data, {}, layer};
  for (size_t i = 0; i < data->tileCount(); ++i) {
    auto* copy = static_cast<unsigned char*>(dtAlloc(data->tileSize(i), DT_ALLOC_PERM));
    std::memcpy(copy, data->tileBytes(i), data->tileSize(i));
    reinterpret_cast<dtMeshHeader*>(copy)->layer = layer;
    dtTileRef tile = 0;
    if (dtStatusFailed(m.mesh->addTile(copy, data->tileSize(i), DT_TILE_FREE_DATA, 0, &tile))) {
      dtFree(copy);
      for (dtTileRef t : inst.tiles) m.mesh->removeTile(t, nullptr, nullptr);
      Log::error("NavSystem::add: the mesh data was refused (more than " +
                 std::to_string(kMaxTiles) + " tiles in all?)");
      m.afterMeshChange();
      return {};
    }
    inst.tiles.push_back(tile);
  }
  ++m.nextId;
  m.instances.push_back(std::move(inst));
  m.afterMeshChange();
  return NavMeshInstance{m.instances.back().id};
}

void NavSystem::remove(NavMeshInstance& instance) {
  Impl& m = *impl_;
  auto it = std::find_if(m.instances.begin(), m.instances.end(),
                         [&](auto& i) { return i.id == instance.id; });
  instance = {};
  if (it == m.instances.end()) return;
  for (dtTileRef t : it->tiles) m.mesh->removeTile(t, nullptr, nullptr);
  m.instances.erase(it);
  m.afterMeshChange();
}

size_t NavSystem::instanceCount() const {
  return impl_->instances.size();
}

int NavSystem::polygonCount() const {
  int n = 0;
  for (auto& i : impl_->instances) n += i.data->polygonCount();
  return n;
}

size_t NavSystem::agentCount() const {
  return impl_->agentCount;
}

int NavSystem::crowdCapacity() const {
  return int(impl_->agents.size());
}

const NavCrowdSettings& NavSystem::crowdSettings() const {
  return impl_->crowdSettings;
}

void NavSystem::setCrowdSettings(const NavCrowdSettings& settings) {
  Impl& m = *impl_;
  m.crowdSettings = settings;
  m.crowdSettings.initialCapacity = std::max(1, settings.initialCapacity);
  m.crowdSettings.maxAgents = std::max(1, settings.maxAgents);
  const int wanted = std::max(m.crowdSettings.initialCapacity, int(m.agentCount));
  if (wanted != int(m.agents.size())) m.resizeCrowd(wanted);
}

uint32_t NavSystem::meshRevision() const {
  return impl_->meshRevision;
}

std::optional<NavHit> NavSystem::samplePosition(const Vec3& position, float maxDistance) const {
  if (!(maxDistance >= 0)) return std::nullopt;
  dtPolyRef ref;
  Vec3 p;
  const float e = std::min(maxDistance, 1e4f);
  if (!impl_->nearestNav(impl_->toNav(position), Vec3(e), ref, p)) return std::nullopt;
  p = impl_->toWorld(p);
  const float d = glm::length(p - position);
  if (d > maxDistance) return std::nullopt;
  return NavHit{p, d};
}

std::optional<Vec3> NavSystem::randomPoint() {
  if (impl_->instances.empty()) return std::nullopt;
  // Detour takes a plain function; it is called only inside this call.
  static Random* rng = nullptr;
  rng = &engine_.random();
  auto frand = []() { return std::min(rng->value(), 0.99999f); };
  dtPolyRef ref;
  float p[3];
  if (dtStatusFailed(impl_->query->findRandomPoint(&impl_->filter, frand, &ref, p)))
    return std::nullopt;
  return impl_->toWorld(p);
}

// ---- crowd ------------------------------------------------------------------------------

void NavSystem::updateAgents(float dt) {
  Impl& m = *impl_;
  if (m.agentCount == 0 || !(dt > 0)) return;
  // Parameters, with avoidance only for agents that have a neighbour at least as important.
  for (size_t i = 0; i < m.agents.size(); ++i) {
    NavAgent* a = m.agents[i];
    if (!a) continue;
    const dtCrowdAgent* ag = m.crowd->getAgent(int(i));
    bool avoid = false;
    for (int j = 0; j < ag->nneis && !avoid; ++j) {
      const NavAgent* other = m.agents[ag->neis[j].idx];
      avoid = other && other->avoidancePriority <= a->avoidancePriority;
    }
    if (a->walkThroughFor_ > 0) avoid = false;
    const dtCrowdAgentParams p = m.paramsOf(*a, avoid);
    m.crowd->updateAgentParameters(int(i), &p);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
      if (m.place(int(i), m.toNav(a->transform().position()))) m.sendTarget(*a);
    } else if (a->hasDestination_ && !a->targetSent_ && !a->stopped_) {
      m.sendTarget(*a);
    }
  }

  m.stepCrowd(dt);

  for (size_t i = 0; i < m.agents.size(); ++i) {
    NavAgent* a = m.agents[i];
    if (!a) continue;
    dtCrowdAgent* ag = m.crowd->getEditableAgent(int(i));
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) continue;
    if (a->stoppingDistance > 0 && a->targetSent_ &&
        ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        a->remainingDistance() <= a->stoppingDistance) {
      m.crowd->resetMoveTarget(int(i));
      dtVset(ag->vel, 0, 0, 0);
      a->targetSent_ = false;
      a->hasDestination_ = false;
    }
    a->walkThroughFor_ = std::max(0.0f, a->walkThroughFor_ - dt);
    if (a->hasDestination_ && a->targetSent_ && !a->stopped_ &&
        ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->params.maxSpeed > 0 &&
        std::hypot(ag->vel[0], ag->vel[2]) < kStillSpeed &&
        dtVdist2D(ag->npos, ag->corridor.getTarget()) > 0.05f) {
      a->stillFor_ += dt;
      if (a->stillFor_ >= kStillFor) {
        a->stillFor_ = 0;
        a->walkThroughFor_ = kWalkThroughFor;
      }
    } else {
      a->stillFor_ = 0;
    }
    Transform& t = a->transform();
    // Untouched since this loop last wrote it: the heading written then still holds.
    if (t.version() != a->writtenVersion_) a->headingKnown_ = false;
    if (a->updatePosition) t.setPosition(m.toWorld(ag->npos));
    Vec3 flat = m.rotation * Vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
    flat.y = 0;
    if (a->updateRotation && glm::length(flat) > 0.05f) {
      if (!a->headingKnown_) {
        const Vec3 fwd = t.forward();
        a->heading_ = std::atan2(fwd.x, fwd.z);
      }
      const float wanted = std::atan2(flat.x, flat.z);
      float diff = std::remainder(wanted - a->heading_, 2.0f * 3.14159265f);
      const float maxTurn = glm::radians(std::max(0.0f, a->angularSpeed)) * dt;
      diff = std::clamp(diff, -maxTurn, maxTurn);
      a->heading_ = std::remainder(a->heading_ + diff, 2.0f * 3.14159265f);
      a->headingKnown_ = true;
      t.setRotation(glm::angleAxis(a->heading_, kUp));
    }
    a->writtenVersion_ = t.version();
  }
}

void NavSystem::afterUpdate() {
  updateAgents(engine_.time().deltaTime);
  if (!DebugLines::enabled()) return;
  // Polygon outlines of every mesh, and each agent's path ahead.
  const dtNavMesh& mesh = *impl_->mesh;
  const Color edge(0.2f, 0.8f, 1.0f, 1);
  for (int ti = 0; ti < mesh.getMaxTiles(); ++ti) {
    const dtMeshTile* tile = mesh.getTile(ti);
    if (!tile || !tile->header) continue;
    for (int pi = 0; pi < tile->header->polyCount; ++pi) {
      const dtPoly& poly = tile->polys[pi];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      for (int j = 0; j < poly.vertCount; ++j) {
        const float* a = &tile->verts[poly.verts[j] * 3];
        const float* b = &tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3];
        DebugLines::add(impl_->toWorld(a) + kUp * 0.02f, impl_->toWorld(b) + kUp * 0.02f, edge);
      }
    }
  }
  for (NavAgent* a : impl_->agents) {
    if (!a) continue;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a->index_);
    Vec3 prev = impl_->toWorld(ag->npos);
    for (int c = 0; c < ag->ncorners; ++c) {
      const Vec3 next = impl_->toWorld(&ag->cornerVerts[c * 3]);
      DebugLines::add(prev, next, Color(1, 0.4f, 0.1f, 1));
      prev = next;
    }
  }
}

}  // namespace engine
