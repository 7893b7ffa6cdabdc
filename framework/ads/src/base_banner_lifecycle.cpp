/*
 * Works out whether the banner should be seen and where, and carries the result to the ads
 * manager's banner view. Overrides set through Show, Hide and SetPositionInternal go before the
 * per-scene answers of the virtual methods at the bottom. ShowInternal does not switch the view
 * itself: it enters the ordered views stack, and the stack's answer comes back through
 * OnVisibilityChanged. During a screen fade the overrides are just recorded, and RestoreImpression
 * applies them once the screen is visible again. shouldVisible_ holds the wish, visibleNow_ the
 * last outcome taken from the stack.
 */
#include "quarn/ads/base_banner_lifecycle.h"

#include <limits>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/engine.h"
#include "quarn/core/host.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/scenes/service_fade.h"

namespace Quarn {

using Mediation::AdPosition;

namespace {

constexpr QuarnDebug kChannel = QuarnDebug::ADS;

void log(const std::string& message) {
  QuarnDebugExtensions::Log(kChannel, message);
}

std::string ActiveSceneName() {
  engine::Engine* e = engine::Engine::current();
  return e ? e->activeScene().name() : std::string();
}

// Undefined is the upper bound and lies inside the range, so passing it to SetPositionInternal is
// accepted and drops the position override. A number cast from outside the range is refused.
bool IsBannerPosition(AdPosition position) {
  const auto n = int32_t(position);
  return n >= int32_t(AdPosition::TopCenter) && n <= int32_t(AdPosition::Undefined);
}

}  // namespace

// ==== construction and takeover ==============================================================

BaseBannerLifecycle::BaseBannerLifecycle() {
  ServiceFade::AddReceiver(this);
}

BaseBannerLifecycle::~BaseBannerLifecycle() {
  // The stack holds views weakly and drops this one when it finds it gone; the fade keeps
  // plain pointers, so this one must leave.
  ServiceFade::RemoveReceiver(this);
}

// State is copied into this object while self is what gets registered, so both must be the same
// object.
void BaseBannerLifecycle::TakeOver(std::shared_ptr<BaseBannerLifecycle> self) {
  // Held until the takeover is done; none is made when there is none.
  const AdsManager::LifecyclePtr previous =
      AdsManager::bannerLifecycleIfAny() ? AdsManager::bannerLifecycle() : nullptr;
  // A lifecycle that does not derive from this class gives up no more than its IsVisible() answer,
  // which is copied further down.
  auto* before = dynamic_cast<BaseBannerLifecycle*>(previous.get());
  // Without this exit a repeated takeover would take this object out of the fade receivers.
  if (before == this) return;
  int32_t order = 0;
  bool placed = false;  // the previous one had its place among the ordered views
  if (before) {
    ServiceFade::RemoveReceiver(before);
    visibleNow_ = before->visibleNow_;
    shouldVisible_ = before->shouldVisible_;
    visibleByAPI_ = before->visibleByAPI_;
    positionByAPI_ = before->positionByAPI_;
    // Its place goes to this one: left with it, the banner would stop yielding to higher
    // views and the old object could still switch the banner from the stack's answers.
    for (const OrderedViewsManager::NodePtr& node : OrderedViewsManager::Nodes())
      if (node->value() == before) {
        order = node->order;
        placed = true;
      }
    if (placed) OrderedViewsManager::RemoveView(before);
  } else if (previous) {
    visibleNow_ = previous->IsVisible();
  }
  AdsManager::SetBannerLifecycle(std::move(self));
  // The inherited order is used and GetVisibleOrder() is not asked: a banner that stood at order 5
  // comes back at 5. If the previous one had no place in the stack, this one gets none here
  // either.
  if (placed && shouldVisible_) OrderedViewsManager::AddView(this, order);
}

// ==== the ads manager's entry points =========================================================

void BaseBannerLifecycle::Show() {
  visibleByAPI_ = kForcedVisible;
  log("Force show banner until end of scene");
  // OnScreenBeganToGetDark clears the overrides, so one made after it, during the fade, survives
  // and takes effect in OnScreenBecameFullyVisible.
  if (!screenIsFaded_) ShowInternal();
}

void BaseBannerLifecycle::Hide() {
  visibleByAPI_ = kForcedHidden;
  log("Force hide banner until end of scene");
  if (!screenIsFaded_) HideInternal();
}

void BaseBannerLifecycle::SetPositionInternal(AdPosition position) {
  if (!IsBannerPosition(position))
    throw std::invalid_argument("position: " + std::to_string(int32_t(position)) +
                                " is not a banner position");
  positionByAPI_ = position;
  log("Force change banner position to " + EnumName(position) + " until end of scene");
  if (!screenIsFaded_) SetPositionNative(position);
}

// During a fade the overrides are dropped at once, but RestoreImpression returns early and the
// scene's rules wait for the end of the fade.
void BaseBannerLifecycle::RefreshForCurrentScene() {
  visibleByAPI_ = kNoOverride;
  positionByAPI_ = AdPosition::Undefined;
  RestoreImpression();
}

void BaseBannerLifecycle::RestoreImpression() {
  if (screenIsFaded_) return;
  const std::string scene = ActiveSceneName();
  if (!IsVisible(scene)) {
    HideInternal();
    return;
  }
  const AdPosition position = GetPosition(scene);
  log("Banner can be visible with position " + EnumName(position));
  // The position goes first so that the banner does not appear at its old place and then jump.
  SetPositionNative(position);
  ShowInternal();
}

void BaseBannerLifecycle::OnBannersDisabled() {
  const AdsManager::BannerViewPtr& view = AdsManager::bannerView();
  // The view is asked as well because the fade path switches it on without touching either flag.
  if (!visibleNow_ && !shouldVisible_ && !(view && view->isActive())) return;
  log("Banner Hidden: banners are switched off");
  HideInternal();
}

// ==== decisions ==============================================================================

bool BaseBannerLifecycle::IsVisible(const std::string& scene) {
  if (visibleByAPI_ == kForcedVisible) return true;
  // InitScene is refused before IsVisibleOnScene is asked, so a derived class cannot allow it; a
  // forced Show() still can.
  if (visibleByAPI_ == kNoOverride && scene != "InitScene" && IsVisibleOnScene(scene)) return true;
  if (visibleByAPI_ != kNoOverride)
    log("Banner not visible: lifecycle is overridden until end of scene.");
  else
    log("Banner not visible: Scene " + scene + " in lifecycle black list");
  return false;
}

AdPosition BaseBannerLifecycle::GetPosition(const std::string& scene) {
  if (positionByAPI_ != AdPosition::Undefined) return positionByAPI_;
  // With no scene name, as when no engine is current, the banner keeps the position it has.
  if (scene.empty()) return AdsManager::GetAdPos();
  return GetPositionOnScene(scene);
}

bool BaseBannerLifecycle::IsAllowedToShow() {
  IBannerLifecycle* active = AdsManager::bannerLifecycleIfAny();
  if (!active) {
    QuarnDebugExtensions::Warning(kChannel, "Banner not visible: Banner Lifecycle not found");
    return false;
  }
  // A lifecycle that has been replaced may still be called; it must leave the banner to its
  // successor, and does so without a log line.
  if (active != this) return false;
  if (!(Host::isEditor || Host::isMobilePlatform())) {
    log("Banner not visible: current runtime platform not supported!");
    return false;
  }
  if (!AdsManager::bannerView()) {
    log("Banner not visible: Ad view not created yet.");
    return false;
  }
  if (Mediation::Service::network()->SceneHasOwnBanner()) {
    log("Banner not visible: the ad network's own banner component is on the scene");
    return false;
  }
  if (!AdsManager::IsAdsEnabled(AdTypeFlags::Small)) {
    log("Banner not visible: Ads manager is disabled!");
    return false;
  }
  return true;
}

// ==== switching ==============================================================================

void BaseBannerLifecycle::SetPositionNative(AdPosition position) {
  if (const AdsManager::BannerViewPtr& view = AdsManager::bannerView()) view->position(position);
  try {
    // An exception from a derived class is logged and goes no further, so RestoreImpression still
    // reaches ShowInternal.
    OnPositionChanged(position);
  } catch (const std::exception& e) {
    QuarnDebugExtensions::Exception(kChannel, "On position changed", e);
  }
}

void BaseBannerLifecycle::ShowInternal() {
  // The wish is recorded even when showing is not allowed at the moment, so TakeOver can pass it
  // on.
  shouldVisible_ = true;
  if (IsAllowedToShow()) OrderedViewsManager::AddView(this, GetVisibleOrder());
}

void BaseBannerLifecycle::HideInternal() {
  // Both flags are cleared before leaving the stack: an answer that arrived during RemoveView
  // would then be dropped by OnVisibilityChanged. The view is switched off directly afterwards.
  visibleNow_ = false;
  shouldVisible_ = false;
  OrderedViewsManager::RemoveView(this);
  AdsManager::SetBannerActiveInternal(false);
}

void BaseBannerLifecycle::OnVisibilityChanged(bool visible) {
  // Answers that come when no banner is wanted, or that repeat the current state, change nothing.
  if (!shouldVisible_ || visible == visibleNow_) return;
  // Leaves visibleNow_ as it was, so the same answer is not taken for a repeat once the view
  // exists.
  if (!AdsManager::bannerView()) {
    QuarnDebugExtensions::Warning(kChannel,
                                  "Banner requested to show, but Ad view not created yet.");
    return;
  }
  visibleNow_ = visible;
  log(visible ? "Banner request to show Ad View"
              : "Banner not visible: found view with higher order");
  AdsManager::SetBannerActiveInternal(visible);
}

// ==== screen fades ===========================================================================

void BaseBannerLifecycle::OnScreenBeganToGetDark() {
  // Overrides last until the end of the scene.
  visibleByAPI_ = kNoOverride;
  positionByAPI_ = AdPosition::Undefined;
  screenIsFaded_ = true;
  const AdPosition position = GetPositionOnScreenFade();
  if (position == AdPosition::Undefined) {
    log("Banner Hidden on screen began to get dark");
    HideInternal();
  } else if (IsAllowedToShow()) {
    // The fade banner goes straight to the view, past the stack, and leaves visibleNow_ and
    // shouldVisible_ alone.
    AdsManager::bannerView()->position(position);
    AdsManager::SetBannerActiveInternal(true);
  }
}

void BaseBannerLifecycle::OnScreenBecameFullyVisible() {
  // Must be cleared first, since RestoreImpression does nothing while it is set.
  screenIsFaded_ = false;
  RestoreImpression();
}

// ==== virtual defaults =======================================================================

bool BaseBannerLifecycle::Equals(const IOrderedView& other) const {
  // Two lifecycles of the same class count as the same view. GetHashCode uses the same type, so
  // equal views have equal hashes; override both together.
  return typeid(*this) == typeid(other);
}

std::size_t BaseBannerLifecycle::GetHashCode() const {
  return typeid(*this).hash_code();
}

bool BaseBannerLifecycle::IsVisibleOnScene(const std::string&) {
  return true;
}

int32_t BaseBannerLifecycle::GetVisibleOrder() {
  // The lowest possible order, so a view with any greater order goes before the banner.
  return std::numeric_limits<int32_t>::min();
}

AdPosition BaseBannerLifecycle::GetPositionOnScene(const std::string&) {
  return AdPosition::BottomCenter;
}

AdPosition BaseBannerLifecycle::GetPositionOnScreenFade() {
  // Undefined means that the banner is hidden during a fade. A derived class that returns a real
  // position keeps it on screen there.
  return AdPosition::Undefined;
}

void BaseBannerLifecycle::OnPositionChanged(AdPosition) {}

}  // namespace Quarn
