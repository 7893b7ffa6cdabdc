#pragma once
// Buttons and views that lead out of the game: a fixed link, the privacy policy or terms of
// use, external-link views in the ordered-views stack, and the stubs of a version check that
// never reports an update.

#include <string>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "quarn/core/atomic_event.h"
#include "quarn/shell/click_handlers.h"
#include "quarn/shell/ordered_views.h"

namespace Quarn {

// Opens `URL` (on iOS `overrideForIOS` when set) on a click.
class OpenURL : public PointerClickBase {
 public:
  OpenURL();
  std::string URL;             // default: the maker's web site (store settings)
  std::string overrideForIOS;  // empty: `URL` on iOS too
  const char* typeName() const override { return "OpenURL"; }

 protected:
  void Click(engine::ui::PointerEventData&) override;
};

// Opens the privacy policy (or the terms of use) of the platform from the project settings;
// hides itself when that address is empty.
class OpenPolicyURL : public PointerClickBase {
 public:
  bool openTermsOfUse = false;
  std::string GetURL() const;
  void start() override;
  const char* typeName() const override { return "OpenPolicyURL"; }

 protected:
  void Click(engine::ui::PointerEventData&) override;
};

class IExternalLinkView {
 public:
  virtual ~IExternalLinkView() = default;
  virtual bool IsStatic() const = 0;
  virtual void Show(bool param) = 0;
};

// A view of external links: a static one sits at the bottom of the ordered-views stack
// (shown only when no other ordered view is open), any other one on top.
class ExternalLinkComponent : public engine::Component,
                              public IExternalLinkView,
                              public IOrderedView {
 public:
  static constexpr int32_t kStaticOrder = -100;
  bool is_static = false;
  engine::Event<> OnExternalLinkHide;
  engine::Event<> OnExternalLinkShow;

  bool IsStatic() const override { return is_static; }
  void Show(bool visible) override;
  void OnVisibilityChanged(bool visible) override { Show(visible); }
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  const char* typeName() const override { return "ExternalLinkComponent"; }
};

// Kept for older callers: links are not tracked.
class ExternalLinksManager {
 public:
  static void AddLink(IExternalLinkView*) {}
  static void DeleteLink(IExternalLinkView*) {}
};

// A version check that never reports an update.
class CheckVersionModule {
 public:
  using Listener = AtomicEvent<const std::string&>::Listener;
  static void AddOnVersionChecked(Listener listener) {
    OnVersionChecked().Add(std::move(listener));
  }
  static void RemoveOnVersionChecked(const Listener& listener) {
    OnVersionChecked().Remove(listener);
  }
  static bool IsAvailableUpdateApp() { return false; }

 private:
  static AtomicEvent<const std::string&>& OnVersionChecked();
};

// The update button of that check: never shown.
class UpdateAppButton : public engine::Component {
 public:
  void onCreate() override;
  const char* typeName() const override { return "UpdateAppButton"; }
};

// Registers the store and network components for scene files.
void RegisterStoreServiceTypes();

}  // namespace Quarn
