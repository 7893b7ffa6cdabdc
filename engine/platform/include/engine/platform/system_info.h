#pragma once
// Hardware and operating-system facts, for diagnostics and analytics.

#include <string>

namespace engine {

struct SystemInfo {
  std::string operatingSystem;  // e.g. "Linux 6.1.0 x86_64"
  int processorCount = 1;
  int processorFrequencyMHz = 0;  // 0 when unknown
  int systemMemoryMB = 0;
  int graphicsMemoryMB = 0;  // set by the renderer; 0 without one
  std::string deviceModel;   // the emulated phone's model, or the desktop's product name

  // Read once and cached; the device model follows the current platform.
  static SystemInfo get();
  static void setGraphicsMemoryMB(int megabytes);
};

}  // namespace engine
