#pragma once
// Reports switches between portrait and landscape. The monitor lives on the service
// container and checks the screen each frame only while someone listens. An application
// whose autorotation stays within one family (portrait only, or landscape only) can never
// switch, so listeners are not even taken.

#include "engine/core/action.h"
#include "quarn/core/agent_object.h"
#include "quarn/core/safe_event.h"

namespace Quarn {

class OrientationMonitor : public AgentObject<OrientationMonitor> {
 public:
  using Listener = engine::Action<void()>;

  // Adds `listener` (false when the orientation class cannot change and nothing was added).
  static bool AddOrientationChanged(Listener listener);
  // Removes it; without listeners left the monitor stops checking.
  static void RemoveOrientationChanged(const Listener& listener);
  // The orientation last reported while listeners follow it; otherwise the present one.
  static bool IsLandscape();
  static bool CheckLandscapeOrientation();

  // Raised once per switch.
  inline static SafeEvent<> changed;
  bool landscape = false;

  // Forgets the listeners (tests).
  static void Reset() { changed.Clear(); }

  void update() override;
  const char* typeName() const override { return "OrientationMonitor"; }

 protected:
  void Awake() override;
};

}  // namespace Quarn
