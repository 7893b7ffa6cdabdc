/*
 * Plays a list of timed key presses and taps into the engine's input state. Each entry goes down
 * in one poll and up in a later one, so the frame between them sees it held. Times are compared
 * with the unscaled clock.
 */
#include "scripted_input.h"

#include "app/cli.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace petshop {

ScriptedInput::ScriptedInput(std::vector<ScriptedAction> actions) {
  for (ScriptedAction& a : actions) {
    Pending p;
    p.key = a.kind == ScriptedAction::Kind::Press ? KeyByName(a.target) : engine::Key::Unknown;
    p.action = std::move(a);
    pending_.push_back(std::move(p));
  }
}

void ScriptedInput::pollEvents() {
  engine::Engine& eng = engine::Engine::get();
  const double now = eng.time().unscaledTime;
  for (Pending& p : pending_) {
    if (p.done) continue;
    const bool press = p.action.kind == ScriptedAction::Kind::Press;
    if (p.down) {  // the second frame, or the end of a hold: let go
      // A press without an end time skips this test and is released at the next poll. The 1e-9
      // tolerance accepts a clock that rounding left just short of the mark.
      if (press && p.action.until && now + 1e-9 < *p.action.until) continue;
      if (press)
        engine::Input::setKey(p.key, false);
      else
        engine::Input::setPointer(0, p.at, false);
      p.done = true;
      continue;
    }
    if (now + 1e-9 < p.action.seconds) continue;
    if (press) {
      engine::Input::setKey(p.key, true);
    } else {
      // The centre of the named object's rectangle, where a finger would touch it.
      engine::SceneObject* o = eng.find(p.action.target);
      auto* rt = o ? o->getComponent<engine::ui::RectTransform>() : nullptr;
      if (!rt) {
        engine::Log::warning("--tap " + quoted(p.action.target) +
                             ": no active object with a rectangle " + "of that name at " +
                             std::to_string(now) + " s; nothing tapped");
        p.done = true;
        continue;
      }
      if (engine::ui::Canvas* c = engine::ui::rootCanvasOf(rt->object())) c->updateLayout();
      // Kept for the release, which goes to this same point even if the object has moved since.
      p.at = rt->localToScreen(rt->rect().center());
      engine::Input::setPointer(0, p.at, true);
    }
    p.down = true;
  }
}

}  // namespace petshop
