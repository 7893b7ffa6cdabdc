#pragma once
// The hidden diagnostics menu, built in code one step per frame while a progress bar fills:
//   1. the main container: background, a vertical scroll view inside the safe area with a
//      scrollbar that hides itself when everything fits, and the progress bar;
//   2. the extensions of the table, highest priority first (0.4);
//   3. the build-information text, then the BuildInfo extensions' lines (0.5);
//   4. the control lines: "Rate app", "Test Helper", "Clear data", "Close", then the Utility
//      extensions in rows of 7 (landscape) or 4 (portrait), onCreateGUI, the GUILine
//      extensions (0.7);
//   5. the GUIBlock extensions, each below the last; the progress bar goes.
// An extension that throws is logged and the next one runs. "Close" stops the building,
// calls the OnClosed extensions and loads the scene the menu was opened from, or the
// settings' first scene when that one cannot be loaded.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "quarn/shell/canvas_constructor.h"
#include "quarn/shell/hidden_information.h"
#include "quarn/shell/hidden_menu_extension.h"

namespace Quarn {

class HiddenInformation::HiddenWindow : public CanvasConstructor,
                                        public std::enable_shared_from_this<HiddenWindow> {
 public:
  static constexpr float rightScrollOffset = 25;
  static constexpr float singleControllLineHeight = 70;
  static constexpr int kRowLandscape = 7;  // Utility controls per row
  static constexpr int kRowPortrait = 4;

  using Extension = HiddenMenuExtensions::Extension;

  // Makes the window on `canvas`, ties it to the canvas object and starts the building.
  static std::shared_ptr<HiddenWindow> Open(RectTransform* canvas, std::string backToSceneName);

  HiddenWindow(RectTransform* canvas, std::string backToSceneName);  // use Open

  std::string backToSceneName;
  float safeAreaTopOffset = 0;  // canvas units above the safe area
  engine::Ref<RectTransform> mainContentTran;
  engine::Ref<RectTransform> loadProgressRect;
  engine::Ref<engine::ui::ScrollRect> mainScrollRect;
  std::vector<Extension> extensions;

  // What the building made, for whoever looks at the menu afterwards.
  engine::Ref<engine::ui::Text> buildInfoText;
  engine::Ref<RectTransform> controlLines;       // the column of rows and lines
  std::vector<engine::Ref<RectTransform>> rows;  // the fixed row first
  engine::Ref<engine::ui::Toggle> testHelperToggle;
  float contentHeight = 0;
  float progress = 0;  // 0..1 while building; 1 when done

  bool building() const { return buildRoutine_.running(); }
  bool closing() const { return closing_; }

  // The build-information text before the BuildInfo extensions.
  static std::string BaseBuildInfo();

  void ClearData();
  void SetTestHelper(bool on);
  void CloseWindow();

 private:
  static engine::Routine Build(std::weak_ptr<HiddenWindow> self);
  void CreateMainContainer();
  void FindExtensions();
  void CreateBuildInfo();
  void CreateControlLines();
  void CreateBlocks();
  void SetProgress(float value);
  // Calls one extension; a failure is logged with the extension's kind and name.
  template <class F>
  void Attach(const Extension& e, F&& call);
  std::vector<Extension> OfKind(HiddenMenuExtension type) const;
  // Loads `scene` in place of the menu; when it cannot be loaded, the settings' first scene
  // (unless this already is the `fallback`), and when neither can, Close works again.
  static void LoadBack(std::weak_ptr<HiddenWindow> self, const std::string& scene, bool fallback);

  engine::RoutineHandle buildRoutine_;
  bool closing_ = false;
};

}  // namespace Quarn
