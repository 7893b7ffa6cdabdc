/*
 * Polls the keys in keys_to_check on each update and raises one shared event for those pressed.
 * The static methods edit the keys and listeners, and switch the agent component off when either
 * runs out.
 */
#include "quarn/shell/key_listener.h"

#include <algorithm>
#include <vector>

#include "quarn/scenes/scene_loader_base.h"

namespace Quarn {

SafeEvent<engine::Key> KeyListener::on_key_pressed;
std::list<engine::Key> KeyListener::keys_to_check{engine::Key::Escape};

void KeyListener::OnKeyPressed(KeyAction listener) {
  // Awake disables an agent that has no listeners, which can happen here before the Add, hence the
  // setEnabled(true) afterwards.
  KeyListener* agent = CheckAgent();
  on_key_pressed.Add(std::move(listener));
  if (agent) agent->setEnabled(true);
}

void KeyListener::RemoveOnKeyPressed(const KeyAction& listener) {
  on_key_pressed.Remove(listener);
  if (on_key_pressed.Count() == 0)
    if (KeyListener* agent = Instance()) agent->setEnabled(false);
}

void KeyListener::AddKey(engine::Key key, KeyAction on_pressed) {
  if (keys_to_check.empty())
    if (KeyListener* agent = Instance(); agent && (on_key_pressed || on_pressed))
      agent->setEnabled(true);
  // A key listed twice would raise the event twice for one press.
  if (std::find(keys_to_check.begin(), keys_to_check.end(), key) == keys_to_check.end())
    keys_to_check.push_back(key);
  // The listener joins the shared event, so it hears the other checked keys too and must look at
  // its argument.
  if (on_pressed) OnKeyPressed(std::move(on_pressed));
}

void KeyListener::RemoveKey(engine::Key key) {
  keys_to_check.remove(key);
  if (keys_to_check.empty())
    if (KeyListener* agent = Instance()) agent->setEnabled(false);
}

void KeyListener::Reset() {
  on_key_pressed.Clear();
  keys_to_check = {engine::Key::Escape};
}

void KeyListener::Awake() {
  if (!on_key_pressed) setEnabled(false);
}

void KeyListener::update() {
  // Presses during a level load are dropped, not kept for later.
  if (SceneLoaderBase::IsLoadingLevel()) return;
  // A copy: a subscriber may change the list.
  const std::vector<engine::Key> keys(keys_to_check.begin(), keys_to_check.end());
  for (engine::Key key : keys)
    if (engine::Input::pressed(key)) on_key_pressed.Invoke(key);
}

}  // namespace Quarn
