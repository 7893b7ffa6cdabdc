/*
 * Polls the screen and raises `changed` when it turns between landscape and portrait. The
 * component runs only while there are listeners; without them, IsLandscape reads the screen
 * itself.
 */
#include "quarn/shell/orientation_monitor.h"

#include "engine/platform/screen.h"

namespace Quarn {

bool OrientationMonitor::CheckLandscapeOrientation() {
  return engine::isLandscape(engine::Screen::orientation());
}

void OrientationMonitor::Awake() {
  landscape = CheckLandscapeOrientation();
  setEnabled(static_cast<bool>(changed));
}

bool OrientationMonitor::AddOrientationChanged(Listener listener) {
  const engine::Autorotation allowed = engine::Screen::autorotation();
  // When the screen may not turn both ways no change can come, so the listener is not added and
  // the caller gets false.
  if (!allowed.allowsLandscape() || !allowed.allowsPortrait()) return false;
  OrientationMonitor* monitor = CheckAgent();
  if (!changed) monitor->landscape = CheckLandscapeOrientation();  // start from the present
  changed.Add(std::move(listener));
  monitor->setEnabled(true);
  return true;
}

void OrientationMonitor::RemoveOrientationChanged(const Listener& listener) {
  changed.Remove(listener);
  if (!changed)
    if (OrientationMonitor* monitor = Instance()) monitor->setEnabled(false);
}

bool OrientationMonitor::IsLandscape() {
  OrientationMonitor* monitor = CheckAgent();
  // Not following: nothing keeps `landscape` up to date, so read the screen now.
  if (!changed || !monitor->enabled()) monitor->landscape = CheckLandscapeOrientation();
  return monitor->landscape;
}

void OrientationMonitor::update() {
  if (!changed) return;
  const bool now = CheckLandscapeOrientation();
  if (now == landscape) return;
  // Stored before the event, so a listener that calls IsLandscape gets the new value.
  landscape = now;
  changed.Invoke();
}

}  // namespace Quarn
