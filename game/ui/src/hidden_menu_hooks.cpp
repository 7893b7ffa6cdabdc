#include "game/ui/hidden_menu_hooks.h"

#include "engine/core/action.h"
#include "game/save/player_data.h"
#include "quarn/ads/hidden_menu_ads_extension.h"
#include "quarn/shell/hidden_information.h"

namespace petshop {

void ConnectHiddenMenu() {
  Quarn::RegisterHiddenMenuTypes();  // the play screen's level label carries one
  Quarn::RegisterHiddenMenuAdsExtensions();
  static const char key = 0;  // one listener, however often this runs
  Quarn::HiddenInformation::OnDataCleared().Add(
      engine::Action<void()>::keyed(&key, 1, [] { PlayerData::Reset(); }));
}

}  // namespace petshop
