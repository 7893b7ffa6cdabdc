#pragma once
// Navigation: mesh build, the navigation system and its agents.
//
//   engine::NavBuildSettings settings;
//   settings.agentRadius = 0.2f;
//   settings.agentHeight = 1.0f;
//   auto sources = engine::collectNavSources(walkableLayers);   // colliders of those layers
//   auto data = engine::buildNavMesh(settings, sources, engine::Bounds{{0, 0, 0},
//   engine::Vec3(5000)},
//                                    origin, rotation);
//   auto& nav = engine::NavSystem::get();
//   engine::NavMeshInstance mesh = nav.add(data);              // agents walk on it at once
//   ...
//   nav.remove(mesh);                                           // and onto the next one added
//
//   auto* agent = pet->addComponent<engine::NavAgent>();
//   agent->speed = 3;
//   agent->setDestination(target);      // agent->remainingDistance(), setStopped(), warp()
//   if (auto p = nav.samplePosition(point, 1.0f)) point = p->position;
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/nav_types.h"
