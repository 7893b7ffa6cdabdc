#pragma once
// The testers' overlay on the service container (switched on from the hidden menu): a toggle
// button that can be dragged, and while open a line of facts refreshed once a second (scene
// and seconds in it, interstitials shown, play time, FPS), a time-scale slider, and the
// errors the log reported, which can be copied to the clipboard.
//
// Errors, asserts and exceptions are collected from a log listener on whatever thread wrote
// them: the listener only appends under a lock; the component takes the entries on the main
// thread in its next update. The log keeps the newest entries (the settings'
// hidden_menu_error_log_entries); the count counts them all. The seconds in the scene
// count from its start (ActiveSceneClock), not from switching the overlay on.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/types.h"
#include "quarn/shell/hidden_information.h"

namespace Quarn {

class HiddenInformation::TestHelper : public engine::Component {
 public:
  // A screen rectangle in ImGui's pixels (from the top-left).
  struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(engine::Vec2 p) const {
      return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
  };

  static constexpr int kMaxStackLines = 3;

  ScreenRect mainBtnRect, systemInfoRect, errorContentRect;
  int32_t errorsCount = 0;
  int32_t interShownCount = 0;
  int32_t maxLogLineCount = 55;
  int32_t lastFPS = 0;
  float nextUpdateTime = 0;  // unscaled seconds
  bool open = true;
  bool openErrorsLog = false;
  bool drag = false;
  bool firstChange = true;
  std::string totalSystemInfo;  // with rich-text tags
  std::string errorContent;
  std::string errorsList;
  engine::Vec2 scrollPosition{0, 0};
  engine::Vec2 startTouch{0, 0};
  float timeScaleSlider = 2;  // 0..6; the time scale is half of it

  // The one on the service container, or null.
  static TestHelper* Instance();

  // One collected entry: "-- " + the line's first row, up to three further non-empty rows
  // as " > " + row, then an empty line.
  static std::string FormatEntry(std::string_view message);
  // The information text for these facts; the FPS figure red below 15, orange below 50.
  static std::string FormatInfo(std::string_view scene, int secondsInScene, int interCount,
                                double playSeconds, int fps);
  // 1 / frame length as a whole number; 0 for a frame of no length.
  static int FramesPerSecond(float unscaledDelta);

  // The slider moved: the time scale becomes value x 0.5 (whole steps of the slider); the
  // first change makes audio follow the time scale.
  void SetTimeScaleSlider(float value);
  // "Click to copy".
  void CopyErrors();
  // Rebuilds the information text now (done once a second by itself).
  void RefreshInfo();

  void onEnable() override;
  void onDisable() override;
  void update() override;
  const char* typeName() const override { return "HiddenInformation.TestHelper"; }

 private:
  struct Inbox {
    std::mutex mutex;
    std::vector<std::string> entries;
  };
  void Draw();
  void DrawToggleButton(float fontScale);
  void DrawOpenParts(float fontScale);
  void DrawErrorLog(float fontScale);
  void TakeEntries();
  void Layout();

  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  uint64_t listener_ = 0;
  uint64_t panel_ = 0;
  std::deque<size_t> entrySizes_;  // of the entries kept in errorsList, oldest first
  engine::Action<void(bool)> adVisible_;
};

}  // namespace Quarn
