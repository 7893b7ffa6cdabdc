// One crowd step: paths, neighbours, steering, avoidance, movement on the mesh.
//
// The crowd's agents live in a dtCrowd (its agent records, move requests and parameters),
// but the step is ours, built from the library's parts (path corridor, local boundary,
// obstacle avoidance). Doing it here lets a big crowd skip what a frame does not need:
//   - corners are found again only when an agent enters another polygon, gets a new path,
//     comes near its next corner, or every few steps;
//   - avoidance is sampled every few steps (in between an agent keeps the velocity it chose),
//     and the walls near an agent are looked for only by agents that sample it that step;
//   - a path is validated when the mesh changes (NavSystem re-places every agent then), not
//     every step;
//   - neighbours come from a flat grid rebuilt each step with a counting sort, searched
//     outward from the agent so that a dense pack stops at the nearest few;
//   - an agent inside the polygon it stood on only takes the floor's height; its corridor
//     follows when it leaves the polygon or its corners are looked for.
// Everything runs in crowd index order, so a seed gives the same walk every run.

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "nav_impl.h"

namespace engine {

namespace {

constexpr int kPathsPerStep = 64;        // path searches a step; the rest wait for the next
constexpr int kCornerFrames = 8;         // corners are at most this many steps old
constexpr float kCornerNear = 0.3f;      // closer than this to the next corner: every step
constexpr float kReplanDelay = 1.0f;     // seconds before a partial path is searched again
constexpr int kReplanLookAhead = 10;     // polygons left on a partial path that ask for more
constexpr float kTopologyEvery = 0.5f;   // seconds between an agent's path tidy-ups
constexpr int kAvoidFrames = 3;          // steps between an agent's avoidance samplings
constexpr float kBoundaryAgain = 0.35f;  // of the search range walked: walls looked for again
constexpr int kCollisionIterations = 4;
constexpr float kCollisionResolve = 0.7f;
constexpr int kMaxGridCells = 1 << 16;
constexpr float kUnknownHeight = NAN;
constexpr float kSlopedFloor = INFINITY;

bool walking(const dtCrowdAgent& ag) {
  return ag.active && ag.state == DT_CROWDAGENT_STATE_WALKING;
}

bool following(const dtCrowdAgent& ag) {
  return ag.targetState != DT_CROWDAGENT_TARGET_NONE &&
         ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY;
}

// Steers toward the next corner, already turning toward the one after it.
void smoothSteer(const dtCrowdAgent& ag, float* dir) {
  if (!ag.ncorners) {
    dtVset(dir, 0, 0, 0);
    return;
  }
  const float* p0 = &ag.cornerVerts[0];
  const float* p1 = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
  float dir0[3], dir1[3];
  dtVsub(dir0, p0, ag.npos);
  dtVsub(dir1, p1, ag.npos);
  dir0[1] = dir1[1] = 0;
  const float len0 = dtVlen(dir0), len1 = dtVlen(dir1);
  if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
  dir[0] = dir0[0] - dir1[0] * len0 * 0.5f;
  dir[1] = 0;
  dir[2] = dir0[2] - dir1[2] * len0 * 0.5f;
  dtVnormalize(dir);
}

void straightSteer(const dtCrowdAgent& ag, float* dir) {
  if (!ag.ncorners) {
    dtVset(dir, 0, 0, 0);
    return;
  }
  dtVsub(dir, &ag.cornerVerts[0], ag.npos);
  dir[1] = 0;
  dtVnormalize(dir);
}

// Distance to the end of the path when it is among the corners, capped at `range`.
float distanceToGoal(const dtCrowdAgent& ag, float range) {
  if (!ag.ncorners || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return range;
  return std::min(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
}

// Velocity follows the wanted one within the agent's acceleration.
void integrate(dtCrowdAgent& ag, float dt) {
  const float maxDelta = ag.params.maxAcceleration * dt;
  float dv[3];
  dtVsub(dv, ag.nvel, ag.vel);
  const float ds = dtVlen(dv);
  if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
  dtVadd(ag.vel, ag.vel, dv);
  if (dtVlen(ag.vel) > 0.0001f)
    dtVmad(ag.npos, ag.npos, ag.vel, dt);
  else
    dtVset(ag.vel, 0, 0, 0);
}

// Keeps the nearest `DT_CROWDAGENT_MAX_NEIGHBOURS`, sorted by squared distance.
int addNeighbour(int idx, float distSqr, dtCrowdNeighbour* neis, int n) {
  int i = n;
  while (i > 0 && neis[i - 1].dist > distSqr) --i;
  if (i >= DT_CROWDAGENT_MAX_NEIGHBOURS) return n;
  const int last = std::min(n, DT_CROWDAGENT_MAX_NEIGHBOURS - 1);
  for (int j = last; j > i; --j) neis[j] = neis[j - 1];
  neis[i] = {idx, distSqr};
  return std::min(n + 1, DT_CROWDAGENT_MAX_NEIGHBOURS);
}

}  // namespace

bool NavSystem::Impl::standsOn(dtPolyRef ref, float* pos) {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (!ref || dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)) ||
      poly->getType() != DT_POLYTYPE_GROUND)
    return false;
  float verts[DT_VERTS_PER_POLYGON * 3];
  for (int i = 0; i < poly->vertCount; ++i)
    dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
  if (!dtPointInPolygon(pos, verts, poly->vertCount)) return false;

