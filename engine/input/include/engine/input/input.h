#pragma once
// Input state for one frame: keys (held, pressed this frame, released this frame) and
// pointers (mouse and touches). The window feeds it from platform events; tests feed it
// directly. Read it anywhere on the main thread.
//
//   if (Input::pressed(Key::Space)) jump();
//   for (const Pointer& p : Input::pointers()) if (p.pressed) tap(p.position);

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/types.h"

namespace engine {

// One row per key group reads better than one key per line.
// clang-format off
enum class Key : uint16_t {
  Unknown = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Left, Right, Up, Down,
  Space, Enter, Escape, Backspace, Tab, Delete,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
// clang-format on

// A mouse (id 0 for the left button, 1 right, 2 middle) or a touch (id >= 100).
struct Pointer {
  int id = 0;
  Vec2 position{0, 0};    // pixels, origin at the bottom-left of the screen
  Vec2 delta{0, 0};       // movement since the previous frame
  bool down = false;      // held
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
};

class Input {
 public:
  static bool held(Key k);
  static bool pressed(Key k);   // went down this frame
  static bool released(Key k);  // went up this frame
  static bool anyKeyHeld();

  // Pointers that are down, or went up this frame.
  static const std::vector<Pointer>& pointers();
  static const Pointer* pointer(int id);
  // Mouse position even when no button is down.
  static Vec2 mousePosition();
  static float scrollDelta();  // wheel steps this frame
  // Text typed this frame (UTF-8), for input fields.
  static const std::string& textInput();

  // Takes a pointer away from everyone who reads pointers() or pointer(): an overlay drawn
  // over the canvas keeps the press it took until that pointer is released. The taker still
  // follows it through takenPointer().
  static void takePointer(int id);
  static const Pointer* takenPointer(int id);

  // ---- feeding (window, tests) ----
  // Starts a new frame: clears pressed/released flags, drops released pointers.
  static void beginFrame();
  static void setKey(Key k, bool down);
  static void setPointer(int id, Vec2 position, bool down);
  static void setMousePosition(Vec2 position);
  static void addScroll(float steps);
  static void addText(const std::string& utf8);
  static void reset();  // everything up, no pointers
};

const char* keyName(Key k);

}  // namespace engine
