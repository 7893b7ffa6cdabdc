/*
 * Keeps the input of the current frame in one static state that the feeding functions change and
 * the queries read. Events add up during a frame: edges are flagged, movement and scroll are
 * summed, text is appended. beginFrame() then clears what lasts one frame and keeps what is still
 * held. A pointer sits in either the public list or the taken one, and feeding updates it in both.
 * Nothing here locks.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

struct State {
  std::array<uint8_t, size_t(Key::Count)> keys{};  // bit 0 held, 1 pressed, 2 released
  std::vector<Pointer> pointers;
  std::vector<Pointer> taken;  // see takePointer
  Vec2 mouse{0, 0};
  float scroll = 0;
  std::string text;
};

State& state() {
  static State s;
  return s;
}

// Clamps to the last slot, so an out-of-range key cannot index past the array.
size_t index(Key k) {
  return std::min(size_t(k), size_t(Key::Count) - 1);
}

}  // namespace

bool Input::held(Key k) {
  return state().keys[index(k)] & 1;
}
bool Input::pressed(Key k) {
  return state().keys[index(k)] & 2;
}
bool Input::released(Key k) {
  return state().keys[index(k)] & 4;
}
bool Input::anyKeyHeld() {
  for (uint8_t v : state().keys)
    if (v & 1) return true;
  return false;
}

const std::vector<Pointer>& Input::pointers() {
  return state().pointers;
}

const Pointer* Input::pointer(int id) {
  for (const Pointer& p : state().pointers)
    if (p.id == id) return &p;
  return nullptr;
}

Vec2 Input::mousePosition() {
  return state().mouse;
}
float Input::scrollDelta() {
  return state().scroll;
}
const std::string& Input::textInput() {
  return state().text;
}

// Moves the entry with its flags as they are. This changes the list behind pointers(), so a loop
// over that list must not go on after the call.
void Input::takePointer(int id) {
  State& s = state();
  auto it = std::find_if(s.pointers.begin(), s.pointers.end(),
                         [id](const Pointer& p) { return p.id == id; });
  if (it == s.pointers.end()) return;
  s.taken.push_back(*it);
  s.pointers.erase(it);
}

const Pointer* Input::takenPointer(int id) {
  for (const Pointer& p : state().taken)
    if (p.id == id) return &p;
  return nullptr;
}

void Input::beginFrame() {
  State& s = state();
  for (uint8_t& v : s.keys) v &= 1;
  for (std::vector<Pointer>* list : {&s.pointers, &s.taken}) {
    // A released pointer stays readable until this point, then leaves whichever list holds it.
    std::erase_if(*list, [](const Pointer& p) { return !p.down; });
    for (Pointer& p : *list) {
      p.pressed = false;
      p.released = false;
      p.delta = {0, 0};
    }
  }
  s.scroll = 0;
  s.text.clear();
}

// Only a change counts, so a repeated key-down does not set pressed again. A tap within one frame
// goes 0, 3, 6: no longer held, but both pressed and released are seen.
void Input::setKey(Key k, bool down) {
  if (k == Key::Unknown || k >= Key::Count) return;
  uint8_t& v = state().keys[index(k)];
  const bool was = v & 1;
  if (down && !was) v = uint8_t((v & ~4) | 1 | 2);
  if (!down && was) v = uint8_t((v & ~1) | 4);
}

void Input::setPointer(int id, Vec2 position, bool down) {
  State& s = state();
  if (id < 100) s.mouse = position;
  Pointer* it = nullptr;
  // The taken list is searched too; otherwise the next event of a taken pointer would add it to
  // the public list as a new press.
  for (std::vector<Pointer>* list : {&s.pointers, &s.taken})
    for (Pointer& p : *list)
      if (p.id == id) it = &p;
  if (!it) {
    if (!down) return;  // moving without a button held: only the mouse position changes
    Pointer p;
    p.id = id;
    p.position = position;
    p.down = true;
    p.pressed = true;
    s.pointers.push_back(p);
    return;
  }
  // Adds up over several events in a frame: x going 10, 13, 18 gives a delta of 3 + 5 = 8.
  it->delta += position - it->position;
  it->position = position;
  if (down && !it->down) it->pressed = true;
  if (!down && it->down) it->released = true;
  it->down = down;
}

void Input::setMousePosition(Vec2 position) {
  State& s = state();
  s.mouse = position;
  // The mouse buttons share one position, so each held one moves along; touches do not.
  for (std::vector<Pointer>* list : {&s.pointers, &s.taken})
    for (Pointer& p : *list)
      if (p.id < 100) {
        p.delta += position - p.position;
        p.position = position;
      }
}

void Input::addScroll(float steps) {
  state().scroll += steps;
}
void Input::addText(const std::string& utf8) {
  state().text += utf8;
}

void Input::reset() {
  state() = State{};
}

// The names must follow the order of Key. The assertion below checks only their number, so two
// swapped entries would still compile.
const char* keyName(Key k) {
  // clang-format off
  static const char* names[] = {
      "Unknown", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
      "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5",
      "6", "7", "8", "9", "Left", "Right", "Up", "Down", "Space", "Enter", "Escape",
      "Backspace", "Tab", "Delete", "LeftShift", "RightShift", "LeftControl", "RightControl",
      "LeftAlt", "RightAlt", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
      "F11", "F12"};
  // clang-format on
  static_assert(sizeof(names) / sizeof(names[0]) == size_t(Key::Count));
  return names[index(k)];
}

}  // namespace engine
