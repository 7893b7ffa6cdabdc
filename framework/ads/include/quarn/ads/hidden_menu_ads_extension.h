#pragma once
// The advertising section of the hidden diagnostics menu: a line of the ad network's facts in
// the build information, a "Debug Ads" switch, and the "Ads Manager" panel with one block per
// format (readiness, last event, last serving network) and buttons to show each format and
// to move the banner, under a line on the interstitial pacing in force. While the panel is
// open the network's interstitial interval is 0, so test ads can be shown back to back;
// closing the menu puts it back, and one second later the banner follows the scene's rules
// again.
//
//   RegisterHiddenMenuAdsExtensions();  // once, before the menu opens
//
// Kinds and priorities in the menu's table: AddDebugModeToggle Utility 0, AddAdsInfo
// BuildInfo 100, OnCreateMenu GUIBlock -100, OnClosedMenu OnClosed 0.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "quarn/ads/mediation.h"
#include "quarn/shell/canvas_constructor.h"

namespace Quarn {

class HiddenMenuAdsExtension : public CanvasConstructor,
                               public std::enable_shared_from_this<HiddenMenuAdsExtension> {
 public:
  static constexpr float kRowHeight = 75;
  static constexpr float kLineHeight = 32;
  static constexpr float kBannerClearShare = 0.17f;  // of the screen height, kept for the banner

  // One block per format.
  struct AdFormat {
    Mediation::AdFormat type = Mediation::AdFormat::Banner;
    bool completeCalled = false;
    engine::Ref<engine::ui::Text> adStatus;
    engine::Ref<engine::ui::InputField> lastAdNetwork;  // a field, so the text can be copied
    engine::Ref<engine::ui::Text> adReadyInfo;
  };

  // The open panel, or null.
  static std::shared_ptr<HiddenMenuAdsExtension> instance();

  engine::Ref<RectTransform> contentRect;
  std::shared_ptr<Mediation::MediationManager> adManager;
  engine::Ref<engine::ui::Toggle> bannerDownToggle;
  std::array<AdFormat, 3> adFormats;         // by the format's number
  int32_t interstiitalInterval = 0;          // the network's interval while the panel is open
  engine::Ref<engine::ui::Text> pacingInfo;  // the interstitial pacing when the panel opened

  // ---- the menu's extensions ----
  static void AddDebugModeToggle(RectTransform& parent);
  static void AddAdsInfo(std::string& infoBuilder);
  static float OnCreateMenu(RectTransform& parent, float contentHeight);
  static void OnClosedMenu();

  // ---- what the panel's controls do ----
  // "Ad Bot|Top": the banner to the same place on the bottom (true) or top side.
  void SetBannerDown(bool down);
  // "Ad Left" (0), "Ad Center" (1), "Ad Right" (2) on the side the toggle chose.
  void PlaceBanner(int place);
  void ShowInterstitial();
  void ShowRewarded();
  // The menu's area clear of the banner: 17 %-100 % of the height with the banner at the
  // bottom, else 0 %-83 %.
  void AnchorMenu();
  // The interstitial pacing in force: the interval, the first session's delay and whether
  // an interstitial would be refused now, and why.
  static std::string PacingText();
  // "Last <format>: <network>", or that nothing is known.
  void RefreshLastNetwork(AdFormat& block);
  AdFormat& block(Mediation::AdFormat format) { return adFormats[size_t(format)]; }

  HiddenMenuAdsExtension(RectTransform& parent);  // use OnCreateMenu

 private:
  float Build(float contentHeight);
  float AddBlock(AdFormat& block, float y);
  void Subscribe();
  void Unsubscribe();
  void SetMenuVisible(bool visible);
  RectTransform* MenuArea() const;
};

// Puts the four extensions into the hidden menu's table (once).
void RegisterHiddenMenuAdsExtensions();

}  // namespace Quarn
