/*
 * Keeps one shared list of debug lines that grows only while enabled; switching it off leaves the
 * stored lines in place until clear() empties them.
 */
#include "engine/core/debug_lines.h"

namespace engine {
namespace {
std::vector<DebugLine>& store() {
  static std::vector<DebugLine> lines;
  return lines;
}
bool g_enabled = false;
}  // namespace

void DebugLines::add(const Vec3& from, const Vec3& to, Color color) {
  if (g_enabled) store().push_back({from, to, color});
}
const std::vector<DebugLine>& DebugLines::lines() {
  return store();
}
void DebugLines::clear() {
  store().clear();
}
bool DebugLines::enabled() {
  return g_enabled;
}
void DebugLines::setEnabled(bool on) {
  g_enabled = on;
}

}  // namespace engine
