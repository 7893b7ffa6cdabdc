#pragma once
// The shell fixture with the dialog services reset around each case, the shipped warning and
// service-message templates (and the no-connection picture) in the test's resource folder,
// and a plain ordered view that notes what it is told.

#include <filesystem>
#include <functional>
#include <string>

#include "engine/input/input.h"
#include "quarn/audio/audio_types.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/localization/localized_ui.h"
#include "quarn/scenes/scene_hooks.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/shell/application_event_agent.h"
#include "quarn/shell/dialogue_panel.h"
#include "quarn/shell/key_listener.h"
#include "quarn/shell/ordered_views.h"
#include "quarn/shell/pause_manager.h"
#include "quarn/shell/service_message.h"
#include "quarn/shell/warning_panel.h"
#include "shell_fixture.h"

namespace Quarn::testing {

// Notes every visibility it is told as '1' or '0'; `onChange` runs after noting.
class NotedView : public engine::Component, public IOrderedView {
 public:
  std::string told;
  std::function<void(bool)> onChange;
  void OnVisibilityChanged(bool visible) override {
    told += visible ? '1' : '0';
    if (onChange) onChange(visible);
  }
  const char* typeName() const override { return "NotedView"; }
};

inline void ResetShellServices() {
  OrderedViewsManager::Reset();
  WarningPanel::Reset();
  ServiceMessage::Reset();
  PauseManager::Reset();
  KeyListener::Reset();
  ApplicationEventAgent::Reset();
  SceneLoaderBase::Reset();
  SceneHooks::Reset();
}

class ViewsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RegisterAudioTypes();  // the panels' buttons click
    RegisterLocalizationTypes();
    ResetShellServices();
    const std::filesystem::path from =
        std::filesystem::path(PETSHOP_SOURCE_DIR) / "assets" / "Resources";
    for (const char* file : {"WarningPanel.json", "ServiceMessage.json", "Nointernet.png"})
      std::filesystem::copy_file(from / file, dir() / "assets" / "Resources" / file);
    engine::Template::clearCache();
  }
  void TearDown() override {
    ResetShellServices();
    engine::Template::clearCache();
    ShellTest::TearDown();
  }

  NotedView* View(const std::string& name) { return create(name)->addComponent<NotedView>(); }
  // One frame with `key` pressed, then one with it released.
  void Press(engine::Key key) {
    engine::Input::setKey(key, true);
    step();
    engine::Input::setKey(key, false);
    step();
  }
  void RemoveTemplate(const char* file) {
    std::filesystem::remove(dir() / "assets" / "Resources" / file);
    engine::Template::clearCache();
  }
};

}  // namespace Quarn::testing