  // Most floors are flat: their height is known without looking at the detail triangles.
  unsigned int salt, ti, pi;
  mesh->decodePolyId(ref, salt, ti, pi);
  if (flatHeights.size() <= ti) flatHeights.resize(ti + 1);
  std::vector<float>& heights = flatHeights[ti];
  if (heights.size() <= pi) heights.resize(size_t(tile->header->polyCount), kUnknownHeight);
  float& flat = heights[pi];
  if (std::isnan(flat)) {
    float lo = verts[1], hi = verts[1];
    for (int i = 1; i < poly->vertCount; ++i)
      lo = std::min(lo, verts[i * 3 + 1]), hi = std::max(hi, verts[i * 3 + 1]);
    if (tile->detailMeshes) {
      const dtPolyDetail& d = tile->detailMeshes[pi];
      for (int k = 0; k < d.vertCount; ++k) {
        const float y = tile->detailVerts[(d.vertBase + unsigned(k)) * 3 + 1];
        lo = std::min(lo, y), hi = std::max(hi, y);
      }
    }
    flat = hi - lo <= 1e-4f ? lo : kSlopedFloor;
  }
  if (flat != kSlopedFloor) {
    pos[1] = flat;
  } else {
    float h = pos[1];
    if (dtStatusSucceed(query->getPolyHeight(ref, pos, &h))) pos[1] = h;
  }
  return true;
}

void NavSystem::Impl::catchUp(dtCrowdAgent& ag) {
  if (dtVequal(ag.corridor.getPos(), ag.npos)) return;
  ag.corridor.movePosition(ag.npos, query, &filter);
  dtVcopy(ag.npos, ag.corridor.getPos());
}

void NavSystem::Impl::findPathFor(int index) {
  dtCrowdAgent& ag = *crowd->getEditableAgent(index);
  const dtPolyRef start = ag.corridor.getFirstPoly();
  int n = 0;
  const dtStatus status = query->findPath(start, ag.targetRef, ag.npos, ag.targetPos, &filter,
                                          pathBuffer.data(), &n, int(pathBuffer.size()));
  float end[3];
  if (dtStatusFailed(status) || n == 0 || !start) {
    // Nowhere to go from here: stay where the agent stands.
    ag.corridor.reset(start, ag.npos);
    ag.partial = false;
    ag.targetState = DT_CROWDAGENT_TARGET_FAILED;
  } else {
    ag.partial = pathBuffer[size_t(n - 1)] != ag.targetRef;
    if (!ag.partial || dtStatusFailed(query->closestPointOnPoly(pathBuffer[size_t(n - 1)],
                                                                ag.targetPos, end, nullptr)))
      dtVcopy(end, ag.targetPos);
    ag.corridor.setCorridor(end, pathBuffer.data(), n);
    ag.targetState = DT_CROWDAGENT_TARGET_VALID;
  }
  ag.boundary.reset();
  ag.targetReplanTime = 0;
  steps[size_t(index)].cornersFrom = 0;
}

void NavSystem::Impl::buildGrid(const dtCrowdAgent* all) {
  // Cells half the widest neighbour search: a search in a dense crowd looks at the
  // few cells round the agent that hold its nearest neighbours.
  float minX = FLT_MAX, minZ = FLT_MAX, maxX = -FLT_MAX, maxZ = -FLT_MAX, range = 0.01f;
  gridItems.clear();
  for (const int i : walkers) {
    const dtCrowdAgent& ag = all[i];
    if (!std::isfinite(ag.npos[0] + ag.npos[2])) continue;
    minX = std::min(minX, ag.npos[0]), maxX = std::max(maxX, ag.npos[0]);
    minZ = std::min(minZ, ag.npos[2]), maxZ = std::max(maxZ, ag.npos[2]);
    range = std::max(range, ag.params.collisionQueryRange);
    gridItems.push_back({ag.npos[0], ag.npos[1], ag.npos[2], ag.params.height * 0.5f, i});
  }
  gridCell = std::max(0.25f, range * 0.5f);
  auto columns = [&] { return int((maxX - minX) / gridCell) + 1; };
  auto rows = [&] { return int((maxZ - minZ) / gridCell) + 1; };
  if (gridItems.empty()) {
    gridColumns = gridRows = 0;
    return;
  }
  while (double(columns()) * double(rows()) > kMaxGridCells) gridCell *= 2;  // a spread-out crowd
  gridColumns = columns(), gridRows = rows();
  gridX = minX, gridZ = minZ;
  gridStart.assign(size_t(gridColumns * gridRows + 1), 0);
  gridCellOf.resize(gridItems.size());
  for (size_t i = 0; i < gridItems.size(); ++i) {
    // The same arithmetic as the search, so an agent on a cell's edge is where it looks.
    const float inv = 1.0f / gridCell;
    const int cx = std::min(gridColumns - 1, int((gridItems[i].x - gridX) * inv));
    const int cz = std::min(gridRows - 1, int((gridItems[i].z - gridZ) * inv));
    gridCellOf[i] = cz * gridColumns + cx;
    ++gridStart[size_t(gridCellOf[i] + 1)];
  }
  for (size_t c = 1; c < gridStart.size(); ++c) gridStart[c] += gridStart[c - 1];
  gridSorted.resize(gridItems.size());
  gridFill.assign(gridStart.begin(), gridStart.end() - 1);
  for (size_t i = 0; i < gridItems.size(); ++i)
    gridSorted[size_t(gridFill[size_t(gridCellOf[i])]++)] = gridItems[i];
}

int NavSystem::Impl::findNeighbours(const dtCrowdAgent& ag, int index,
                                    dtCrowdNeighbour* neis) const {
  const float range = ag.params.collisionQueryRange, halfHeight = ag.params.height * 0.5f;
  // Candidates in reach are gathered without a branch (a crowd makes the test a coin toss),
  // a few at a time, and the nearest kept; once as many as are kept are found, only those
  // nearer than the farthest kept are gathered.
  constexpr int kBatch = 16;
  dtCrowdNeighbour near[kBatch + 1];
  int m = 0, n = 0;
  float limit = range * range;  // gathered when at most this far (squared)
  auto keep = [&] {
    for (int k = 0; k < m; ++k) n = addNeighbour(near[k].idx, near[k].dist, neis, n);
    m = 0;
    if (n == DT_CROWDAGENT_MAX_NEIGHBOURS)
      limit = std::nextafter(neis[n - 1].dist, -INFINITY);  // a tie with the farthest is not kept
  };
  // Row by row outward from the agent's, each row only as wide as what is still wanted, and
  // no further out than that.
  const float inv = 1.0f / gridCell;
  const int cz = std::clamp(int((ag.npos[2] - gridZ) * inv), 0, gridRows - 1);
  const float below = ag.npos[2] - (gridZ + float(cz) * gridCell);  // to the row's near edges
  const float above = gridZ + float(cz + 1) * gridCell - ag.npos[2];
  float reach = range;
  for (int d = 0; d < gridRows; ++d) {
    bool down = d == 0, up = false;
    if (d > 0) {
      keep();
      reach = std::sqrt(limit);
      const float gap = float(d - 1) * gridCell;
      down = cz - d >= 0 && below + gap <= reach;
      up = cz + d < gridRows && above + gap <= reach;
      if (!down && !up) break;
    }
    const int x0 = std::max(0, int((ag.npos[0] - reach - gridX) * inv));
    const int x1 = std::min(gridColumns - 1, int((ag.npos[0] + reach - gridX) * inv));
    for (int side = 0; side < 2; ++side) {
      if (!(side ? up : down) || x0 > x1) continue;
      const int z = side ? cz + d : cz - d;
      const GridItem* it = gridSorted.data() + gridStart[size_t(z * gridColumns + x0)];
      const GridItem* end = gridSorted.data() + gridStart[size_t(z * gridColumns + x1 + 1)];
      for (; it != end; ++it) {
        const float dx = ag.npos[0] - it->x, dz = ag.npos[2] - it->z;
        const float distSqr = dx * dx + dz * dz;
        near[m] = {it->index, distSqr};
        m += int(distSqr <= limit) & int(it->index != index) &
             int(std::abs(ag.npos[1] - it->y) < halfHeight + it->halfHeight);
        if (m == kBatch) keep();
      }
    }
  }
  keep();
  return n;
}

void NavSystem::Impl::stepCrowd(float dt) {
  ++crowdFrame;
  const size_t count = agents.size();
  dtCrowdAgent* const all = crowd->getEditableAgent(0);  // the crowd's agents are one array
  auto agentAt = [all](size_t i) -> dtCrowdAgent& { return all[i]; };

  // Paths for new destinations, and for partial paths whose end has come near: at most
  // kPathsPerStep a step, the next step going on from the first agent left waiting.
  int searches = 0;
  size_t waiting = count;
  for (size_t k = 0, i = count ? pathCursor % count : 0; k < count;
       ++k, i = i + 1 == count ? 0 : i + 1) {
    if (!agents[i]) continue;
    dtCrowdAgent& ag = agentAt(i);
    if (!walking(ag)) continue;
    ag.targetReplanTime += dt;
    if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.partial &&
        ag.targetReplanTime > kReplanDelay && ag.corridor.getPathCount() < kReplanLookAhead &&
        ag.corridor.getLastPoly() != ag.targetRef)
      ag.targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    if (ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
        ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
        ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
      if (searches < kPathsPerStep) {
        findPathFor(int(i));
        ++searches;
      } else if (waiting == count) {
        waiting = i;
      }
    }
  }
  pathCursor = waiting == count ? 0 : waiting;

