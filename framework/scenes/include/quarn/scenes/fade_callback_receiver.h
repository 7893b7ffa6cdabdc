#pragma once
// Listeners of the screen fade: told when the cover starts to darken the screen and when the
// screen is fully visible again.

namespace Quarn {

class IFadeCallbackReceiver {
 public:
  virtual ~IFadeCallbackReceiver() = default;
  virtual void OnScreenBeganToGetDark() = 0;
  virtual void OnScreenBecameFullyVisible() = 0;
};

}  // namespace Quarn
