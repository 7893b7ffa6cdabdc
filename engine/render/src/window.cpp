/*
 * Opens an SDL window with an OpenGL context and carries its events to Input, Engine and Screen.
 * Three sizes are in play: window points, drawable pixels, and the screen size the game sees,
 * which differs from the drawable when a surface is emulated. updateSize publishes the screen
 * size, handleEvent maps pointers back through shownRect, and present uses the same rectangle to
 * copy the surface, so drawing and input stay aligned. The surface record and the finger table are
 * shared by the whole process and are reset when a window is destroyed.
 */
#include "engine/render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <unordered_map>

#include "engine/core/debug_lines.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/world_label.h"
#include "internal.h"

namespace engine {

// The range checks need letters, digits and function keys to be consecutive in Key as they are in
// SDL: SDLK_c is SDLK_a + 2, so it gives Key::A + 2. Both Enter keys map to one Key, and a code
// without a mapping gives Key::Unknown.
Key keyFromSdl(int code) {
  if (code >= SDLK_a && code <= SDLK_z) return Key(int(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return Key(int(Key::Num0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12) return Key(int(Key::F1) + (code - SDLK_F1));
  switch (code) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    case SDLK_LALT:
      return Key::LeftAlt;
    case SDLK_RALT:
      return Key::RightAlt;
    default:
      return Key::Unknown;
  }
}

namespace {

// Touches become pointers 100, 101, ... in the order fingers went down; a lifted finger frees
// its number for the next one.
std::unordered_map<SDL_FingerID, int> g_fingers;

// Returns the lowest free number, so with 100 and 101 down, lifting the first finger leaves 101
// alone and the next finger gets 100. Only a finger-down event allocates; motion or release of a
// finger not in the table gives -1, which the caller ignores.
int fingerPointer(SDL_FingerID finger, bool allocate) {
  if (auto it = g_fingers.find(finger); it != g_fingers.end()) return it->second;
  if (!allocate) return -1;
  int id = 100;
  auto taken = [](int candidate) {
    for (auto& [f, used] : g_fingers)
      if (used == candidate) return true;
    return false;
  };
  while (taken(id)) ++id;
  g_fingers[finger] = id;
  return id;
}

// These numbers stay below 100, where touch pointers begin, so mouse and fingers cannot collide.
// Other buttons give -1 and are dropped.
int mousePointer(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

// The surface keeps the full pixel size and the window gets it divided by scale, rounded to
// nearest: 1280x720 at scale 3 opens a 427x240 window. A scale of zero or less counts as 1.
WindowConfig WindowConfig::emulating(int screenWidth, int screenHeight, float scale) {
  WindowConfig c;
  const float points = scale > 0 ? scale : 1;
  c.surfaceWidth = std::max(screenWidth, 1);
  c.surfaceHeight = std::max(screenHeight, 1);
  c.width = std::max(1, int(float(c.surfaceWidth) / points + 0.5f));
  c.height = std::max(1, int(float(c.surfaceHeight) / points + 0.5f));
  return c;
}

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    return nullptr;
  };
  // The application keeps its own interrupt handling; touches are not doubled as mouse events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("cannot open a window: ") + SDL_GetError());

  // From here a failed return destroys w, and its destructor releases whatever was made and
  // balances the SDL_InitSubSystem above. That is why w is created only after that call has
  // succeeded.
  std::unique_ptr<Window> w(new Window());
#ifdef __EMSCRIPTEN__
  // WebGL2 on the page's canvas, which fills the page and follows its size (and pixel ratio).
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  WindowConfig pageConfig = config;
  pageConfig.width = EM_ASM_INT({ return window.innerWidth; });
  pageConfig.height = EM_ASM_INT({ return window.innerHeight; });
  pageConfig.resizable = true;
  pageConfig.fullscreen = false;
  pageConfig.surfaceWidth = pageConfig.surfaceHeight = 0;  // the canvas is the page's own
  const WindowConfig& shape = pageConfig;
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  const WindowConfig& shape = config;
#endif
  int width = std::max(shape.width, 1), height = std::max(shape.height, 1);
  if (shape.surfaceWidth > 0 && shape.surfaceHeight > 0) {
    w->surfaceWidth_ = shape.surfaceWidth;
    w->surfaceHeight_ = shape.surfaceHeight;
    // A phone taller than the desktop shows smaller, in its own shape.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      // The 1.0 keeps a small window from being enlarged, and one factor for both sides keeps its
      // shape: 400x1000 on a usable 1000x500 gives 0.5, so 200x500. The surface size is not
      // reduced with it.
      const double fit = std::min({1.0, double(usable.w) / width, double(usable.h) / height});
      width = std::max(1, int(width * fit));
      height = std::max(1, int(height * fit));
    }
  }
  // SDL reads the GL attributes while creating the window and the context, so they all have to be
  // set before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (shape.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (shape.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(shape.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
  if (!w->window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_)
    return fail(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
  // The version is major times ten plus minor, so 41 means 4.1. The query needs a current context,
  // which SDL_GL_CreateContext has just provided.
  if (epoxy_gl_version() < 33)
    return fail("the OpenGL driver offers version " + std::to_string(epoxy_gl_version() / 10) +
                "." + std::to_string(epoxy_gl_version() % 10) + ", 3.3 is needed");
  w->fullscreen_ = shape.fullscreen;
  // vsync_ records what was achieved, not what was asked: it stays false when the driver refuses
  // the interval. Without vsync the interval is set to 0 explicitly, since a driver's default may
  // be to wait.
  w->vsync_ = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!config.vsync) SDL_GL_SetSwapInterval(0);
  SDL_DisplayMode mode;
  // SDL reports a refresh rate of 0 when it is unknown; frameInterval_ then keeps its initial
  // value instead of dividing by zero.
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(w->window_), &mode) == 0 &&
      mode.refresh_rate > 0)
    w->frameInterval_ = 1.0 / double(mode.refresh_rate);
  // The emulated screen's safe area, as fractions, survives the change to the window's size.
  const float oldW = float(Screen::width()), oldH = float(Screen::height());
  // This has to be read before updateSize, which may change the Screen size the area is measured
  // against.
  const ScreenRect safe = Screen::safeArea();
  const bool customSafe = safe.x > 0 || safe.y > 0 || safe.width < oldW || safe.height < oldH;
  detail::surface().width = w->surfaceWidth_;
  detail::surface().height = w->surfaceHeight_;
  w->updateSize();
  if (customSafe && oldW > 0 && oldH > 0 && !w->surfaceWidth_) {
    // A 400x800 screen with safe area {0, 40, 400, 720} in an 800x1600 window has factors of 2 and
    // becomes {0, 80, 800, 1440}. With an emulated surface this step is skipped.
    const float sx = float(w->width_) / oldW, sy = float(w->height_) / oldH;
    Screen::setSafeArea({safe.x * sx, safe.y * sy, safe.width * sx, safe.height * sy});
  }
  // Copy and paste go through the desktop's clipboard while the window is open.
  Application::setClipboardHooks(
      [] {
        // SDL allocates this text, so it is copied and then given back with SDL_free; a null
        // result becomes an empty string.
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
      },
      [](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
  Log::info("render: window " + std::to_string(w->width_) + "x" + std::to_string(w->height_) +
            (w->surfaceWidth_ ? " showing a screen of " + std::to_string(w->surfaceWidth_) + "x" +
                                    std::to_string(w->surfaceHeight_)
                              : std::string()) +
            ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return w;
}

// Also runs for a half-built window after a failed open, hence the checks on each handle. The
// order matters: GL objects are released while their context is current, then the context goes,
// then the window, and the SDL subsystems last.
Window::~Window() {
  if (context_) Application::setClipboardHooks(nullptr, nullptr);
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    detail::releaseSurface();
  }
  // Back to defaults, so that a window opened later does not find this one's size or framebuffer.
  detail::surface() = {};
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  g_fingers.clear();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::unique_ptr<Renderer> Window::createRenderer() {
  // GL calls act on the current context, so this window's must be current before the renderer is
  // made.
  SDL_GL_MakeCurrent(window_, context_);
  return detail::makeGlRenderer();
}

void Window::updateSize() {
  // width_ and height_ hold the drawable size even when a surface is emulated; shownRect and the
  // pointer mapping depend on that. Screen is told only of a real change, so repeated resize
  // events are harmless.
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  // An emulated screen keeps its pixels whatever size the window takes.
  const int w = surfaceWidth_ ? surfaceWidth_ : width_,
            h = surfaceWidth_ ? surfaceHeight_ : height_;
  if (Screen::width() != w || Screen::height() != h) Screen::setSize(w, h);
}

Window::ShownRect Window::shownRect() const {
  const float ww = float(std::max(width_, 1)), wh = float(std::max(height_, 1));
  if (!surfaceWidth_) return {0, 0, ww, wh};
  // The surface's shape, as large as fits, centred (bars beside or above it).
  const float fit = std::min(ww / float(surfaceWidth_), wh / float(surfaceHeight_));
  const float sw = float(surfaceWidth_) * fit, sh = float(surfaceHeight_) * fit;
  return {(ww - sw) / 2, (wh - sh) / 2, sw, sh};
}

void Window::render() {
  // World labels face the main camera; they are laid out later in this render phase.
  if (Camera* c = Camera::main()) {
    ui::WorldLabel::setCameraRotation(c->transform().rotation());
    ui::WorldLabel::setCameraPosition(c->transform().position());
  }
}

// Without a surface framebuffer there is nothing to copy, and the back buffer is swapped as it
// stands.
void Window::present() {
  if (const detail::Surface& surface = detail::surface(); surface.framebuffer) {
    const ShownRect r = shownRect();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test limits both glClear and glBlitFramebuffer; left on, it could keep old
    // pixels in the bars or cut the copied image.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.framebuffer);
    glBlitFramebuffer(0, 0, surface.width, surface.height, GLint(r.x), GLint(r.y),
                      GLint(r.x + r.width), GLint(r.y + r.height), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }
  SDL_GL_SwapWindow(window_);
}

void Window::setFullscreen(bool on) {
  // On failure fullscreen_ keeps its value, so the next F11 tries the same switch again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warning(std::string("render: cannot switch full screen: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
  updateSize();
}

void Window::pollEvents() {
  // The input frame starts before the queue is drained, so the events of one poll all belong to
  // the same frame.
  Input::beginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(&e);
}

// raw must point to an SDL_Event. The scales are worked out again for each event, because an
// earlier event in the same poll may have resized the window.
void Window::handleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  Engine& eng = Engine::get();
  // Pointers count from the bottom-left, in drawable pixels (window points differ on
  // high-density screens).
  int winW = 1, winH = 1;
  SDL_GetWindowSize(window_, &winW, &winH);
  const float sx = float(width_) / float(std::max(winW, 1));
  const float sy = float(height_) / float(std::max(winH, 1));
  // From drawable pixels to the screen's (an emulated screen's surface is shown scaled).
  const ShownRect shown = shownRect();
  const float screenW = float(Screen::width()), screenH = float(Screen::height());
  // With a 1000x2000 surface shown at x = 250 as 500x1000, drawable point (500, 500) becomes (500,
  // 1000), the centre. Points on the bars are not clamped: x = 100 gives -300, outside the screen.
  auto toScreen = [&](float x, float y) {
    return Vec2((x - shown.x) * screenW / shown.width, (y - shown.y) * screenH / shown.height);
  };
  // SDL counts y downwards in window points. In an 800x600 window with a 1600x1200 drawable, (100,
  // 50) becomes drawable pixel (200, 1100) before toScreen.
  auto toPixels = [&](int x, int y) {
    return toScreen(float(x) * sx, float(height_) - float(y) * sy);
  };

  switch (e.type) {
    case SDL_QUIT:
      eng.quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          eng.quit();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          eng.broadcastFocus(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          eng.broadcastFocus(false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          // minimized_ pairs the broadcasts: a repeated minimize pauses once, and maximizing a
          // window that was not minimized sends no resume.
          if (!minimized_) eng.broadcastPause(true);
          minimized_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (minimized_) eng.broadcastPause(false);
          minimized_ = false;
          updateSize();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          updateSize();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      // Auto-repeat would toggle F11 and F3 again while they are held. Repeated typing still
      // arrives through SDL_TEXTINPUT.
      if (e.key.repeat) break;
      const Key k = keyFromSdl(e.key.keysym.sym);
      Input::setKey(k, down);
      if (down && k == Key::F11) setFullscreen(!fullscreen_);
      if (down && k == Key::F3) DebugLines::setEnabled(!DebugLines::enabled());
      break;
    }
    case SDL_TEXTINPUT:
      Input::addText(e.text.text);
      break;
    case SDL_MOUSEMOTION: {
      // Mouse events made from touches are skipped, as the finger cases below already deliver
      // them; handling both would report one touch as two pointers.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      const Vec2 p = toPixels(e.motion.x, e.motion.y);
      Input::setMousePosition(p);
      // Held buttons have their own pointers, which must follow the motion or a drag would stay at
      // the place of the press.
      for (uint8_t b : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE})
        if (e.motion.state & SDL_BUTTON(b)) Input::setPointer(mousePointer(b), p, true);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int id = mousePointer(e.button.button);
      if (id >= 0)
        Input::setPointer(id, toPixels(e.button.x, e.button.y), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL:
      Input::addScroll(float(e.wheel.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int id = fingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      // SDL gives finger positions as fractions of the window from its top-left corner, so they
      // scale by the drawable size directly: (0.25, 0.25) in 1600x1200 becomes (400, 900) counted
      // from the bottom.
      const Vec2 p = toScreen(e.tfinger.x * float(width_), (1 - e.tfinger.y) * float(height_));
      Input::setPointer(id, p, e.type != SDL_FINGERUP);
      // The number is freed once the release has been passed on, ready for the next finger.
      if (e.type == SDL_FINGERUP) g_fingers.erase(e.tfinger.fingerId);
      break;
    }
    default:
      break;
  }
}

}  // namespace engine
