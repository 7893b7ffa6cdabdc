#pragma once
// Whether anyone will see the frames. A renderer that puts pixels somewhere (the OpenGL one)
// holds a Display::Viewer for as long as it lives; the null renderer of headless runs holds
// none. Work that only feeds the picture (canvas draw lists, world labels, a mesh that only
// shows what a query found) asks Display::shown() and is skipped when nobody looks. Queries
// whose results the game reads never ask: a headless run plays exactly as a windowed one.
//
//   class MyRenderer : public Renderer { Display::Viewer viewer_; ... };
//   if (engine::Display::shown()) rebuildFanMesh();

namespace engine {

class Display {
 public:
  // True while at least one viewer is alive.
  static bool shown();

  // Counts as a viewer from construction to destruction.
  class Viewer {
   public:
    Viewer();
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;
  };
};

}  // namespace engine
