#pragma once
// Watches a list of keys (Escape, the phone's back key, from the start) and tells every
// subscriber each watched key pressed this frame, in list order; subscribers filter the keys
// themselves. Nothing is raised while a scene transition runs, so a back press cannot start a
// second switch. The agent runs only while someone listens.
//
//   KeyListener::AddKey(engine::Key::Escape, engine::Action<void(engine::Key)>::bind(
//       this, &Menu::OnKey));
//   KeyListener::RemoveOnKeyPressed(engine::Action<void(engine::Key)>::bind(this, &Menu::OnKey));

#include <list>

#include "engine/core/action.h"
#include "engine/input/input.h"
#include "quarn/core/agent_object.h"
#include "quarn/core/safe_event.h"

namespace Quarn {

class KeyListener : public AgentObject<KeyListener> {
 public:
  using KeyAction = engine::Action<void(engine::Key)>;

  static SafeEvent<engine::Key> on_key_pressed;
  static std::list<engine::Key> keys_to_check;

  // Makes sure the agent exists, subscribes and runs the agent.
  static void OnKeyPressed(KeyAction listener);
  // Unsubscribes; the agent stops when nobody listens any more.
  static void RemoveOnKeyPressed(const KeyAction& listener);
  // Watches `key` (once) and subscribes `on_pressed` when given.
  static void AddKey(engine::Key key, KeyAction on_pressed = nullptr);
  // Stops watching `key`; the agent stops when no key is left.
  static void RemoveKey(engine::Key key);

  // Escape only, no subscribers (tests).
  static void Reset();

  void update() override;
  const char* typeName() const override { return "KeyListener"; }

 protected:
  void Awake() override;
};

}  // namespace Quarn
