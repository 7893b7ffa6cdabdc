#pragma once
// Registers an ability description as a data asset: the two base fields every description
// carries first, then the type's own (`more(table)`).

#include "engine/data/data_asset.h"
#include "engine/data/registry.h"
#include "game/units/ability.h"

namespace petshop {

template <class T, class F>
void registerAbility(const char* name, F&& more) {
  engine::registerDataAsset<T>(name, [&](auto& t) {
    t.field("cooldownTime", &AbilityData::cooldownTime)
        .field("animationTime", &AbilityData::animationTime);
    more(t);
  });
}

}  // namespace petshop
