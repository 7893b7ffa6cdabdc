/*
 * Opens web links from clicks, reports external-link views to the ordered views manager, and
 * registers these and related components for scene files. The link components choose an address by
 * platform and pass it to OpenLink. An external-link view joins the manager when enabled and
 * leaves it when disabled or destroyed, and its Show turns the visible flag into one of two
 * events.
 */
#include "quarn/shell/store_links.h"

#include "engine/data/registry.h"
#include "quarn/core/host.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/store_settings.h"
#include "quarn/shell/network_reachability.h"
#include "quarn/shell/open_link.h"
#include "quarn/shell/quality_settings_menu.h"

namespace Quarn {

// ---- links -----------------------------------------------------------------------------------

OpenURL::OpenURL() : URL(StoreSettings::Get().maker_site_url) {}

void OpenURL::Click(engine::ui::PointerEventData&) {
  // The override counts on iOS alone, and an empty one falls back to the common URL.
  if (Host::platform() == RuntimePlatform::IPhonePlayer && !overrideForIOS.empty())
    OpenLink(overrideForIOS);
  else
    OpenLink(URL);
}

std::string OpenPolicyURL::GetURL() const {
  const QuarnSettingsData& s = QuarnSettings::settings();
  // Platforms other than iOS, desktop ones included, take the Android addresses.
  if (Host::platform() == RuntimePlatform::IPhonePlayer)
    return openTermsOfUse ? s.ios_terms_url : s.ios_policy_url;
  return openTermsOfUse ? s.android_terms_url : s.android_policy_url;
}

void OpenPolicyURL::start() {
  // A button with no address to open hides itself. This is tested once at start, while Click asks
  // GetURL again.
  if (GetURL().empty()) object().setActive(false);
}

void OpenPolicyURL::Click(engine::ui::PointerEventData&) {
  OpenLink(GetURL());
}

// ---- external-link views -----------------------------------------------------------------------

void ExternalLinkComponent::Show(bool visible) {
  if (visible)
    OnExternalLinkShow.invoke();
  else
    OnExternalLinkHide.invoke();
}

void ExternalLinkComponent::onEnable() {
  OrderedViewsManager::AddView(this, is_static ? kStaticOrder : 0);
}

void ExternalLinkComponent::onDisable() {
  OrderedViewsManager::RemoveView(this);
}

// Repeats the removal done in onDisable, so that the manager is not left with a pointer to a
// destroyed view; RemoveView can thus be given a view that has already left.
void ExternalLinkComponent::onDestroy() {
  OrderedViewsManager::RemoveView(this);
}

// ---- the version-check stubs -----------------------------------------------------------------

AtomicEvent<const std::string&>& CheckVersionModule::OnVersionChecked() {
  // Built on the first call, so code that subscribes during static initialisation still finds a
  // constructed event.
  static AtomicEvent<const std::string&> event;
  return event;
}

void UpdateAppButton::onCreate() {
  object().setActive(false);
}

// ---- scene-file types --------------------------------------------------------------------------

void RegisterStoreServiceTypes() {
  engine::registerComponent<OpenURL>("OpenURL", [](auto& t) {
    t.field("URL", &OpenURL::URL).field("overrideForIOS", &OpenURL::overrideForIOS);
  });
  engine::registerComponent<OpenPolicyURL>(
      "OpenPolicyURL", [](auto& t) { t.field("openTermsOfUse", &OpenPolicyURL::openTermsOfUse); });
  engine::registerComponent<ExternalLinkComponent>("ExternalLinkComponent", [](auto& t) {
    t.field("is_static", &ExternalLinkComponent::is_static);
  });
  engine::registerComponent<NoInternetPlug>("NoInternetPlug", [](auto& t) {
    t.field("plug", &NoInternetPlug::plug)
        .field("forAssetBundlesOnly", &NoInternetPlug::forAssetBundlesOnly);
  });
  engine::registerComponent<QualitySettingsMenu>("QualitySettingsMenu", [](auto& t) {
    t.field("levelName", &QualitySettingsMenu::levelName)
        .field("fillProgress", &QualitySettingsMenu::fillProgress)
        .field("increaseLevel", &QualitySettingsMenu::increaseLevel)
        .field("decreaseLevel", &QualitySettingsMenu::decreaseLevel);
  });
  // The empty lambda registers the name with no fields to load.
  engine::registerComponent<UpdateAppButton>("UpdateAppButton", [](auto&) {});
}

}  // namespace Quarn