  // The rest of the step walks only the agents that walk (nothing below changes who does),
  // in crowd index order; a level's crowd is often far smaller than its capacity.
  walkers.clear();
  for (size_t i = 0; i < count; ++i)
    if (agents[i] && walking(agentAt(i))) walkers.push_back(int(i));

  // One path a step is tidied up: the one that has waited longest.
  int tidy = -1;
  for (const int at : walkers) {
    const size_t i = size_t(at);
    dtCrowdAgent& ag = agentAt(i);
    if (!following(ag) || !(ag.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO)) continue;
    ag.topologyOptTime += dt;
    if (ag.topologyOptTime >= kTopologyEvery &&
        (tidy < 0 || ag.topologyOptTime > agentAt(size_t(tidy)).topologyOptTime))
      tidy = int(i);
  }
  if (tidy >= 0) {
    dtCrowdAgent& ag = agentAt(size_t(tidy));
    catchUp(ag);
    ag.corridor.optimizePathTopology(query, &filter);
    ag.topologyOptTime = 0;
    steps[size_t(tidy)].cornersFrom = 0;
  }

  // Each agent's nearest neighbours; and the walls near those that steer round things this
  // step (again once they have walked a third of their search range).
  buildGrid(all);
  for (const int at : walkers) {
    const size_t i = size_t(at);
    dtCrowdAgent& ag = agentAt(i);
    ag.nneis = findNeighbours(ag, int(i), ag.neis);
    StepState& st = steps[i];
    // Avoidance every few steps is enough for a velocity that turns within the agent's
    // acceleration: in between, the agent keeps the one it chose.
    st.avoidsNow = (ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) &&
                   (!st.avoiding || (crowdFrame + i) % kAvoidFrames == 0);
    const float again = ag.params.collisionQueryRange * kBoundaryAgain;
    if (st.avoidsNow && dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > again * again)
      ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, ag.params.collisionQueryRange, query,
                         &filter);
  }

  // Corners to steer by.
  for (const int at : walkers) {
    const size_t i = size_t(at);
    dtCrowdAgent& ag = agentAt(i);
    if (!following(ag)) continue;
    StepState& s = steps[i];
    const bool near =
        ag.ncorners == 0 || dtVdist2DSqr(ag.npos, ag.cornerVerts) < kCornerNear * kCornerNear;
    if (near || s.cornersFrom != ag.corridor.getFirstPoly() ||
        (crowdFrame + i) % kCornerFrames == 0) {
      catchUp(ag);
      ag.ncorners = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys,
                                            DT_CROWDAGENT_MAX_CORNERS, query, &filter);
      s.cornersFrom = ag.corridor.getFirstPoly();
    }
  }

  // Wanted velocity: along the path, slowing at its end, kept apart from neighbours.
  for (const int at : walkers) {
    const size_t i = size_t(at);
    dtCrowdAgent& ag = agentAt(i);
    if (ag.targetState == DT_CROWDAGENT_TARGET_NONE) continue;
    float dvel[3] = {0, 0, 0};
    if (ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
      dtVcopy(dvel, ag.targetPos);
      ag.desiredSpeed = dtVlen(ag.targetPos);
    } else {
      if (ag.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS)
        smoothSteer(ag, dvel);
      else
        straightSteer(ag, dvel);
      const float slowDown = ag.params.radius * 2;
      ag.desiredSpeed = ag.params.maxSpeed;
      dtVscale(dvel, dvel, ag.desiredSpeed * distanceToGoal(ag, slowDown) / slowDown);
    }
    if (ag.params.updateFlags & DT_CROWD_SEPARATION) {
      const float dist = ag.params.collisionQueryRange, inv = 1.0f / dist;
      float w = 0, disp[3] = {0, 0, 0};
      for (int j = 0; j < ag.nneis; ++j) {
        const dtCrowdAgent& nei = agentAt(size_t(ag.neis[j].idx));
        float diff[3];
        dtVsub(diff, ag.npos, nei.npos);
        diff[1] = 0;
        const float d2 = dtVlenSqr(diff);
        if (d2 < 0.00001f || d2 > dist * dist) continue;
        const float d = std::sqrt(d2);
        dtVmad(disp, disp, diff, ag.params.separationWeight * (1.0f - d2 * inv * inv) / d);
        w += 1.0f;
      }
      if (w > 0.0001f) {
        dtVmad(dvel, dvel, disp, 1.0f / w);
        const float speedSqr = dtVlenSqr(dvel), wanted = ag.desiredSpeed * ag.desiredSpeed;
        if (speedSqr > wanted) dtVscale(dvel, dvel, wanted / speedSqr);
      }
    }
    dtVcopy(ag.dvel, dvel);
  }

  // Avoidance: a velocity near the wanted one that keeps clear of neighbours and walls.
  const dtObstacleAvoidanceParams& avoid = *crowd->getObstacleAvoidanceParams(0);
  for (const int at : walkers) {
    const size_t i = size_t(at);
    dtCrowdAgent& ag = agentAt(i);
    StepState& st = steps[i];
    st.avoiding = ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE;
    if (!st.avoiding) {
      dtVcopy(ag.nvel, ag.dvel);
      continue;
    }
    if (!st.avoidsNow) continue;
    avoidance->reset();
    for (int j = 0; j < ag.nneis; ++j) {
      const dtCrowdAgent& nei = agentAt(size_t(ag.neis[j].idx));
      avoidance->addCircle(nei.npos, nei.params.radius, nei.vel, nei.dvel);
    }
    for (int j = 0; j < ag.boundary.getSegmentCount(); ++j) {
      const float* s = ag.boundary.getSegment(j);
      if (dtTriArea2D(ag.npos, s, s + 3) < 0.0f) continue;
      avoidance->addSegment(s, s + 3);
    }
    avoidance->sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel,
                                      ag.nvel, &avoid);
  }

  for (const int at : walkers) integrate(agentAt(size_t(at)), dt);

  // Overlapping agents push each other apart, a few rounds.
  for (int iter = 0; iter < kCollisionIterations; ++iter) {
    for (const int at : walkers) {
      const size_t i = size_t(at);
      dtCrowdAgent& ag = agentAt(i);
      dtVset(ag.disp, 0, 0, 0);
      float w = 0;
      for (int j = 0; j < ag.nneis; ++j) {
        const int other = ag.neis[j].idx;
        const dtCrowdAgent& nei = agentAt(size_t(other));
        float diff[3];
        dtVsub(diff, ag.npos, nei.npos);
        diff[1] = 0;
        const float reach = ag.params.radius + nei.params.radius;
        float d = dtVlenSqr(diff);
        if (d > reach * reach) continue;
        d = std::sqrt(d);
        float pen;
        if (d < 0.0001f) {
          // On top of each other: part sideways, each to its own side.
          if (int(i) > other)
            dtVset(diff, -ag.dvel[2], 0, ag.dvel[0]);
          else
            dtVset(diff, ag.dvel[2], 0, -ag.dvel[0]);
          pen = 0.01f;
        } else {
          pen = (1.0f / d) * ((reach - d) * 0.5f) * kCollisionResolve;
        }
        dtVmad(ag.disp, ag.disp, diff, pen);
        w += 1.0f;
      }
      if (w > 0.0001f) dtVscale(ag.disp, ag.disp, 1.0f / w);
    }
    for (const int at : walkers)
      dtVadd(agentAt(size_t(at)).npos, agentAt(size_t(at)).npos, agentAt(size_t(at)).disp);
  }

  // Onto the mesh. Within the polygon it stood on an agent only takes the floor's height;
  // its corridor catches up when it leaves the polygon or its corners are looked for.
  for (const int at : walkers) {
    const size_t i = size_t(at);
    dtCrowdAgent& ag = agentAt(i);
    StepState& st = steps[i];
    if (!dtVequal(ag.npos, st.settled) && !standsOn(ag.corridor.getFirstPoly(), ag.npos)) {
      ag.corridor.movePosition(ag.npos, query, &filter);
      dtVcopy(ag.npos, ag.corridor.getPos());
    }
    dtVcopy(st.settled, ag.npos);
    if (!following(ag)) {
      ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
      ag.partial = false;
    }
  }
}

}  // namespace engine
