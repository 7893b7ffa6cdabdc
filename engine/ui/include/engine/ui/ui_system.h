#pragma once
// The canvas runtime: two engine systems, one that sends the pointer events right after the
// platform events (pollEvents, order 100) and one that builds the draw lists of every canvas
// and world label (render, order -100, so that a renderer of order 0 or more finds them
// filled in the same frame). The lists are built only while a viewer looks (Display::shown);
// headless runs only place the rectangles of the screen canvases. They install themselves on a
// persistent object the first time a canvas, an event system or a label is created.

namespace engine::ui {

struct UiRuntime {
  static constexpr int kEventsOrder = 100;
  static constexpr int kRenderOrder = -100;
  // Installs the runtime in the current engine when it is not there yet.
  static void ensure();
  // What the two systems run each frame (callable directly from tests and tools).
  static void processEvents();
  static void buildDrawLists();
  // The layout pass of buildDrawLists alone, for the screen-space canvases (world-space ones
  // are only drawn): every rectangle placed, no geometry.
  static void updateLayouts();
};

}  // namespace engine::ui
