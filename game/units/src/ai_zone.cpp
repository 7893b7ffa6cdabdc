/*
 * Turns a box collider into the list of points a zone offers. Build reads the box's bounds, fills
 * the list with either a hex grid over the inside or rows along the border, and then switches the
 * box off. Both layouts test points against the same closed box, height included.
 */
#include "game/units/ai_zone.h"

#include "engine/data/registry.h"
#include "engine/physics/collider.h"
#include "game/units/hex.h"
#include "units_types_internal.h"

namespace petshop {

namespace {

// Closed box test, matching the engine's bounds.
bool inBox(const engine::Vec3& c, const engine::Vec3& e, const engine::Vec3& p) {
  const engine::Vec3 lo = c - e, hi = c + e;
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

}  // namespace

std::vector<engine::Vec3> AIZone::HexGrid(const engine::Vec3& origin, const engine::Vec3& c,
                                          const engine::Vec3& e, float gridSize) {
  std::vector<engine::Vec3> out{origin};  // the centre is kept untested
  constexpr auto dirs = Hex::Neighbors();
  for (int32_t k = 1;; ++k) {
    bool added = false;
    // Ring k starts k cells out and walks six sides of k steps, so ring 1 visits 6 cells and ring
    // 2 visits 12.
    Hex cell = Hex::zero() + dirs[4] * k;
    for (int i = 0; i < 6; ++i) {
      for (int32_t j = 0; j < k; ++j) {
        const engine::Vec3 p = origin + cell.Position(gridSize, true);
        if (inBox(c, e, p)) {
          out.push_back(p);
          added = true;
        }
        cell = cell + dirs[size_t(i)];
      }
    }
    // The first ring with no point inside ends the search. If ring 1 already misses the box, the
    // result is the origin alone.
    if (!added) break;
    // A degenerate size would never leave the box.
    if (!(gridSize > 0)) break;
  }
  return out;
}

std::vector<engine::Vec3> AIZone::BorderGrid(const engine::Vec3& c, const engine::Vec3& e,
                                             float g) {
  // The middles of the four sides, each pulled in by g from its face.
  const engine::Vec3 m1 = c - engine::Vec3(e.x - g, 0, 0), m2 = c + engine::Vec3(e.x - g, 0, 0);
  const engine::Vec3 m3 = c + engine::Vec3(0, 0, e.z - g), m4 = c - engine::Vec3(0, 0, e.z - g);
  std::vector<engine::Vec3> out{m1, m2, m3, m4};
  auto walk = [&](engine::Vec3 m, engine::Vec3 d) {
    // Points stand 2g apart. With a half-size of 3 and g = 0.5, a walk from a middle at 0 adds 1,
    // 2 and 3, then drops 3 and keeps 1 and 2.
    const engine::Vec3 step = d * (2 * g);
    if (!(g > 0)) return;  // no spacing: nothing to walk
    for (engine::Vec3 q = m + step; inBox(c, e, q); q += step) out.push_back(q);
    if (!out.empty()) out.pop_back();  // the point nearest the corner
  };
  const engine::Vec3 px(1, 0, 0), pz(0, 0, 1);
  walk(m1, pz), walk(m1, -pz), walk(m2, pz), walk(m2, -pz);
  walk(m3, -px), walk(m3, px), walk(m4, -px), walk(m4, px);
  return out;
}

void AIZone::remapReferences(const engine::CloneMap& map) {
  // A cloned zone must use its own collider, otherwise Build would measure and disable the
  // original's.
  bc = map.map(bc);
}

void AIZone::Build() {
  if (!bc) bc = object().getComponent<engine::BoxCollider>();
  engine::BoxCollider* box = bc.get();
  if (!box) {
    engine::Log::error("AIZone on '" + object().name() +
                       "': no BoxCollider on the object; the zone "
                       "keeps only its centre");
    points_ = {transform().position()};
    return;
  }
  const engine::Bounds b = box->bounds();
  if (gridType == GridType::Hex)
    points_ = HexGrid(transform().position(), b.center, b.extents, gridSize);
  else
    points_ = BorderGrid(b.center, b.extents, gridSize);
  // The box only describes the area, so it stops taking part in physics once the points exist.
  box->setEnabled(false);
}

void RegisterAIZoneType() {
  engine::registerComponent<AIZone>("AIZone", [](auto& t) {
    t.field("gridSize", &AIZone::gridSize)
        .field("gridType", &AIZone::gridType)
        .field("bc", &AIZone::bc);
  });
}

}  // namespace petshop
