/*
 * Turns triangles into a tiled Detour navigation mesh. Triangles are first gathered into one
 * shared vertex and index list, where each source is a range of indices with a flag for closed
 * shapes. The build then moves the vertices into a build frame, cuts the covered area into square
 * tiles and runs the Recast steps for each tile on a few threads. Each finished tile is one Detour
 * data blob, handed to the result object, which frees it. If one tile fails, the whole build gives
 * up its tiles, so a result holds either every walkable tile or none.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/threading.h"
#include "engine/physics/physics_world.h"

namespace engine {

// ---- sources ----------------------------------------------------------------------------

void NavSources::addTriangles(const std::vector<Vec3>& v, const std::vector<uint32_t>& idx,
                              bool solid) {
  // Incoming indices count from the caller's own first vertex, so they are shifted past the
  // vertices already stored: with 8 vertices present, index 2 becomes 10.
  const uint32_t base = uint32_t(vertices.size());
  const uint32_t first = uint32_t(indices.size());
  vertices.insert(vertices.end(), v.begin(), v.end());
  for (uint32_t i : idx) indices.push_back(base + i);
  sources.push_back({first, uint32_t(indices.size()) - first, solid});
  ++sourceCount;
}

// Each accepted collider becomes one source range. Without a current engine or a physics world the
// result is empty, which the build reports as having no source triangles.
NavSources collectNavSources(uint32_t layerMask) {
  NavSources out;
  Engine* e = Engine::current();
  if (!e) return out;
  auto* world = e->findService<PhysicsWorld>();
  if (!world) return out;
  for (Collider* c : world->colliders()) {
    const int layer = c->layer();
    // The range test has to come before the shift, because shifting a 32-bit mask by a negative
    // amount or by more than 31 is undefined.
    if (c->isTrigger || layer < 0 || layer > 31 || !((layerMask >> layer) & 1u)) continue;
    const uint32_t first = uint32_t(out.indices.size());
    c->appendTriangles(out.vertices, out.indices);
    // The count is taken from how far the index list grew, so a collider that appends nothing
    // leaves an empty range. Mesh shapes may be open surfaces, so they are not marked solid and
    // their insides are not filled.
    out.sources.push_back(
        {first, uint32_t(out.indices.size()) - first, c->shape() != Collider::Shape::Mesh});
    ++out.sourceCount;
  }
  return out;
}

// ---- data -------------------------------------------------------------------------------

NavMeshData::~NavMeshData() {
  // The blobs come from Detour's allocator through dtCreateNavMeshData, so they must go back
  // through dtFree and not delete.
  for (auto& t : tiles_) dtFree(t.data);
}

namespace {

// Recast objects freed on every path out of the build.
struct RecastScratch {
  // Each pointer stays null until its step has run; the Recast free functions accept null, so an
  // early return needs no cleanup of its own.
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// The tile's arrays inside one Detour data blob (the layout Detour itself reads).
struct TileView {
  dtMeshHeader* header;
  float* verts;
  dtPoly* polys;
  dtPolyDetail* detailMeshes;
  float* detailVerts;
  dtBVNode* bvTree;
};

// Walks the blob section by section, each padded to 4 bytes, with sizes from the header. The
// pointers lead into the blob itself, so they are valid only as long as it is.
TileView viewTile(unsigned char* data) {
  TileView v{};
  v.header = reinterpret_cast<dtMeshHeader*>(data);
  const dtMeshHeader& h = *v.header;
  unsigned char* d = data + dtAlign4(sizeof(dtMeshHeader));
  v.verts = reinterpret_cast<float*>(d);
  d += dtAlign4(sizeof(float) * 3 * h.vertCount);
  v.polys = reinterpret_cast<dtPoly*>(d);
  d += dtAlign4(sizeof(dtPoly) * h.polyCount);
  // The links and, further down, the detail triangles get no pointer but must still be stepped
  // over, or every later section would be read from the wrong place.
  d += dtAlign4(sizeof(dtLink) * h.maxLinkCount);
  v.detailMeshes = reinterpret_cast<dtPolyDetail*>(d);
  d += dtAlign4(sizeof(dtPolyDetail) * h.detailMeshCount);
  v.detailVerts = reinterpret_cast<float*>(d);
  d += dtAlign4(sizeof(float) * 3 * h.detailVertCount);
  d += dtAlign4(sizeof(unsigned char) * 4 * h.detailTriCount);
  v.bvTree = reinterpret_cast<dtBVNode*>(d);
  return v;
}

// Fills the inside of a closed convex shape with unwalkable spans. Recast rasterises
// surfaces only, so a box standing on the floor would otherwise leave the floor under it
// walkable wherever the box is taller than an agent.
void fillSolid(rcContext& ctx, rcHeightfield& hf, const rcConfig& cfg, const float* verts,
               const int* tris, const NavSources::Source& src, size_t triLimit, float agentHeight) {
  // Source ranges count indices while this loop counts triangles, hence the division by 3. The end
  // is capped at the number of triangles kept.
  const uint32_t firstTri = src.firstIndex / 3,
                 triEnd = std::min<uint32_t>(firstTri + src.indexCount / 3, uint32_t(triLimit));
  if (firstTri >= triEnd) return;
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (uint32_t t = firstTri; t < triEnd; ++t)
    for (int k = 0; k < 3; ++k) {
      const float* v = &verts[tris[t * 3 + k] * 3];
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
    }
  if (hi[1] - lo[1] < agentHeight) return;  // no room inside for an agent anyway
  // The shape's box becomes a range of cells clipped to this tile's grid. With cells of 0.25, a
  // box starting 1.1 from the grid edge begins in cell 4. A shape outside the tile gives an empty
  // range, so the loops do nothing.
  const int x0 = std::max(0, int(std::floor((lo[0] - cfg.bmin[0]) / cfg.cs)));
  const int x1 = std::min(cfg.width - 1, int(std::floor((hi[0] - cfg.bmin[0]) / cfg.cs)));
  const int z0 = std::max(0, int(std::floor((lo[2] - cfg.bmin[2]) / cfg.cs)));
  const int z1 = std::min(cfg.height - 1, int(std::floor((hi[2] - cfg.bmin[2]) / cfg.cs)));
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const float px = cfg.bmin[0] + (float(x) + 0.5f) * cfg.cs,
                  pz = cfg.bmin[2] + (float(z) + 0.5f) * cfg.cs;
      float ymin = 1e30f, ymax = -1e30f;
      for (uint32_t t = firstTri; t < triEnd; ++t) {
        const float* a = &verts[tris[t * 3] * 3];
        const float* b = &verts[tris[t * 3 + 1] * 3];
        const float* c = &verts[tris[t * 3 + 2] * 3];
        // Where the vertical line through the cell centre meets the triangle, if it does.
        const float d = (b[2] - c[2]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[2] - c[2]);
        if (std::abs(d) < 1e-12f) continue;  // an upright triangle
        // u, v and 1 - u - v are the weights of a, b and c at the cell centre, seen from above. A
        // centre on an edge shared by two triangles counts for both, which does no harm as only
        // the lowest and highest hits are kept.
        const float u = ((b[2] - c[2]) * (px - c[0]) + (c[0] - b[0]) * (pz - c[2])) / d;
        const float v = ((c[2] - a[2]) * (px - c[0]) + (a[0] - c[0]) * (pz - c[2])) / d;
        if (u < 0 || v < 0 || u + v > 1) continue;
        const float y = u * a[1] + v * b[1] + (1 - u - v) * c[1];
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
      }
      // Also skips columns that hit nothing, since ymax then still lies far below ymin.
      if (!(ymax > ymin)) continue;
      // The bottom rounds down and the top rounds up, so the span covers the whole hit range. With
      // a cell height of 0.125, hits at 0.3 and 1.0 give voxels 2 to 8.
      const int smin =
          std::clamp(int(std::floor((ymin - cfg.bmin[1]) / cfg.ch)), 0, RC_SPAN_MAX_HEIGHT);
      const int smax =
          std::clamp(int(std::ceil((ymax - cfg.bmin[1]) / cfg.ch)), smin + 1, RC_SPAN_MAX_HEIGHT);
      // When spans merge and their tops lie within the climb limit, Recast keeps the higher area
      // id, so the shape's walkable top survives being joined with this unwalkable filling.
      rcAddSpan(&ctx, hf, x, z, (unsigned short)smin, (unsigned short)smax, RC_NULL_AREA,
                cfg.walkableClimb);
    }
}

}  // namespace

// A radius of 0.6 gives voxels of 0.25, so the radius then spans 3 of them after rounding up; a
// radius of 0.1 gives voxels of 0.1.
float navVoxelSize(const NavBuildSettings& s) {
  // One voxel per agent radius keeps the walls exactly a radius away and a level-sized
  // build within a few milliseconds; finer grids cost with the square of the ratio.
  return s.voxelSize > 0 ? s.voxelSize : std::clamp(s.agentRadius, 0.01f, 0.25f);
}

// The returned pointer is not null even on failure: the object then carries the settings and frame
// but no tiles, and the reason goes to `error` if one was passed. On success `error` is left
// untouched.
std::shared_ptr<NavMeshData> buildNavMesh(const NavBuildSettings& s, const NavSources& sources,
                                          const Bounds& localBounds, const Vec3& origin,
                                          const Quat& rotationIn, std::string* error) {
  std::shared_ptr<NavMeshData> out(new NavMeshData());
  const Quat rotation = glm::normalize(rotationIn);
  out->settings_ = s;
  out->origin_ = origin;
  out->rotation_ = rotation;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return out;
  };
  // Written as negated comparisons so that NaN is refused as well.
  if (!(s.agentRadius > 0) || !(s.agentHeight > 0))
    return fail("agent radius and height must be above 0 (radius " + std::to_string(s.agentRadius) +
                ", height " + std::to_string(s.agentHeight) + ")");
  const size_t triCount = sources.indices.size() / 3;
  if (triCount == 0 || sources.vertices.empty()) return fail("no source triangles");

  // Sources into the build frame.
  const Quat toLocal = glm::inverse(rotation);
  std::vector<float> verts(sources.vertices.size() * 3);
  Vec3 gLo(1e30f), gHi(-1e30f);
  for (size_t i = 0; i < sources.vertices.size(); ++i) {
    const Vec3 l = toLocal * (sources.vertices[i] - origin);
    verts[i * 3] = l.x, verts[i * 3 + 1] = l.y, verts[i * 3 + 2] = l.z;
    gLo = glm::min(gLo, l), gHi = glm::max(gHi, l);
  }
  std::vector<int> tris(triCount * 3);
  const uint32_t nv = uint32_t(sources.vertices.size());
  size_t kept = 0;
  for (size_t t = 0; t < triCount; ++t) {
    const uint32_t a = sources.indices[t * 3], b = sources.indices[t * 3 + 1],
                   c = sources.indices[t * 3 + 2];
    // Dropping a triangle moves the later ones forward, after which the source ranges no longer
    // fit the list. Comparing `kept` with `triCount` below detects this.
    if (a >= nv || b >= nv || c >= nv) continue;
    tris[kept * 3] = int(a), tris[kept * 3 + 1] = int(b), tris[kept * 3 + 2] = int(c);
    ++kept;
  }
  // What gets rasterised: everything but the undersides of solid shapes, which only ever
  // face the floor they stand on (their insides are filled below when that matters), and
  // would double the spans of every floor column.
  std::vector<char> solidTri(kept, 0);
  // If a triangle was dropped, no triangle counts as solid and undersides are rasterised like the
  // rest.
  if (kept == triCount)  // the source ranges still match the triangle list
    for (const auto& src : sources.sources)
      for (size_t t = src.firstIndex / 3;
           t < std::min<size_t>((src.firstIndex + src.indexCount) / 3, kept); ++t)
        solidTri[t] = src.solid;
  std::vector<int> raster;
  raster.reserve(kept * 3);
  for (size_t t = 0; t < kept; ++t) {
    const float* a = &verts[tris[t * 3] * 3];
    const float* b = &verts[tris[t * 3 + 1] * 3];
    const float* c = &verts[tris[t * 3 + 2] * 3];
    // The up component of the (counter-clockwise) face normal.
    const float ny = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
    // For a = (0,0,0), b = (0,0,1), c = (1,0,0) ny is 1, facing up; swapping b and c gives -1. The
    // small margin keeps upright sides, whose ny is about 0.
    if (solidTri[t] && ny < -1e-6f) continue;
    raster.insert(raster.end(), {tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]});
  }
  const int rasterCount = int(raster.size() / 3);

  // The build area is the overlap of the requested bounds and the geometry. Equal heights are
  // allowed, because a single flat floor has no thickness, but the area needs some width in x and
  // z.
  const Vec3 bLo = glm::max(localBounds.min(), gLo), bHi = glm::min(localBounds.max(), gHi);
  if (kept == 0 || bLo.x >= bHi.x || bLo.z >= bHi.z || bLo.y > bHi.y)
    return fail("the sources lie outside the build bounds");

  // Voxel grid and agent limits in voxels.
  rcConfig base{};
  base.cs = navVoxelSize(s);
  base.ch = base.cs * 0.5f;
  // Level ground alone is accepted at 0 degrees (a strict test would reject even that).
  base.walkableSlopeAngle = std::clamp(s.agentSlope, 0.1f, 89.9f);
  // Each limit rounds to the cautious side: height and radius up, climb down. With cs 0.25 and ch
  // 0.125, a height of 1.8 becomes 15 voxels, a climb of 0.4 becomes 3 and a radius of 0.4 becomes
  // 2. Recast needs a height of at least 3.
  base.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / base.ch)));
  base.walkableClimb = std::max(0, int(std::floor(s.agentClimb / base.ch)));
  base.walkableRadius = int(std::ceil(s.agentRadius / base.cs));
  base.maxEdgeLen = int(12.0f / base.cs);
  base.maxSimplificationError = 1.3f;
  // Areas are counted in cells, so 1 square unit at a voxel size of 0.25 is 16 cells.
  base.minRegionArea = int(std::max(0.0f, s.minRegionArea) / (base.cs * base.cs));
  base.mergeRegionArea = 400;
  base.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  base.detailSampleDist = base.cs * 6.0f;
  base.detailSampleMaxError = base.ch;
  // Tiles of one grid shared by every mesh built with this voxel size, each with a border
  // wide enough that erosion and region edges match across tile seams.
  base.tileSize = kNavTileCells;
  base.borderSize = base.walkableRadius + 3;
  base.width = base.height = base.tileSize + 2 * base.borderSize;
  const float tileWidth = base.cs * float(base.tileSize);
  const float gridOrigin = navGridOrigin(tileWidth);
  // Tile numbers follow from the position in the build frame, not from where the sources begin, so
  // the same place gets the same tile number in each build with this voxel size and frame.
  const int tx0 = int(std::floor((bLo.x - gridOrigin) / tileWidth));
  const int tx1 = int(std::floor((bHi.x - gridOrigin) / tileWidth));
  const int tz0 = int(std::floor((bLo.z - gridOrigin) / tileWidth));
  const int tz1 = int(std::floor((bHi.z - gridOrigin) / tileWidth));
  if (tx0 < 0 || tz0 < 0 || tx1 >= 2 * kNavGridHalfTiles || tz1 >= 2 * kNavGridHalfTiles)
    return fail("the sources reach beyond the navigation grid (" +
                std::to_string(kNavGridHalfTiles * tileWidth) + " units from the origin)");
  // Multiplied as doubles because the product of two large tile counts could overflow an int.
  if (double(tx1 - tx0 + 1) * double(tz1 - tz0 + 1) > kNavMaxTilesPerMesh)
    return fail("the build area needs more than " + std::to_string(kNavMaxTilesPerMesh) +
                " tiles at voxel size " + std::to_string(base.cs));

  // One tile's work and result. A job with neither data nor error is a tile without walkable
  // ground.
  struct Job {
    int tx, tz;
    unsigned char* data = nullptr;
    int size = 0, polys = 0;
    std::string error;
  };
  std::vector<Job> jobs;
  for (int tz = tz0; tz <= tz1; ++tz)
    for (int tx = tx0; tx <= tx1; ++tx) {
      Job job;
      job.tx = tx, job.tz = tz;
      jobs.push_back(job);
    }

  const bool solidInfo = kept == triCount;  // the source ranges still match the triangles
  // One entry per triangle in `raster`, not in `tris`. The slopes are judged once here, and the
  // tile builds only read the result.
  std::vector<unsigned char> areas(rasterCount, 0);
  {
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, base.walkableSlopeAngle, verts.data(), int(nv), raster.data(),
                            rasterCount, areas.data());
  }
  // Runs on several threads at once: it reads the shared arrays and writes only to its own job.
  // Errors are stored in the job and gathered after the threads have joined.
  auto buildTile = [&](Job& job) {
    rcConfig cfg = base;
    // The grid starts a border's width before the tile. With a border of 5 cells of 0.25 that is
    // 1.25 units. The lowest height is the same for all tiles, so heights round alike on both
    // sides of a seam.
    cfg.bmin[0] = gridOrigin + float(job.tx) * tileWidth - float(cfg.borderSize) * cfg.cs;
    cfg.bmin[1] = bLo.y;
    cfg.bmin[2] = gridOrigin + float(job.tz) * tileWidth - float(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = cfg.bmin[0] + float(cfg.width) * cfg.cs;
    // Room above the highest surface for the agent, so its top spans are closed off.
    cfg.bmax[1] = bHi.y + s.agentHeight;
    cfg.bmax[2] = cfg.bmin[2] + float(cfg.height) * cfg.cs;
    rcContext ctx(false);
    RecastScratch r;
    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                         cfg.cs, cfg.ch))
      return void(job.error = "out of memory for the height field");
    if (!rcRasterizeTriangles(&ctx, verts.data(), int(nv), raster.data(), areas.data(), rasterCount,
                              *r.solid, cfg.walkableClimb))
      return void(job.error = "rasterising failed");
    // Filling must come before the filters and the compact field, which judge headroom and ledges
    // by the gaps between spans. It relies on the source ranges, so it is left out when a triangle
    // was dropped.
    if (solidInfo)
      for (const auto& src : sources.sources)
        if (src.solid)
          fillSolid(ctx, *r.solid, cfg, verts.data(), tris.data(), src, kept, s.agentHeight);
    // This filter can make spans walkable again, so it runs before the ledge filter, whose verdict
    // it would otherwise override.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
    r.chf = rcAllocCompactHeightfield();
    if (!r.chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf))
      return void(job.error = "compacting the height field failed");
    // The compact field holds what the later steps need, so this memory is released early. The
    // pointer must be cleared, or RecastScratch would free it a second time.
    rcFreeHeightField(r.solid);
    r.solid = nullptr;
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf))
      return void(job.error = "eroding failed");
    bool regions;
    // Watershed regions grow from the distance field, so it has to be built first; the monotone
    // partition works without one.
    if (s.partition == NavPartition::Watershed)
      regions =
          rcBuildDistanceField(&ctx, *r.chf) &&
          rcBuildRegions(&ctx, *r.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
    else
      regions = rcBuildRegionsMonotone(&ctx, *r.chf, cfg.borderSize, cfg.minRegionArea,
                                       cfg.mergeRegionArea);
    if (!regions) return void(job.error = "regions failed");
    r.cset = rcAllocContourSet();
    if (!r.cset ||
        !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset))
      return void(job.error = "contours failed");
    if (r.cset->nconts == 0) return;  // nothing walkable in this tile
    r.pmesh = rcAllocPolyMesh();
    if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh))
      return void(job.error = "polygons failed");
    r.dmesh = rcAllocPolyMeshDetail();
    if (!r.dmesh || !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *r.dmesh))
      return void(job.error = "the detail mesh failed");
    if (r.pmesh->npolys == 0) return;
    // Detour's query filter passes over polygons whose flags match none of its include bits, so
    // each polygon needs a flag set to be usable. Recast's walkable id is mapped to area 0.
    for (int i = 0; i < r.pmesh->npolys; ++i) {
      if (r.pmesh->areas[i] == RC_WALKABLE_AREA) r.pmesh->areas[i] = 0;
      r.pmesh->flags[i] = 1;
    }
    dtNavMeshCreateParams p{};
    p.verts = r.pmesh->verts;
    p.vertCount = r.pmesh->nverts;
    p.polys = r.pmesh->polys;
    p.polyAreas = r.pmesh->areas;
    p.polyFlags = r.pmesh->flags;
    p.polyCount = r.pmesh->npolys;
    p.nvp = r.pmesh->nvp;
    p.detailMeshes = r.dmesh->meshes;
    p.detailVerts = r.dmesh->verts;
    p.detailVertsCount = r.dmesh->nverts;
    p.detailTris = r.dmesh->tris;
    p.detailTriCount = r.dmesh->ntris;
    // Detour takes these in world units, unlike the voxel counts given to Recast.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = job.tx;
    p.tileY = job.tz;
    // Recast has already taken the border off these bounds while building the contours, so they
    // describe the tile alone.
    rcVcopy(p.bmin, r.pmesh->bmin);
    rcVcopy(p.bmax, r.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &job.data, &job.size))
      return void(job.error = "packing the tile failed (too many polygons?)");
    job.polys = r.pmesh->npolys;
  };

  // Tiles are independent: build them on a few threads, all joined before returning.
  const unsigned wanted =
      s.threads > 0 ? unsigned(s.threads) : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  // Counts the calling thread too, and never exceeds the number of tiles. Without thread support
  // the caller builds them all.
  const unsigned workers =
      kThreadsAvailable ? std::min<unsigned>(unsigned(jobs.size()), wanted) : 1u;
  // Each thread takes the next unclaimed job number, so a tile is built exactly once and slow
  // tiles do not hold up the others.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) buildTile(jobs[i]);
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works as well: 4 workers mean 3 extra threads.
  for (unsigned i = 1; i < workers; ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();

  std::string firstError;
  // Going through the jobs in list order keeps the tile order, and which error is reported,
  // independent of thread timing.
  for (auto& job : jobs) {
    if (!job.error.empty() && firstError.empty())
      firstError =
          "tile " + std::to_string(job.tx) + "," + std::to_string(job.tz) + ": " + job.error;
    if (!job.data) continue;
    out->tiles_.push_back({job.data, job.size});
    out->polygons_ += job.polys;
  }
  // Tiles that did succeed are freed here, and the list must be emptied so that the destructor
  // does not free them again.
  if (!firstError.empty()) {
    for (auto& t : out->tiles_) dtFree(t.data);
    out->tiles_.clear();
    out->polygons_ = 0;
    return fail(firstError);
  }
  if (out->tiles_.empty()) return fail("nothing walkable");
  out->tileWidth_ = tileWidth;

  // World box around the polygons.
  Vec3 lo(1e30f), hi(-1e30f);
  // Each vertex is turned into the world before it is measured, so the box fits the world axes
  // even when the build frame is rotated.
  for (auto& t : out->tiles_) {
    const TileView v = viewTile(t.data);
    for (int i = 0; i < v.header->vertCount; ++i) {
      const Vec3 w =
          rotation * Vec3(v.verts[i * 3], v.verts[i * 3 + 1], v.verts[i * 3 + 2]) + origin;
      lo = glm::min(lo, w), hi = glm::max(hi, w);
    }
  }
  out->bounds_ = Bounds::fromMinMax(lo, hi);
  return out;
}

}  // namespace engine
