#pragma once
// The overlay: immediate-mode panels (Dear ImGui) over everything else, for testers' tools.
//
//   Overlay& overlay = Overlay::of(engine);  // made on first use, lives with the engine
//   uint64_t id = overlay.addPanel([] {
//     ImGui::Begin("Tools");
//     if (ImGui::Button("Hide")) hide();
//     ImGui::End();
//   });
//   ...
//   overlay.removePanel(id);
//
// Each frame, right after the window's events (before the canvas sends its pointer events),
// the overlay feeds engine::Input to ImGui (pointers, wheel, typed text, keys) and starts an
// ImGui frame. A mouse or touch press over an overlay window, or one the overlay already
// holds, is taken from engine::Input (Input::takePointer): the canvas under the overlay never
// sees that click. In the render phase, after the renderer has drawn the scene and the
// canvases, the panels are called in the order they were added and the frame is drawn with
// OpenGL when a window is shown. Headless, the panels run all the same and nothing is drawn,
// so tests click overlay buttons by feeding engine::Input.
//
// Panels are called on the main thread only. A panel that throws is logged and the windows
// it left open are closed. Coordinates in a panel are ImGui's: pixels from the top-left.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

struct ImGuiContext;
struct ImFont;

namespace engine {

class Overlay {
 public:
  // Input: after the window's events (-1000), before the canvas events (100).
  static constexpr int kInputOrder = 50;
  // Drawing: after the renderer (1000), so the overlay lies over the canvases.
  static constexpr int kDrawOrder = 1500;
  // The size the text font is baked at; panels scale it with ImGui::SetWindowFontScale.
  static constexpr float kFontSize = 32.0f;

  static Overlay& of(Engine& engine) { return engine.service<Overlay>(); }

  explicit Overlay(Engine& engine);  // use of(); public for Engine::service
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // Returns the id that removes the panel (never 0). Adding or removing during a panel call
  // takes effect from the next frame (a removed panel is not called again in this one).
  uint64_t addPanel(std::function<void()> panel);
  void removePanel(uint64_t id);
  size_t panelCount() const { return panels_.size(); }

  // Whether the overlay held the pointer this frame (a press on it, or a drag it owns).
  bool tookPointer() const { return tookPointer_; }
  // The bold face of the text font (the regular one is ImGui's default); null before the
  // first frame.
  ImFont* boldFont() const { return bold_; }
  // Whether the frames are drawn (a shown window with an OpenGL context).
  bool drawing() const { return glReady_; }

 private:
  struct InputPhase;
  struct DrawPhase;
  void beginFrame();
  void endFrame();
  void feedInput();
  void takeCapturedPointers();

  Engine& engine_;
  ImGuiContext* context_ = nullptr;
  ImFont* bold_ = nullptr;
  std::unique_ptr<InputPhase> input_;
  std::unique_ptr<DrawPhase> draw_;
  struct Panel {
    uint64_t id;
    std::function<void()> call;
  };
  std::vector<Panel> panels_;
  uint64_t nextId_ = 1;
  bool frameOpen_ = false;
  bool tookPointer_ = false;
  bool glReady_ = false;
  int feedPointer_ = -1;  // the engine pointer that plays ImGui's left button
};

}  // namespace engine
