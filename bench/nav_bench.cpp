// Navigation mesh build on the stand-in level beside a bare Recast build of the same
// triangles, and a crowd of 500 agents walking to random points.

#include <benchmark/benchmark.h>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "stand_in_level.h"

namespace {

using namespace engine;

// The level's build: agent 0.2 x 1, level ground only, origin one unit down, one degree.
NavBuildSettings levelSettings(const benchmark::State* state = nullptr) {
  NavBuildSettings s;
  if (state) {
    s.voxelSize = float(state->range(0)) / 100.0f;
    s.partition = state->range(1) ? NavPartition::Monotone : NavPartition::Watershed;
    if (state->range(2)) s.threads = int(state->range(2));
  }
  s.agentRadius = 0.2f;
  s.agentHeight = 1.0f;
  s.agentSlope = 0;
  s.agentClimb = 0;
  return s;
}
const Vec3 kOrigin(0, -1, 0);
Quat levelRotation() {
  return quatFromEuler({0, 1, 0});
}
const Bounds kBounds{{0, 0, 0}, Vec3(5000)};

struct Level {
  Engine engine;
  int layer = Layers::define("Ground");
  int colliders = bench::buildStandInLevel(engine, layer);
};

void BM_NavMeshBuild(benchmark::State& state) {
  Level level;
  NavSystem& nav = NavSystem::get();
  int polys = 0;
  for (auto _ : state) {
    // What the level does: collect from the colliders, build, swap the instance in.
    NavSources sources = collectNavSources(1u << level.layer);
    auto data = buildNavMesh(levelSettings(&state), sources, kBounds, kOrigin, levelRotation());
    NavMeshInstance inst = nav.add(data);
    polys = data->polygonCount();
    nav.remove(inst);
  }
  state.counters["polygons"] = polys;
  state.counters["colliders"] = level.colliders;
}
// Arguments: voxel size in centimetres (20 is the default for the level's agent, 7 a third
// of its radius), 1 for monotone regions or 0 for watershed, and the threads (0: the
// machine's cores, at most 8).
BENCHMARK(BM_NavMeshBuild)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{20, 7}, {1, 0}, {0, 1}})
    ->UseRealTime();

// The same triangles, already in the build frame, through Recast's own steps and Detour's
// packing with the same parameters, nothing else.
void BM_BareRecastBuild(benchmark::State& state) {
  Level level;
  NavSources sources = collectNavSources(1u << level.layer);
  const Quat toLocal = glm::inverse(levelRotation());
  std::vector<float> verts;
  for (const Vec3& v : sources.vertices) {
    const Vec3 l = toLocal * (v - kOrigin);
    verts.insert(verts.end(), {l.x, l.y, l.z});
  }
  std::vector<int> tris(sources.indices.begin(), sources.indices.end());
  const int nv = int(sources.vertices.size()), nt = int(tris.size() / 3);
  const NavBuildSettings s = levelSettings(&state);
  int polys = 0;
  for (auto _ : state) {
    rcConfig cfg{};
    cfg.cs = navVoxelSize(s);
    cfg.ch = cfg.cs * 0.5f;
    cfg.walkableSlopeAngle = 0.1f;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = 0;
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 0;
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcContext ctx(false);
    rcHeightfield* solid = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    std::vector<unsigned char> areas(nt, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt,
                            areas.data());
    rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                         cfg.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
    rcFreeHeightField(solid);
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    if (s.partition == NavPartition::Watershed) {
      rcBuildDistanceField(&ctx, *chf);
      rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    } else {
      rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    }
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                          *dmesh);
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    dtCreateNavMeshData(&p, &data, &size);
    polys = pmesh->npolys;
    dtFree(data);
    rcFreePolyMeshDetail(dmesh);
    rcFreePolyMesh(pmesh);
    rcFreeContourSet(cset);
    rcFreeCompactHeightfield(chf);
  }
  state.counters["polygons"] = polys;
}
BENCHMARK(BM_BareRecastBuild)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{20, 7}, {1, 0}, {0}})
    ->UseRealTime();

// 500 agents walking to random points of the level; one iteration is one frame's crowd
// update at 60 Hz (agents that arrive get a new point, outside the timing).
void BM_Crowd500(benchmark::State& state) {
  Level level;
  NavSystem& nav = NavSystem::get();
  nav.add(buildNavMesh(levelSettings(), collectNavSources(1u << level.layer), kBounds, kOrigin,
                       levelRotation()));
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 500; ++i) {
    auto* o = level.engine.createObject("Agent");
    o->transform().setPosition(*nav.randomPoint());
    auto* a = o->addComponent<NavAgent>();
    a->radius = 0.2f;
    a->height = 1.0f;
    a->speed = 3.0f;
    a->acceleration = 8.0f;
    a->avoidancePriority = 30 + i % 40;
    agents.push_back(a);
  }
  for (auto* a : agents) a->setDestination(*nav.randomPoint());
  // Let the first paths settle so that the figure is of walking, not of planning 500 paths.
  for (int i = 0; i < 30; ++i) nav.updateAgents(1.0f / 60.0f);
  for (auto _ : state) {
    nav.updateAgents(1.0f / 60.0f);
    state.PauseTiming();
    for (auto* a : agents)
      if (glm::length(a->position() - a->destination()) < 0.5f)
        a->setDestination(*nav.randomPoint());
    state.ResumeTiming();
  }
  state.counters["agents"] = double(nav.agentCount());
}
BENCHMARK(BM_Crowd500)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
