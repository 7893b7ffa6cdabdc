#pragma once
// Scene variants: a scene file that names another scene of the assets as its base and changes
// some of its components' fields, so that a variant of a level never copies the level.
//
//   {"format": "scene", "base": "Shop",
//    "overrides": [{"object": "SpawnZones/Meadow", "component": "SpawnZone",
//                   "fields": {"checkTime": 1}}],
//    "objects": [ ...added after the base's objects... ]}

#include "engine/data/registry.h"

namespace engine::detail {

// When `doc` has a "base", replaces it by the base scene's document with the overrides applied
// and the variant's own objects appended. False with the problem reported through `ctx`.
bool resolveSceneBase(DataJson& doc, ReadContext& ctx);

}  // namespace engine::detail
