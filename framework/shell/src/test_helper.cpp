/*
 * Draws a debug overlay with ImGui: a draggable button with the frame rate, a scene and play-time
 * panel, a time-scale slider and a log of errors. A log listener formats error lines into an inbox
 * under a lock, update() moves them into the helper's own list, and the panel callback draws from
 * there. onEnable connects the listener, the ad handler and the panel, and onDisable disconnects
 * the same three. Scene figures and frame rate refresh about once per unscaled second, so the
 * slider does not change that pace.
 */
#include "quarn/shell/test_helper.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/render/overlay.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/audio_core_bridge.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/service_container.h"
#include "quarn/shell/active_scene_clock.h"

namespace Quarn {

namespace {

using Helper = HiddenInformation::TestHelper;

// Returned by reference, so the same function serves for reading and for assigning the current
// helper.
Helper*& instanceSlot() {
  static Helper* helper = nullptr;
  return helper;
}

bool IsCollected(engine::LogLevel level) {
  return level == engine::LogLevel::Error || level == engine::LogLevel::Assert ||
         level == engine::LogLevel::Exception;
}

// ---- rich text: <b>, </b>, <color=#RRGGBB>, </color> and line breaks -------------------------

ImVec4 ParseColor(std::string_view hex) {
  // White remains when the text is not '#' plus six characters. "#FFA500" gives red 255, green
  // 165, blue 0, which become 1, 0.647 and 0.
  unsigned rgb = 0xFFFFFF;
  if (hex.size() == 7 && hex[0] == '#')
    std::sscanf(std::string(hex.substr(1)).c_str(), "%06x", &rgb);
  return ImVec4(float((rgb >> 16) & 255) / 255, float((rgb >> 8) & 255) / 255,
                float(rgb & 255) / 255, 1);
}

// Cuts the text into runs of one style and draws each as its own ImGui item. Bold and colour are
// plain flags, not a stack, so one </b> ends bold however many <b> came before, and a style
// carries on over line breaks.
void DrawRich(std::string_view text, ImFont* bold) {
  bool isBold = false;
  bool coloured = false;
  ImVec4 color;
  bool lineStart = true;
  auto emit = [&](std::string_view run) {
    if (run.empty()) return;
    // ImGui starts each item on a new line; this joins the run to the one before it without a gap.
    if (!lineStart) ImGui::SameLine(0, 0);
    if (isBold && bold) ImGui::PushFont(bold);
    if (coloured) ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::TextUnformatted(run.data(), run.data() + run.size());
    if (coloured) ImGui::PopStyleColor();
    if (isBold && bold) ImGui::PopFont();
    lineStart = false;
  };
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      emit(text.substr(start, i - start));
      // A drawn run already ends its line, so just an empty line needs this. In "a\n\nb" the first
      // break adds nothing and the second adds the blank row.
      if (lineStart) ImGui::NewLine();
      lineStart = true;
      start = ++i;
      continue;
    }
    if (text[i] == '<') {
      // A '<' without a closing '>' or with an unknown tag falls through to ++i and is drawn as
      // ordinary text.
      const size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        const bool known =
            tag == "b" || tag == "/b" || tag == "/color" || tag.starts_with("color=");
        if (known) {
          // The text before the tag must go out first, while the old style still holds.
          emit(text.substr(start, i - start));
          if (tag == "b") isBold = true;
          if (tag == "/b") isBold = false;
          if (tag == "/color") coloured = false;
          if (tag.starts_with("color=")) {
            coloured = true;
            color = ParseColor(tag.substr(6));
          }
          i = start = close + 1;
          continue;
        }
      }
    }
    ++i;
  }
  emit(text.substr(start));
}

// NoSavedSettings keeps ImGui from restoring a stored window position over the rectangles held by
// the helper.
constexpr ImGuiWindowFlags kBare = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing;

}  // namespace

Helper* Helper::Instance() {
  return instanceSlot();
}

// ---- formatting -------------------------------------------------------------------------------

