/*
 * Makes loading wait for an acceptable connection and shows the player why. WaitAllowInternet is
 * stepped through MoveNext, which returns true to go on waiting and false when the connection will
 * do or the caller's predicate gives up; it opens and closes a WarningPanel on the way.
 * NoInternetPlug is separate: it polls reachability and shows its object only while offline.
 */
#include "quarn/shell/network_reachability.h"

#include "engine/platform/application.h"
#include "engine/ui/events.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/scenes/scene_hooks.h"
#include "quarn/shell/warning_panel.h"

namespace Quarn {

namespace {

using engine::NetworkReachability;

bool russian() {
  return SceneHooks::CurrentLanguage() == Language::Russian;
}

}  // namespace

// ---- the wait --------------------------------------------------------------------------------

std::string WaitAllowInternet::WiFiOnlyMessage() {
  return russian() ? "Рекомендуется использовать только сеть WiFi" : "Recommended to use WiFi only";
}

std::string WaitAllowInternet::WiFiOnlyToggle() {
  return russian() ? "Использовать WiFi сеть" : "Using WiFi only";
}

bool WaitAllowInternet::MoveNext() {
  const NetworkReachability r = engine::Application::internetReachability();
  // A local network passes at once; mobile data passes only while isUseWiFiOnly is off.
  if (r == NetworkReachability::ViaLocalAreaNetwork ||
      (r == NetworkReachability::ViaCarrierData && !isUseWiFiOnly)) {
    HideDialog();
    return false;
  }
  // An empty predicate means the wait has no other way out than a connection.
  if (IsStillWaitReachable && !IsStillWaitReachable()) {
    HideDialog();
    return false;
  }
  if (int(r) != currentReachability) {
    currentReachability = int(r);
    HideDialog();
    return true;  // the dialog for the new state comes on the next step
  }
  // The caller can keep the dialog away while the wait itself goes on.
  if (isDisplayDialog && !isDisplayDialog()) {
    HideDialog();
    return true;
  }
  // A panel closed by its own buttons (or by anyone else) is no longer shown.
  if (dialogVisible && (!panel.get() || panel->disposed)) dialogVisible = false;
  if (dialogVisible) return true;
  ShowDialog(r == NetworkReachability::ViaCarrierData);
  return true;
}

void WaitAllowInternet::ShowDialog(bool onMobileData) {
  WarningPanel* p = WarningPanel::Show(true, true);
  panel = p;
  // Set even when no panel was given: the next MoveNext then finds panel empty, clears the flag
  // and tries Show again.
  dialogVisible = true;
  if (!p) return;
  // Once the player has accepted WiFi only, the question is not repeated in this wait; the plain
  // waiting message is shown instead.
  if (onMobileData && !*waitForWiFi_) {
    p->SetMessage(WiFiOnlyMessage())
        .SetToggle(
            WiFiOnlyToggle(), [](bool) {}, true);
    engine::Ref<WarningPanel> self = p;
    // The panel may outlive this wait: it holds the flag, not the wait.
    std::shared_ptr<bool> waitForWiFi = waitForWiFi_;
    p->OnAccept(
         [self, waitForWiFi] {
           bool on = true;
           // The value stays true if the panel is gone or the toggle cannot be read. With the
           // toggle off, isUseWiFiOnly becomes false and the next MoveNext lets mobile data
           // through; cancelling has the same effect.
           if (WarningPanel* q = self.get()) q->TryGetToggleValue(on);
           isUseWiFiOnly = on;
           *waitForWiFi = on;
         },
         true)
        .OnCancel([] { isUseWiFiOnly = false; }, true);
  } else {
    p->SetMessage(NetworkReachabilityHandler::LangTextWaitNetworcConnection())
        .SetEndlessProgress(true);
  }
}

void WaitAllowInternet::HideDialog() {
  if (!dialogVisible) return;
  // A panel that has already been disposed is only forgotten, not hidden again.
  if (WarningPanel* p = panel.get(); p && !p->disposed) p->HideMessage();
  panel = nullptr;
  dialogVisible = false;
}

// ---- the facade ------------------------------------------------------------------------------

EnumeratorPtr NetworkReachabilityHandler::WaitAllowLoading() {
  return std::make_shared<WaitAllowInternet>();
}

EnumeratorPtr NetworkReachabilityHandler::WaitAllowLoading(
    WaitAllowInternet::Predicate IsStillWaitReachable,
    WaitAllowInternet::Predicate isDisplayDialog) {
  return std::make_shared<WaitAllowInternet>(std::move(IsStillWaitReachable),
                                             std::move(isDisplayDialog));
}

std::string NetworkReachabilityHandler::LangTextWaitNetworcConnection() {
  return russian() ? "Ожидание сетевого подключения" : "Waiting for network connection";
}

// ---- the offline plug ------------------------------------------------------------------------

void NoInternetPlug::Refresh() {
  const bool offline =
      engine::Application::internetReachability() == NetworkReachability::NotReachable;
  // Touches the object only when its state differs, so repeated polls do not activate it anew.
  if (engine::SceneObject* p = plug.get(); p && p->activeSelf() != offline) p->setActive(offline);
}

void NoInternetPlug::onEnable() {
  if (forAssetBundlesOnly && !QuarnSettings::AllowedAssetBundles()) return;
  Refresh();
  // Stops an earlier watch first, so that two never run side by side.
  action.stop();
  action = startRoutine(Watch(), "NoInternetPlug");
}

void NoInternetPlug::onDisable() {
  action.stop();
}

engine::Routine NoInternetPlug::Watch() {
  while (true) {
    co_await engine::realSeconds(kRefreshSeconds);
    Refresh();
  }
}

void NoInternetPlug::onPointerDown(engine::ui::PointerEventData&) {
  if (engine::Application::internetReachability() != NetworkReachability::NotReachable) return;
  if (engine::ui::EventSystem* events = engine::ui::EventSystem::current())
    events->setSelected(&object());
}

}  // namespace Quarn
