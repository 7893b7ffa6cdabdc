/*
 * Collects facts about the host from uname, sysinfo, /proc and /sys. The slow reads run once, on
 * the first get(), and are kept; every call then returns a copy with the current graphics memory
 * and, on mobile, the profile's device model filled in.
 */
#include "engine/platform/system_info.h"

#ifndef __EMSCRIPTEN__
#include <sys/sysinfo.h>
#endif
#include <sys/utsname.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "engine/platform/application.h"

namespace engine {

namespace {

std::atomic<int> g_graphicsMemoryMB{0};

std::string firstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// Takes the first "cpu MHz" line, rounded to the nearest integer (2399.6 gives 2400). When it is
// absent or unparsable, cpu0's maximum in kHz is used (3600000 gives 3600), and 0 means unknown.
int cpuMHz() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu MHz", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) break;
    try {
      return int(std::stod(line.substr(colon + 1)) + 0.5);
    } catch (...) {
      break;
    }
  }
  const std::string khz = firstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  try {
    return khz.empty() ? 0 : int(std::stol(khz) / 1000);
  } catch (...) {
    return 0;
  }
}

SystemInfo readHost() {
  SystemInfo info;
  utsname u{};
  if (uname(&u) == 0)
    info.operatingSystem = std::string(u.sysname) + " " + u.release + " " + u.machine;
  else
    info.operatingSystem = "Linux";
  // hardware_concurrency() may return 0 when the count is unknown; callers still get at least 1.
  info.processorCount = std::max(1u, std::thread::hardware_concurrency());
  info.processorFrequencyMHz = cpuMHz();
#ifdef __EMSCRIPTEN__
  info.systemMemoryMB = 2048;  // what the page may grow to
#else
  struct sysinfo si {};
  if (sysinfo(&si) == 0)
    info.systemMemoryMB = int((uint64_t(si.totalram) * si.mem_unit) / (1024 * 1024));
#endif
  info.deviceModel = firstLine("/sys/devices/virtual/dmi/id/product_name");
  if (info.deviceModel.empty()) info.deviceModel = "Desktop computer";
  return info;
}

}  // namespace

SystemInfo SystemInfo::get() {
  // The shared snapshot stays const, so the per-call values go into a copy.
  static const SystemInfo host = readHost();
  SystemInfo info = host;
  info.graphicsMemoryMB = g_graphicsMemoryMB.load();
  if (Application::isMobile()) info.deviceModel = deviceProfile(Application::platform()).model;
  return info;
}

void SystemInfo::setGraphicsMemoryMB(int megabytes) {
  g_graphicsMemoryMB = megabytes;
}

}  // namespace engine
