#pragma once
// Left Control + S saves the screen as "Screenshots/<w>x<h>/Screenshot <ms>.png" under the
// working directory, <ms> being whole milliseconds since 1970-01-01 UTC. The object survives
// scene changes.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core.h"

namespace petshop {

class ScreenshotsMaker : public engine::Component {
 public:
  static constexpr std::chrono::system_clock::time_point epochStart{};  // 1970-01-01 00:00 UTC

  static int64_t Timestamp();
  // The file the next capture goes to (its folder is created when missing).
  static std::string NextPath();
  static void makeScreenshot();

  // Writes the drawn frame to a PNG; answers "" or the reason it failed. The application
  // installs the renderer's capture; without one the request is logged.
  using Capture = std::function<std::string(const std::string& path)>;
  static void SetCapture(Capture capture);

  void start() override;
  void update() override;
  const char* typeName() const override { return "ScreenshotsMaker"; }

 private:
  engine::Routine CaptureCrt();
};

}  // namespace petshop
