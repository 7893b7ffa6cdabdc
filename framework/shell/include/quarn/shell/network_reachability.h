#pragma once
// Waiting for an allowed internet connection, with the Wi-Fi-only preference and its
// dialogs, and the overlay shown while the device is offline.
//
//   co_yield NetworkReachabilityHandler::WaitAllowLoading();   // in a loadable's enumerator
//
// One step of the wait per frame. It ends on Wi-Fi, on mobile data unless Wi-Fi only is set,
// or when the caller's "still wait" predicate says no. Meanwhile a warning panel above the
// fade says why: with no connection the waiting text with an endless indicator; on mobile
// data with Wi-Fi only set, a question with a "Wi-Fi only" check box. Accepting the question
// with the box on means "wait for Wi-Fi": the waiting text follows, so the wait is never
// silent unless the caller's "display dialog" predicate asks for that.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/events.h"
#include "quarn/core/loadable.h"

namespace Quarn {

class WarningPanel;

class WaitAllowInternet final : public IEnumerator {
 public:
  using Predicate = std::function<bool()>;
  static inline bool isUseWiFiOnly = false;  // for the process; not stored
  static constexpr int kNotSeen = 255;

  explicit WaitAllowInternet(Predicate stillWait = nullptr, Predicate displayDialog = nullptr)
      : IsStillWaitReachable(std::move(stillWait)), isDisplayDialog(std::move(displayDialog)) {}
  ~WaitAllowInternet() override { HideDialog(); }  // an abandoned wait leaves no panel behind

  bool MoveNext() override;
  const YieldValue& Current() const override { return current_; }

  Predicate IsStillWaitReachable;
  Predicate isDisplayDialog;
  bool dialogVisible = false;
  int currentReachability = kNotSeen;
  engine::Ref<WarningPanel> panel;

  // The dialogs' texts in the current language.
  static std::string WiFiOnlyMessage();
  static std::string WiFiOnlyToggle();

 private:
  void HideDialog();
  void ShowDialog(bool onMobileData);
  YieldValue current_;
  // The user accepted the question with Wi-Fi only on.
  std::shared_ptr<bool> waitForWiFi_ = std::make_shared<bool>(false);
};

class NetworkReachabilityHandler {
 public:
  static bool isUseWiFiOnly() { return WaitAllowInternet::isUseWiFiOnly; }
  static void setUseWiFiOnly(bool on) { WaitAllowInternet::isUseWiFiOnly = on; }
  static EnumeratorPtr WaitAllowLoading();
  static EnumeratorPtr WaitAllowLoading(WaitAllowInternet::Predicate IsStillWaitReachable,
                                        WaitAllowInternet::Predicate isDisplayDialog);
  static std::string LangTextWaitNetworcConnection();  // spelled so
};

// Shows `plug` exactly while the device has no internet connection. It looks once when
// enabled and then every second of real time, so it follows the connection during a pause
// as well.
class NoInternetPlug : public engine::Component, public engine::ui::PointerDownListener {
 public:
  static constexpr float kRefreshSeconds = 1;

  engine::Ref<engine::SceneObject> plug;
  bool forAssetBundlesOnly = false;  // only while content packages are on

  void Refresh();
  void onEnable() override;
  void onDisable() override;
  void onPointerDown(engine::ui::PointerEventData&) override;
  const char* typeName() const override { return "NoInternetPlug"; }

 private:
  engine::Routine Watch();
  engine::RoutineHandle action;
};

}  // namespace Quarn
