#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, and the engine system that
// turns its events into engine input and application events:
//   - keys, mouse buttons, wheel, text and touches feed engine::Input (pointer positions in
//     pixels from the bottom-left);
//   - closing the window quits the engine; focus changes broadcast focus; minimising and
//     restoring broadcast pause;
//   - F11 toggles full screen, F3 toggles debug line drawing.
//
//   std::string error;
//   auto window = Window::open({}, &error);
//   auto renderer = window->createRenderer();
//   engine.addSystem(window.get());
//   engine.addSystem(renderer.get());
//   while (!engine.quitRequested()) { engine.step(dt); window->present(); }

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"

struct SDL_Window;

namespace engine {

struct WindowConfig {
  std::string title = "Pet Shop";
  int width = 1280;  // pixels, >= 1
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;

  // An emulated screen: the frame is drawn at these pixels (a phone's) into a surface of its
  // own, and the window shows it scaled to fit (screenshots and the screen see the phone's
  // pixels; pointers are mapped back to them). 0: the window's own drawable pixels.
  int surfaceWidth = 0, surfaceHeight = 0;

  // A window for an emulated phone of screenWidth x screenHeight pixels at `scale` pixels per
  // point: the phone's points as window size, shrunk to the desktop's usable area when that
  // is smaller (Window::open does that), and the phone's pixels as the surface.
  static WindowConfig emulating(int screenWidth, int screenHeight, float scale);
};

class Window final : public System {
 public:
  // Null with the reason in `error` when no display or no OpenGL 3.3 context is available.
  // The screen (engine::Screen) takes the window's size; a safe area set before (an emulated
  // phone's) is kept, scaled to the window.
  static std::unique_ptr<Window> open(const WindowConfig& config, std::string* error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The OpenGL renderer drawing into this window (one per window).
  std::unique_ptr<Renderer> createRenderer();

  // Before every other system: the frame's input is fed before anything reads it.
  int order() const override { return -1000; }
  void pollEvents() override;
  // First in the render phase: passes the main camera's rotation to the world labels.
  void render() override;

  // Shows the frame drawn into the back buffer.
  void present();
  // Seconds between frames at the display's pace (its refresh rate, else 60 Hz).
  double frameInterval() const { return frameInterval_; }
  bool vsync() const { return vsync_; }

  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  int width() const { return width_; }  // drawable pixels
  int height() const { return height_; }
  // Where the surface shows in the window's drawable pixels (from the bottom-left); the whole
  // window without a surface of its own.
  struct ShownRect {
    float x = 0, y = 0, width = 0, height = 0;
  };
  ShownRect shownRect() const;

 private:
  Window() = default;
  void updateSize();
  void handleEvent(const void* sdlEvent);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  int surfaceWidth_ = 0, surfaceHeight_ = 0;  // 0: none, the frame goes to the window
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool minimized_ = false;
  double frameInterval_ = 1.0 / 60.0;
};

// SDL key code to engine key (Key::Unknown for keys the engine does not name).
Key keyFromSdl(int sdlKeycode);

}  // namespace engine
