#pragma once
// The game's tuning asset. The running game reads none of it: the hero and the camera carry
// their own fields of the same names on their scene objects.

#include "engine/core.h"
#include "engine/data/data_asset.h"

namespace petshop::DATA {

class Settings : public engine::DataAsset {
 public:
  float playerMoveSpeed = 1;
  float playerGravity = 1;
  float playerRotationSpeed = 10;
  engine::Vec3 mapCameraOffset{0, 10, 5};
  engine::Vec3 mapCameraAngle{60, 0, 0};  // Euler degrees
  float mapCameraFollowSpeed = 5;
  float battleStartDistance = 5;
  float battleEndDistance = 10;
  float battleStateCheckTime = 1;
  float dropDist = 1;
  float dropPickupDist = 2;
};

}  // namespace petshop::DATA
