#pragma once
// Physics: colliders, the collision world and its queries, triggers, the character controller.
#include "engine/physics/bounds.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
