#pragma once
// Navigation: mesh build, the navigation system and its agents.
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