std::string Helper::FormatEntry(std::string_view message) {
  // The first row is the message; the rows after it are where it came from.
  const size_t end = message.find('\n');
  // Without a line break, end is npos and the whole message is taken. "Boom\n  A\n\n  B" becomes
  // "-- Boom", " > A", " > B" and an empty line that parts it from the next entry.
  std::string out = "-- " + std::string(message.substr(0, end)) + "\n";
  int stack = 0;
  size_t at = end;
  while (at != std::string_view::npos && stack < kMaxStackLines) {
    const size_t from = at + 1;
    at = message.find('\n', from);
    std::string_view row = message.substr(from, at == std::string_view::npos ? at : at - from);
    const size_t text = row.find_first_not_of(" \t\r");
    // Blank rows are skipped before the count, so they do not use up kMaxStackLines.
    if (text == std::string_view::npos) continue;
    out += " > " + std::string(row.substr(text)) + "\n";
    ++stack;
  }
  return out + "\n";
}

std::string Helper::FormatInfo(std::string_view scene, int secondsInScene, int interCount,
                               double playSeconds, int fps) {
  // Negative time counts as zero. Minutes are not carried into hours: 3725.9 seconds print as
  // 62:05.
  const long total = std::max(0L, long(playSeconds));
  char time[32];
  std::snprintf(time, sizeof time, "%02ld:%02ld", total / 60, total % 60);
  std::string fpsText = std::to_string(fps);
  // Under 15 is red, 15 to 49 orange, 50 and up plain. DrawRich turns the tags into colours.
  if (fps < 15)
    fpsText = "<color=#FF0000>" + fpsText + "</color>";
  else if (fps < 50)
    fpsText = "<color=#FFA500>" + fpsText + "</color>";
  return "Scene: <b>" + std::string(scene) + "</b> : " + std::to_string(secondsInScene) + " sec" +
         "\nInter count " + std::to_string(interCount) + "\nTime: " + time + " FPS: " + fpsText;
}

int Helper::FramesPerSecond(float unscaledDelta) {
  // Written as a negated comparison so that NaN is rejected too, along with zero and negative
  // deltas.
  if (!(unscaledDelta > 0) || !std::isfinite(unscaledDelta)) return 0;
  // The cap is applied before rounding, so a tiny delta cannot overflow int. A delta of 0.0167
  // gives 59.88 and so 60.
  return int(std::lround(std::min(1.0 / double(unscaledDelta), 1e6)));
}

// ---- life -------------------------------------------------------------------------------------

void Helper::Layout() {
  const float w = float(std::max(engine::Screen::width(), 1));
  const float h = float(std::max(engine::Screen::height(), 1));
  maxLogLineCount = engine::Screen::landscape() ? 110 : 55;
  const float longer = std::max(w, h), shorter = std::min(w, h);
  // Sized by the longer and shorter side, so turning the screen keeps the button's size: 1920x1080
  // and 1080x1920 both give 124.8 by 64.8.
  mainBtnRect = {w * 0.01f, h * 0.5f, longer * 0.065f, shorter * 0.06f};
  systemInfoRect = {5, 0, w / 2, h / 2};
  errorContentRect = {0, 0, w, h};
}

// Layout runs before the panel is added, because Draw works from the rectangles it sets.
void Helper::onEnable() {
  instanceSlot() = this;
  Layout();
  ActiveSceneClock::Install();  // normally done at start-up, so it knows the scene's start
  // Any thread may write a line: only the formatted entry crosses, under the inbox's lock.
  listener_ =
      engine::Log::addListener([inbox = inbox_](engine::LogLevel level, std::string_view message) {
        // Filtering and formatting happen before the lock, which is then held just for the push.
        // The callback captures inbox_ and not the helper, so it touches none of the helper's
        // other fields.
        if (!IsCollected(level)) return;
        std::string entry = FormatEntry(message);
        std::lock_guard lock(inbox->mutex);
        inbox->entries.push_back(std::move(entry));
      });
  // Kept in a member because onDisable hands the same action to Remove. Hiding an ad is ignored,
  // so an ad that opens and closes counts once.
  adVisible_ = engine::Action<void(bool)>::keyed(this, 1, [this](bool visible) {
    if (visible) ++interShownCount;
  });
  AdsInterop::OnFullscreenAdVisibilityChanged().Add(adVisible_);
  panel_ = engine::Overlay::of(engine::Engine::get()).addPanel([this] { Draw(); });
}

