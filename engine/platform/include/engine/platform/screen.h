#pragma once
// The screen the game draws on: size, density, safe area and orientation.
//
// The window sets the real values when it opens and on every resize; a headless run keeps the
// emulated device's shape (Application::setPlatform applies it). Coordinates are pixels from
// the bottom-left corner, as for pointers and screen-space canvases. Main thread only.

#include "engine/core/action.h"

namespace engine {

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// Which orientations the application may turn to by itself when the device turns.
struct Autorotation {
  bool portrait = true;
  bool portraitUpsideDown = true;
  bool landscapeLeft = true;
  bool landscapeRight = true;
  bool allowsLandscape() const { return landscapeLeft || landscapeRight; }
  bool allowsPortrait() const { return portrait || portraitUpsideDown; }
  friend bool operator==(const Autorotation&, const Autorotation&) = default;
};

bool isLandscape(ScreenOrientation orientation);
const char* toString(ScreenOrientation orientation);

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();  // dots per inch, > 0
  // The part of the screen not covered by notches, rounded corners or system bars.
  static ScreenRect safeArea();
  static ScreenOrientation orientation();
  static bool landscape() { return isLandscape(orientation()); }

  // A new size resets the safe area to the whole screen and derives the orientation from the
  // shape (wider than high: landscape). Sizes below 1 pixel are raised to 1.
  static void setSize(int width, int height);
  static void setDpi(float dpi);
  // Clipped to the screen.
  static void setSafeArea(ScreenRect area);
  // Turning between portrait and landscape swaps width and height and turns the safe area
  // with the device, as a phone does; turning within the same family only flips the insets.
  static void setOrientation(ScreenOrientation orientation);

  // The orientations allowed to autorotate to: all of them on a desktop; an emulated phone
  // takes its device's (Application::setPlatform). Not enforced here: whoever turns the
  // screen (the window, a test) decides; readers such as an orientation monitor ask.
  static Autorotation autorotation();
  static void setAutorotation(Autorotation allowed);

  // Raised after any change of size, safe area or orientation.
  static Event<>& changed();

  // Back to the desktop shape, all orientations allowed: for tests.
  static void reset();
};

}  // namespace engine
