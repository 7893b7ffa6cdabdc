/*
 * Saves a screenshot when S is pressed with the left Control key held. The key press starts a
 * routine that waits for the end of the frame, builds a path and passes it to the capture function
 * installed through SetCapture. Without such a function the path is only logged.
 */
#include "game/ui/screenshots_maker.h"

#include <filesystem>
#include <system_error>

#include "engine/input/input.h"
#include "engine/platform/screen.h"

namespace petshop {

namespace {
ScreenshotsMaker::Capture& capture() {
  static ScreenshotsMaker::Capture c;
  return c;
}
}  // namespace

void ScreenshotsMaker::SetCapture(Capture c) {
  capture() = std::move(c);
}

int64_t ScreenshotsMaker::Timestamp() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now() - epochStart).count();
}

// A 1920 by 1080 screen gives "Screenshots/1920x1080/Screenshot N.png", N being the millisecond
// timestamp. If the folder cannot be made, the error is logged and the path is still returned.
std::string ScreenshotsMaker::NextPath() {
  const std::string folder = "Screenshots/" + std::to_string(engine::Screen::width()) + "x" +
                             std::to_string(engine::Screen::height()) + "/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    engine::Log::error("ScreenshotsMaker: cannot create folder '" + folder + "': " + ec.message());
  return folder + "Screenshot " + std::to_string(Timestamp()) + ".png";
}

void ScreenshotsMaker::makeScreenshot() {
  const std::string path = NextPath();
  if (!capture()) {
    engine::Log::info("ScreenshotsMaker: no renderer to capture '" + path + "'");
    return;
  }
  // The capture function returns an error text; an empty one means success.
  if (std::string err = capture()(path); !err.empty())
    engine::Log::error("ScreenshotsMaker: " + err);
  else
    engine::Log::info("ScreenshotsMaker: saved '" + path + "'");
}

void ScreenshotsMaker::start() {
  if (object().parent())
    engine::Log::warning("ScreenshotsMaker on '" + object().path() +
                         "': only a root object can survive scene changes");
  else
    engine::Engine::get().markPersistent(object());
}

void ScreenshotsMaker::update() {
  // S must go down in this frame while Control is merely held, so holding both keys takes one
  // picture.
  if (engine::Input::pressed(engine::Key::S) && engine::Input::held(engine::Key::LeftControl))
    startRoutine(CaptureCrt(), "ScreenshotCrt");
}

engine::Routine ScreenshotsMaker::CaptureCrt() {
  co_await engine::endOfFrame();  // the frame is drawn by then
  makeScreenshot();
}

}  // namespace petshop