void Helper::onDisable() {
  engine::Log::removeListener(listener_);
  listener_ = 0;
  AdsInterop::OnFullscreenAdVisibilityChanged().Remove(adVisible_);
  if (engine::Overlay* overlay = engine::Engine::get().findService<engine::Overlay>())
    overlay->removePanel(panel_);
  panel_ = 0;
  // A helper enabled later may have taken the slot, and its entry must stay.
  if (instanceSlot() == this) instanceSlot() = nullptr;
}

// Swapping under the lock keeps logging threads waiting for no more than the swap; the string work
// follows outside it.
void Helper::TakeEntries() {
  std::vector<std::string> entries;
  {
    std::lock_guard lock(inbox_->mutex);
    entries.swap(inbox_->entries);
  }
  if (entries.empty()) return;
  // At least one entry is kept, even if the setting is zero or negative.
  const size_t keep = size_t(std::max(1, QuarnSettings::settings().hidden_menu_error_log_entries));
  for (std::string& e : entries) {
    ++errorsCount;
    errorsList += e;
    // The sizes run in step with errorsList, oldest first, so that trimming cuts exactly between
    // entries.
    entrySizes_.push_back(e.size());
  }
  // Only the newest entries stay; the count goes on counting all of them.
  size_t drop = 0;
  // With sizes 40, 30, 50 and two to keep, drop becomes 40 and a single erase removes the first 40
  // characters.
  while (entrySizes_.size() > keep) {
    drop += entrySizes_.front();
    entrySizes_.pop_front();
  }
  errorsList.erase(0, drop);
}

void Helper::update() {
  TakeEntries();
  const engine::Time& t = engine::Engine::get().time();
  // Errors are taken on each call, above this test; the rest waits for the next second. The frame
  // rate comes from one frame's delta, not an average.
  if (float(t.unscaledTime) < nextUpdateTime) return;
  nextUpdateTime = float(t.unscaledTime) + 1;
  lastFPS = FramesPerSecond(t.unscaledDeltaTime);
  if (open) RefreshInfo();
}

// Also called when the panel is opened, so that it does not show text left from its last use.
void Helper::RefreshInfo() {
  engine::Engine& eng = engine::Engine::get();
  const engine::Time& t = eng.time();
  totalSystemInfo =
      FormatInfo(eng.activeScene().name(), int(ActiveSceneClock::SecondsInActiveScene()),
                 interShownCount, t.unscaledTime, lastFPS);
}

// Slider steps 0 to 6 stand for scales 0 to 3 in halves: 3.4 rounds to 3 and sets 1.5, 2 is normal
// speed and 0 stops scaled time.
void Helper::SetTimeScaleSlider(float value) {
  timeScaleSlider = std::clamp(std::round(value), 0.0f, 6.0f);
  engine::Engine::get().time().timeScale = timeScaleSlider * 0.5f;
  if (firstChange) {
    firstChange = false;
    AudioCoreBridge::ChangeHandleTimeScaleForAudio(true);
  }
}

// Copies the current list, which can hold more than the screen: lines cut from the view and errors
// that came after the log was opened.
void Helper::CopyErrors() {
  engine::Application::setClipboard(errorsList);
}

// ---- drawing ----------------------------------------------------------------------------------

void Helper::Draw() {
  // Makes the text half as high as the button.
  const float fontScale = (mainBtnRect.height / 2) / engine::Overlay::kFontSize;
  // The windows fit their controls, however small the button is on a small screen.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  if (openErrorsLog) {
    DrawErrorLog(fontScale);
  } else {
    DrawToggleButton(fontScale);
    if (open) DrawOpenParts(fontScale);
  }
  ImGui::PopStyleVar();
}

