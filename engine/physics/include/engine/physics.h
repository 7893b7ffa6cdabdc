#pragma once
// Physics: colliders, the collision world and its queries, triggers, the character controller.
//
//   auto* pen = engine.createObject("Pen");
//   pen->setLayer(engine::Layers::define("Aviary"));
//   auto* zone = pen->addComponent<engine::BoxCollider>();
//   zone->size = {4, 2, 4};
//   zone->isTrigger = true;            // components of the pen and of whatever walks in get
//                                      // onTriggerEnter / Stay (each fixed step) / Exit
//   auto* hero = engine.createObject("Hero");
//   auto* body = hero->addComponent<engine::CharacterController>();
//   body->move(velocity * dt);         // slides along walls; body->isGrounded()
//
//   auto& world = engine::PhysicsWorld::get();
//   if (auto hit = world.raycast(from, dir, 5.0f, engine::Layers::mask({"Wall"})))
//     use(hit->point, hit->normal, hit->collider);
//   for (auto& h : world.sphereCastAll(at, radius, engine::kUp, length)) see(h.collider);
#include "engine/physics/bounds.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
