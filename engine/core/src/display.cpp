#include "engine/core/display.h"

namespace engine {

namespace {
int g_viewers = 0;  // main thread only, like the frame
}

bool Display::shown() {
  return g_viewers > 0;
}

Display::Viewer::Viewer() {
  ++g_viewers;
}

Display::Viewer::~Viewer() {
  --g_viewers;
}

}  // namespace engine