void Helper::DrawToggleButton(float fontScale) {
  ImGui::SetNextWindowPos(ImVec2(mainBtnRect.x, mainBtnRect.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("TestHelper.Toggle", nullptr, kBare | ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::SetWindowFontScale(fontScale);
  const std::string label = (open ? std::string("Hide") : std::to_string(lastFPS)) + "##toggle";
  const bool clicked = ImGui::Button(label.c_str(), ImVec2(mainBtnRect.width, mainBtnRect.height));
  // Held and moved: the button follows the pointer, and letting go does not toggle.
  if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 4)) {
    const ImVec2 d = ImGui::GetIO().MouseDelta;
    mainBtnRect.x += d.x;
    mainBtnRect.y += d.y;
    drag = true;
  }
  // drag is tested before it is cleared below. On the frame of release the button reports a click,
  // and the flag must still be set for that click to be ignored.
  if (clicked && !drag) {
    open = !open;
    if (open) RefreshInfo();
  }
  if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) drag = false;
  ImGui::End();
  ImGui::PopStyleVar();
}

void Helper::DrawOpenParts(float fontScale) {
  engine::Overlay* overlay = engine::Engine::get().findService<engine::Overlay>();
  ImGui::SetNextWindowPos(ImVec2(systemInfoRect.x, systemInfoRect.y));
  ImGui::SetNextWindowSize(ImVec2(systemInfoRect.width, systemInfoRect.height));
  // NoInputs keeps this window, a quarter of the screen, from catching the mouse.
  ImGui::Begin("TestHelper.Info", nullptr,
               kBare | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs);
  ImGui::SetWindowFontScale(fontScale);
  DrawRich(totalSystemInfo, overlay ? overlay->boldFont() : nullptr);
  ImGui::End();

  // The time-scale slider beside the button, three buttons wide.
  ImGui::SetNextWindowPos(ImVec2(mainBtnRect.x + mainBtnRect.width + 5, mainBtnRect.y));
  ImGui::Begin("TestHelper.Scale", nullptr, kBare | ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::SetWindowFontScale(fontScale);
  ImGui::SetNextItemWidth(mainBtnRect.width * 3);
  // The slider edits a copy, and a change is applied just when it rounds to another step, so small
  // movements within a step do nothing.
  float value = timeScaleSlider;
  if (ImGui::SliderFloat("##scale", &value, 0, 6, "", ImGuiSliderFlags_AlwaysClamp) &&
      std::round(value) != timeScaleSlider)
    SetTimeScaleSlider(value);
  char scale[32];
  std::snprintf(scale, sizeof scale, "%g", double(timeScaleSlider * 0.5f));
  DrawRich(std::string("<b>Scale x") + scale + "</b>", overlay ? overlay->boldFont() : nullptr);
  if (errorsCount > 0) {
    const std::string errors = "ERRORS: " + std::to_string(errorsCount);
    if (ImGui::Button(errors.c_str())) {
      openErrorsLog = true;
      // A snapshot, so the text does not shift under the reader while new errors arrive.
      errorContent = errorsList;
    }
  }
  ImGui::End();
}

void Helper::DrawErrorLog(float fontScale) {
  ImGui::SetNextWindowPos(ImVec2(errorContentRect.x, errorContentRect.y));
  ImGui::SetNextWindowSize(ImVec2(errorContentRect.width, errorContentRect.height));
  ImGui::Begin("TestHelper.Errors", nullptr, kBare);
  ImGui::SetWindowFontScale(fontScale);
  if (ImGui::Button("Click to copy")) CopyErrors();
  ImGui::BeginChild("TestHelper.ErrorLines");
  // The newest lines, as many as the screen shows well.
  size_t from = errorContent.size();
  // Walks back from the end until it has passed maxLogLineCount + 1 line breaks or reached the
  // start.
  for (int lines = 0; from > 0 && lines <= maxLogLineCount; --from)
    if (errorContent[from - 1] == '\n') ++lines;
  ImGui::TextUnformatted(errorContent.c_str() + from, errorContent.c_str() + errorContent.size());
  scrollPosition = {ImGui::GetScrollX(), ImGui::GetScrollY()};
  // Tested inside the child window, so pressing the copy button does not close the log. The
  // distance is squared: 16 means 4 pixels, and a longer drag is not taken for a click.
  if (ImGui::IsWindowHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
      ImGui::GetIO().MouseDragMaxDistanceSqr[0] < 16)
    openErrorsLog = false;
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace Quarn
