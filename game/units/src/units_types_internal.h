#pragma once
// Parts of RegisterUnitsTypes that live beside the code whose headers they need.

namespace petshop {

void RegisterAIZoneType();

}  // namespace petshop
