#pragma once
// Engine data: scene, template and data-asset files, the resource folder, the scene manager
// and the asset check. File formats: docs/asset-format.md.
//
//   struct Feeder : engine::Component {
//     float interval = 2;                              // seconds, > 0
//     engine::Ref<engine::SceneObject> bowl;           // "#bowl" in the file
//     std::shared_ptr<const engine::Template> treat;   // "@templates/Treat"
//   };
//   engine::registerComponent<Feeder>("Feeder", [](auto& t) {
//     t.field("interval", &Feeder::interval).field("bowl", &Feeder::bowl);
//     t.field("treat", &Feeder::treat);
//   });
//
//   // scenes/Shop.json:
//   //   {"format": "scene", "objects": [
//   //     {"name": "Bowl", "id": "bowl"},
//   //     {"name": "Feeder", "components": [{"type": "Feeder",
//   //       "fields": {"interval": 1.5, "bowl": "#bowl", "treat": "@templates/Treat"}}]}]}
//   auto load = engine::SceneManager::of(engine).loadSceneAsync("Shop");
//   load->completed += [](engine::SceneOperation& op) {
//     if (op.failed()) engine::Log::error(op.error());  // already logged; one line
//   };
//
//   if (auto settings = engine::Resources::loadText("ProjectSettings")) { ... }
//   engine::SceneObject* treat = feeder->treat->instantiate(feeder->bowl.get());
//
// Everything here is main-thread only.

#include "engine/data/asset_check.h"
#include "engine/data/curve.h"
#include "engine/data/data_asset.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "engine/data/scene_file.h"
#include "engine/data/scene_manager.h"
#include "engine/data/template.h"
