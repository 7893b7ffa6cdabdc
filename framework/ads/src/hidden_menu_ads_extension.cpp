/*
 * Adds an ads section to the hidden menu, from which a tester can show each ad format, move the
 * banner and watch the ad events. OnCreateMenu makes the panel, keeps it in a single slot and
 * builds its rows; OnClosedMenu undoes what the panel changed and empties the slot. Between the
 * two, the interstitial interval is zero and the panel is subscribed to the mediation manager, the
 * ads manager and the banner view. The handlers and most buttons reach the panel through weak
 * references, so a late event finds nothing instead of a dead object.
 */
#include "quarn/ads/hidden_menu_ads_extension.h"

#include <algorithm>
#include <type_traits>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/core/enum_names.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/routine_handler.h"
#include "quarn/shell/hidden_menu_extension.h"

namespace Quarn {

namespace {

using Mediation::AdPosition;
using F = Mediation::AdFormat;
using engine::Vec4;
using engine::ui::Rect;
using engine::ui::RectTransform;
using Panel = HiddenMenuAdsExtension;

// This slot holds the owning reference to the open panel and is empty while the menu is closed.
std::shared_ptr<Panel>& panelSlot() {
  static std::shared_ptr<Panel> panel;
  return panel;
}

int PositionNumber(AdPosition p) {
  return int(p);
}
bool IsBottom(AdPosition p) {
  // Positions 0 to 2 are at the top and 3 to 5 at the bottom. Undefined is a greater number still,
  // so it has to be excluded by name.
  return PositionNumber(p) > 2 && p != AdPosition::Undefined;
}

// The delegates the panel adds, with keys so that they can be removed again.
enum Key : uint64_t {
  // A delegate is found again by its panel and its key, so subscriptions must not share a key. A
  // new event needs an entry here, an Add and a matching Remove in Unsubscribe.
  kInterLoaded = 1,
  kInterFailedToLoad,
  kInterOpening,
  kInterFailedToShow,
  kInterClicked,
  kInterClosed,
  kRewLoaded,
  kRewFailedToLoad,
  kRewOpening,
  kRewFailedToShow,
  kRewClicked,
  kRewCompleted,
  kRewClosed,
  kBannerShown,
  kBannerHidden,
  kBannerLoaded,
  kBannerFailed,
  kBannerImpression,
  kInterShowDone,
  kRewShowDone,
};

void SetText(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
  // The reference can be empty, for instance before the block has been built; the text is then
  // dropped.
  if (engine::ui::Text* t = text.get()) t->text = value;
}

// A method of the open panel as an event delegate: nothing once the panel is gone.
template <class... Args, class Fn>
engine::Action<void(Args...)> Delegate(Panel* panel, Key key, Fn&& fn) {
  // Works only when a shared_ptr already owns the panel, which is why subscribing happens in Build
  // and not in the constructor.
  std::weak_ptr<Panel> weak = panel->weak_from_this();
  return engine::Action<void(Args...)>::keyed(panel, key,
                                              [weak, fn = std::forward<Fn>(fn)](Args... args) {
                                                if (auto p = weak.lock()) fn(*p, args...);
                                              });
}

// A row whose controls share its width and fill its height.
RectTransform* Row(RectTransform* parent, float height, float y) {
  RectTransform* row = CanvasConstructor::AddHorizontal(parent, height, y);
  if (auto* group = row->object().getComponent<engine::ui::HorizontalLayoutGroup>()) {
    group->controlChildWidth = true;
    group->controlChildHeight = true;
  }
  return row;
}

}  // namespace

std::shared_ptr<Panel> Panel::instance() {
  return panelSlot();
}

// The types set here decide which controls AddBlock makes for each block.
Panel::HiddenMenuAdsExtension(RectTransform& parent) : CanvasConstructor("ads", &parent) {
  contentRect = &parent;
  adFormats[0].type = F::Banner;
  adFormats[1].type = F::Interstitial;
  adFormats[2].type = F::Rewarded;
}

// ---- extensions -------------------------------------------------------------------------------

void Panel::AddDebugModeToggle(RectTransform& parent) {
  AddToggle(&parent, "Debug Ads", Mediation::Service::settings().debugMode, [](bool on) {
    // The log channel and the network's own debug setting are switched together, so the toggle's
    // starting state, read from the setting, stays true for both.
    QuarnDebugExtensions::SetEnabled(QuarnDebug::ADS, on);
    Mediation::Service::settings().debugMode = on;
  });
}

// Appends a single line whose fields are parted by '|', and ends it with a line break so that the
// next extension starts on its own line.
void Panel::AddAdsInfo(std::string& infoBuilder) {
  const auto& network = Mediation::Service::network();
  Mediation::GlobalSettings& s = network->settings();
  infoBuilder += "Ads: <b>" + network->version() + "</b>|Audience:<b>" +
                 EnumName(s.taggedAudience) + "</b>|Inter delay:<b>" +
                 std::to_string(s.interstitialInterval) + "</b>|Banner refresh:<b>" +
                 std::to_string(s.bannerRefreshInterval) + "</b>|Consent:<b>" +
                 EnumName(s.userConsent) + "</b>\n";
}

float Panel::OnCreateMenu(RectTransform& parent, float contentHeight) {
  // Creation and building are separate steps because Build takes weak references to the panel,
  // which need the finished shared_ptr. The returned height is where the next section of the menu
  // starts.
  auto panel = std::make_shared<Panel>(parent);
  panelSlot() = panel;
  return panel->Build(contentHeight);
}

void Panel::OnClosedMenu() {
  std::shared_ptr<Panel> panel = panelSlot();
  if (!panel) return;
  // Puts back the interval that Build replaced with zero.
  Mediation::Service::settings().interstitialInterval = panel->interstiitalInterval;
  // Build subscribes nothing without a manager, and Unsubscribe uses it unchecked, so the test
  // here is required.
  if (panel->adManager) panel->Unsubscribe();
  AdsManager::ResetLastInterstitialTime();
  // The overrides made from the panel last until the scene's rules apply again.
  DelayedCallHandler::DelayedCallScaled([] { AdsManager::RefreshSmallBannerForCurrentScene(); }, 1,
                                        /*undestroyable=*/true);
  // The local pointer keeps the panel alive until this method returns. After that the weak
  // references in its delegates and buttons lead nowhere, unless someone else still holds the
  // panel.
  panelSlot().reset();
}

// ---- building ---------------------------------------------------------------------------------

std::string Panel::PacingText() {
  // With an interval of 30, a first session delay of 60 and nothing held back, the text in a first
  // session reads "Inter interval: 30 s, first session: 60 s (this one), now: allowed".
  const Mediation::GlobalSettings& s = Mediation::Service::settings();
  const std::string held = AdsManager::InterstitialHeldBack();
  return "Inter interval: " + std::to_string(s.interstitialInterval) +
         " s, first session: " + std::to_string(s.firstSessionInterstitialDelay) + " s" +
         (AdsManager::IsFirstSession() ? " (this one)" : "") +
         ", now: " + (held.empty() ? "allowed" : held);
}

// y is the distance from the top of the content and grows with each row, so the order of the calls
// is the order on screen. The result is the y below the last row.
float Panel::Build(float contentHeight) {
  // May be null when no manager has been initialized; the blocks then start without "Ready" and no
  // events are subscribed.
  adManager = Mediation::Service::network()->defaultManager();
  AnchorMenu();
  RectTransform* base = baseTran.get();
  float y = contentHeight;
  engine::ui::Text* title = AddText("Ads Manager", base, kLineHeight, y);
  title->color = engine::Color::white();
  y += kLineHeight;
  AddText("- - - ADS - - -", base, kLineHeight, y)->color = engine::Color::white();
  y += kLineHeight;
  // The pacing in force when the menu opened (the panel itself lifts the interval).
  pacingInfo = AddText(PacingText(), base, kLineHeight, y);
  y += kLineHeight;
  for (F format : {F::Interstitial, F::Rewarded, F::Banner}) y = AddBlock(block(format), y);

  RectTransform* row = Row(base, kRowHeight, y);
  // At least one debugger button is made, even when the configured count is lower.
  const int managers = std::max(1, Mediation::Service::network()->config().managerCount);
  for (int i = 0; i < managers; ++i)
    AddButton(row, "Open Debugger " + std::to_string(i),
              [i] { Mediation::Service::network()->OpenDebugger(i); });
  AddButton(row, "ValidateAd", [] { Mediation::Service::network()->ValidateIntegration(); });
  y += kRowHeight;

  Mediation::GlobalSettings& settings = Mediation::Service::settings();
  // OnClosedMenu writes this value back, so it has to be read before the next line overwrites it.
  interstiitalInterval = settings.interstitialInterval;
  settings.interstitialInterval = 0;
  // Comes after the blocks, because the handlers write into the text fields that the blocks
  // create.
  Subscribe();
  return y;
}

// Lays out one format from y downwards: its buttons, two text lines and the field for the last
// network. The banner has a second row of controls, so its block is one row taller. Returns the y
// below the block.
float Panel::AddBlock(AdFormat& b, float y) {
  RectTransform* base = baseTran.get();
  // The buttons hold the panel weakly; a strong reference would let the menu's controls keep a
  // closed panel alive.
  std::weak_ptr<Panel> self = weak_from_this();
  RectTransform* row = Row(base, kRowHeight, y);
  y += kRowHeight;
  switch (b.type) {
    case F::Banner: {
      AddToggle(row, "Banner", AdsManager::GetBannerVisible(), [](bool on) {
        // The toggle may be told a state the banner already has; asking first avoids an override
        // that changes nothing.
        if (on != AdsManager::GetBannerVisible())
          on ? AdsManager::ShowSmallBanner() : AdsManager::HideSmallBanner();
      });
      RectTransform* place = Row(base, kRowHeight, y);
      y += kRowHeight;
      bannerDownToggle = AddToggle(place, "Ad Bot|Top", PositionNumber(AdsManager::GetAdPos()) >= 3,
                                   [self](bool down) {
                                     if (auto p = self.lock()) p->SetBannerDown(down);
                                   });
      const char* labels[] = {"Ad Left", "Ad Center", "Ad Right"};
      // The index goes to PlaceBanner, whose tables use the same order: left, centre, right.
      for (int i = 0; i < 3; ++i)
        AddButton(place, labels[i], [self, i] {
          if (auto p = self.lock()) p->PlaceBanner(i);
        });
      break;
    }
    case F::Interstitial:
      AddButton(row, "Interstitial", [self] {
        if (auto p = self.lock()) p->ShowInterstitial();
      });
      break;
    case F::Rewarded:
      AddButton(row, "Rewarded", [self] {
        if (auto p = self.lock()) p->ShowRewarded();
      });
      break;
  }
  // Captures y by reference and moves it on, so each call puts its text below the previous one.
  auto line = [&](const std::string& text) {
    engine::ui::Text* t = AddText(text, base, kLineHeight, y);
    t->color = engine::Color::white();
    y += kLineHeight;
    return t;
  };
  // An ad that loaded before the menu opened sends no further event, so its state is asked for
  // here.
  b.adReadyInfo = line(adManager && adManager->IsReadyAd(b.type) ? "Ready" : "");
  b.adStatus = line("");
  RectTransform* fieldRow = nullptr;
  AddObject("LastNetwork", base, fieldRow, Vec4(0, 1, 1, 1), Rect(0, -y, 0, kLineHeight), 0.5f, 1);
  engine::ui::InputField* field = AddInputField(fieldRow);
  field->object().getComponent<engine::ui::RectTransform>()->stretchToParent();
  if (auto* image = field->object().getComponent<engine::ui::Image>())
    image->color = {0.745f, 0.784f, 0.784f, 1};
  b.lastAdNetwork = field;
  y += kLineHeight;
  RefreshLastNetwork(b);
  return y;
}

void Panel::RefreshLastNetwork(AdFormat& b) {
  engine::ui::InputField* field = b.lastAdNetwork.get();
  if (!field) return;
  const std::string name = EnumName(b.type);
  const std::string stored = AdsManager::GetInfoLastActiveAd(b.type);
  // An empty record means that no ad of this format is known; the field says so instead of staying
  // blank.
  field->setText(stored.empty() ? "Last " + name + " information not found"
                                : "Last " + name + ": " + stored);
}

// ---- events -----------------------------------------------------------------------------------

void Panel::Subscribe() {
  if (!adManager) return;
  Mediation::MediationManager& m = *adManager;
  // These helpers build handlers that outlive this method, so they capture the format and the text
  // by value.
  auto ready = [](F f) { return [f](Panel& p) { SetText(p.block(f).adReadyInfo, "Ready"); }; };
  auto failed = [](F f) {
    return [f](Panel& p, Mediation::AdError e) {
      SetText(p.block(f).adReadyInfo, "Failed: " + EnumName(e));
    };
  };
  auto status = [](F f, std::string text) {
    return [f, text](Panel& p) { SetText(p.block(f).adStatus, text); };
  };
  auto showFailed = [](F f) {
    return [f](Panel& p, const std::string& error) {
      SetText(p.block(f).adStatus, "Show failed: " + error);
    };
  };
  using Imp = const Mediation::ImpressionData&;
  m.OnInterstitialAdLoaded.Add(Delegate<>(this, kInterLoaded, ready(F::Interstitial)));
  m.OnInterstitialAdFailedToLoad.Add(
      Delegate<Mediation::AdError>(this, kInterFailedToLoad, failed(F::Interstitial)));
  m.OnInterstitialAdOpening.Add(Delegate<Imp>(this, kInterOpening, [](Panel& p, Imp) {
    SetText(p.block(F::Interstitial).adStatus, "Visible");
  }));
  m.OnInterstitialAdFailedToShow.Add(
      Delegate<const std::string&>(this, kInterFailedToShow, showFailed(F::Interstitial)));
  m.OnInterstitialAdClicked.Add(
      Delegate<>(this, kInterClicked, status(F::Interstitial, "Clicked")));
  m.OnInterstitialAdClosed.Add(
      Delegate<>(this, kInterClosed, status(F::Interstitial, "Completed")));

  m.OnRewardedAdLoaded.Add(Delegate<>(this, kRewLoaded, ready(F::Rewarded)));
  m.OnRewardedAdFailedToLoad.Add(
      Delegate<Mediation::AdError>(this, kRewFailedToLoad, failed(F::Rewarded)));
  m.OnRewardedAdOpening.Add(Delegate<Imp>(this, kRewOpening, [](Panel& p, Imp) {
    SetText(p.block(F::Rewarded).adStatus, "Visible");
    // Cleared at each opening so that a reward from the previous ad is not credited to this one.
    p.block(F::Rewarded).completeCalled = false;
  }));
  m.OnRewardedAdFailedToShow.Add(
      Delegate<const std::string&>(this, kRewFailedToShow, showFailed(F::Rewarded)));
  m.OnRewardedAdClicked.Add(Delegate<>(this, kRewClicked, status(F::Rewarded, "Clicked")));
  m.OnRewardedAdCompleted.Add(Delegate<>(this, kRewCompleted, [](Panel& p) {
    SetText(p.block(F::Rewarded).adStatus, "Completed");
    p.block(F::Rewarded).completeCalled = true;
  }));
  m.OnRewardedAdClosed.Add(Delegate<>(this, kRewClosed, [](Panel& p) {
    AdFormat& b = p.block(F::Rewarded);
    // The verdict depends on order: the completed event must come before the closed one. If it has
    // not come by then, the text is "Reward failed".
    SetText(b.adStatus, b.completeCalled ? "Reward received" : "Reward failed");
  }));

  AdsManager::OnBannerShown().Add(Delegate<>(this, kBannerShown, status(F::Banner, "Visible")));
  AdsManager::OnBannerHidden().Add(Delegate<>(this, kBannerHidden, status(F::Banner, "Completed")));
  // The view's own events can be watched only if it exists when the menu opens; the two banner
  // events above come from the ads manager and need no view.
  if (const auto& view = AdsManager::bannerView()) {
    view->OnLoaded.Add(Delegate<>(this, kBannerLoaded, ready(F::Banner)));
    view->OnFailed.Add(Delegate<Mediation::AdError>(this, kBannerFailed, failed(F::Banner)));
    view->OnImpression.Add(Delegate<Imp>(this, kBannerImpression, [](Panel& p, Imp data) {
      AdFormat& b = p.block(F::Banner);
      SetText(b.adStatus, "Visible");
      // The creative is put in brackets after the network: network "N" with creative "c1" gives
      // "N(c1)", and an empty creative gives just "N".
      if (engine::ui::InputField* field = b.lastAdNetwork.get())
        field->setText(data.network + (data.creativeId.empty() ? "" : "(" + data.creativeId + ")"));
    }));
  }
}

// Removes what Subscribe and the two show methods added. It makes new delegates with the same
// owner and key, and their bodies can be empty because they serve just to find the stored ones.
void Panel::Unsubscribe() {
  Mediation::MediationManager& m = *adManager;
  auto key = [this](Key k) { return engine::Action<void()>::keyed(this, k, [] {}); };
  // For events with arguments the delegate type must match the event's signature. The
  // type_identity argument carries that signature, from which the compiler deduces A.
  auto keyOf = [this]<class... A>(Key k, std::type_identity<void(A...)>) {
    return engine::Action<void(A...)>::keyed(this, k, [](A...) {});
  };
  using Imp = const Mediation::ImpressionData&;
  using Err = Mediation::AdError;
  using Str = const std::string&;
  m.OnInterstitialAdLoaded.Remove(key(kInterLoaded));
  m.OnInterstitialAdFailedToLoad.Remove(keyOf(kInterFailedToLoad, std::type_identity<void(Err)>{}));
  m.OnInterstitialAdOpening.Remove(keyOf(kInterOpening, std::type_identity<void(Imp)>{}));
  m.OnInterstitialAdFailedToShow.Remove(keyOf(kInterFailedToShow, std::type_identity<void(Str)>{}));
  m.OnInterstitialAdClicked.Remove(key(kInterClicked));
  m.OnInterstitialAdClosed.Remove(key(kInterClosed));
  m.OnRewardedAdLoaded.Remove(key(kRewLoaded));
  m.OnRewardedAdFailedToLoad.Remove(keyOf(kRewFailedToLoad, std::type_identity<void(Err)>{}));
  m.OnRewardedAdOpening.Remove(keyOf(kRewOpening, std::type_identity<void(Imp)>{}));
  m.OnRewardedAdFailedToShow.Remove(keyOf(kRewFailedToShow, std::type_identity<void(Str)>{}));
  m.OnRewardedAdClicked.Remove(key(kRewClicked));
  m.OnRewardedAdCompleted.Remove(key(kRewCompleted));
  m.OnRewardedAdClosed.Remove(key(kRewClosed));
  AdsManager::OnBannerShown().Remove(key(kBannerShown));
  AdsManager::OnBannerHidden().Remove(key(kBannerHidden));
  // Normally these two remove themselves when the ad closes; they are still there if the menu is
  // closed first.
  AdsManager::OnInterstitialClosed().Remove(key(kInterShowDone));
  AdsManager::OnRewardedClosed().Remove(key(kRewShowDone));
  // The view is fetched again, since Subscribe kept no pointer to it.
  if (const auto& view = AdsManager::bannerView()) {
    view->OnLoaded.Remove(key(kBannerLoaded));
    view->OnFailed.Remove(keyOf(kBannerFailed, std::type_identity<void(Err)>{}));
    view->OnImpression.Remove(keyOf(kBannerImpression, std::type_identity<void(Imp)>{}));
  }
}

// ---- controls ---------------------------------------------------------------------------------

RectTransform* Panel::MenuArea() const {
  // The menu's scroll view: the content's parent.
  RectTransform* content = contentRect.get();
  if (!content) return nullptr;
  engine::SceneObject* view = content->object().parent();
  // Content without a parent stands for itself, so a menu that has no scroll view can still be
  // anchored.
  return view ? view->getComponent<RectTransform>() : content;
}

// Leaves a strip free on the banner's side. With a share of s, a bottom banner gives the menu the
// heights s to 1, and a banner elsewhere 0 to 1 - s.
void Panel::AnchorMenu() {
  RectTransform* area = MenuArea();
  if (!area) return;
  const bool bottom = IsBottom(AdsManager::GetAdPos());
  area->anchorMin.y = bottom ? kBannerClearShare : 0;
  area->anchorMax.y = bottom ? 1 : 1 - kBannerClearShare;
}

void Panel::SetBannerDown(bool down) {
  const AdPosition now = AdsManager::GetAdPos();
  // A bottom position is its top counterpart plus 3: TopRight is 2 and moves down to 5, BottomLeft
  // is 4 and moves up to 1. Undefined has no counterpart, so it is left alone.
  if (IsBottom(now) != down && now != AdPosition::Undefined)
    AdsManager::SetBannerPosition(AdPosition(PositionNumber(now) + (down ? 3 : -3)));
  // Runs after the move because it reads the banner's new position.
  AnchorMenu();
}

void Panel::PlaceBanner(int place) {
  // Left, centre, right: 4, 3, 5 at the bottom; 1, 0, 2 at the top.
  static constexpr AdPosition kBottom[] = {AdPosition::BottomLeft, AdPosition::BottomCenter,
                                           AdPosition::BottomRight};
  static constexpr AdPosition kTop[] = {AdPosition::TopLeft, AdPosition::TopCenter,
                                        AdPosition::TopRight};
  const engine::ui::Toggle* down = bannerDownToggle.get();
  // Keeps the index inside the three entries of the tables: -1 becomes 0 and 7 becomes 2.
  const int i = std::clamp(place, 0, 2);
  // If the toggle is gone, the top row is used.
  AdsManager::SetBannerPosition(down && down->isOn() ? kBottom[i] : kTop[i]);
}

// Climbs to the topmost ancestor and switches that one, so the whole menu disappears and not just
// this section.
void Panel::SetMenuVisible(bool visible) {
  RectTransform* content = contentRect.get();
  if (!content) return;
  engine::SceneObject* root = &content->object();
  while (root->parent()) root = root->parent();
  root->setActive(visible);
}

// The menu is hidden first so that it does not cover the ad, and the close handler is added before
// the show, so a close announced during the call is not missed.
void Panel::ShowInterstitial() {
  SetMenuVisible(false);
  // Once: the ads manager announces the close also when the show is refused.
  AdsManager::OnInterstitialClosed().Add(Delegate<>(this, kInterShowDone, [](Panel& p) {
    p.SetMenuVisible(true);
    // The handler takes itself out, found by the same owner and key; otherwise each press of the
    // button would leave another one behind.
    AdsManager::OnInterstitialClosed().Remove(
        engine::Action<void()>::keyed(&p, kInterShowDone, [] {}));
    // Read after the ad has closed, so the field can name the ad that was just shown.
    p.RefreshLastNetwork(p.block(F::Interstitial));
  }));
  AdsManager::ShowInterstitial();
}

void Panel::ShowRewarded() {
  SetMenuVisible(false);
  // As for the interstitial: the menu comes back with the close, which also follows a refusal.
  AdsManager::OnRewardedClosed().Add(Delegate<>(this, kRewShowDone, [](Panel& p) {
    // The handler brings the menu back, removes itself so that it serves a single show, and then
    // refreshes the record of the last rewarded ad.
    p.SetMenuVisible(true);
    AdsManager::OnRewardedClosed().Remove(engine::Action<void()>::keyed(&p, kRewShowDone, [] {}));
    p.RefreshLastNetwork(p.block(F::Rewarded));
  }));
  AdsManager::ShowRewardedVideoAd();
}

// ---- registration -----------------------------------------------------------------------------

void RegisterHiddenMenuAdsExtensions() {
  using E = HiddenMenuExtensions;
  const auto all = E::All();
  // Registering twice would put the section into the menu twice. One name is enough for the test,
  // since the four entries below are added together.
  if (std::any_of(all.begin(), all.end(),
                  [](const auto& e) { return e.name == "HiddenMenuAdsExtension.AddAdsInfo"; }))
    return;
  E::Add({HiddenMenuExtension::Utility, 0}, "HiddenMenuAdsExtension.AddDebugModeToggle",
         E::ContainerFn(&Panel::AddDebugModeToggle));
  E::Add({HiddenMenuExtension::BuildInfo, 100}, "HiddenMenuAdsExtension.AddAdsInfo",
         E::BuildInfoFn(&Panel::AddAdsInfo));
  E::Add({HiddenMenuExtension::GUIBlock, -100}, "HiddenMenuAdsExtension.OnCreateMenu",
         E::GUIBlockFn(&Panel::OnCreateMenu));
  E::Add({HiddenMenuExtension::OnClosed, 0}, "HiddenMenuAdsExtension.OnClosedMenu",
         E::OnClosedFn(&Panel::OnClosedMenu));
}

}  // namespace Quarn
