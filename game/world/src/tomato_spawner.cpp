/*
 * Keeps one tomato at a time under this object. update() waits until no live child is left and no
 * growth is running, then starts GrownCrt(), which creates the tomato at zero scale, waits a
 * random delay and grows it to full size.
 */
#include "game/world/tomato_spawner.h"

#include "engine/data/template.h"
#include "game/units/helper.h"
#include "game/world/tomato.h"

namespace petshop {

void TomatoSpawner::start() {
  Helper::Clear(transform());
}

void TomatoSpawner::update() {
  // Children cleared on the first frame are only gone at the end of it.
  bool empty = true;
  for (size_t i = 0; i < object().childCount(); ++i)  // by index: children() copies the list
    if (!object().child(i)->destroying()) empty = false;
  // A tomato destroyed while growing still holds back the next one until its routine ends.
  if (!empty || grownCrt.running()) return;
  if (!tomatoTemplate) {
    if (!warned_)
      engine::Log::warning("TomatoSpawner '" + object().path() + "': no tomatoTemplate");
    warned_ = true;
    return;
  }
  grownCrt = startRoutine(GrownCrt(), "GrownCrt");
}

engine::Routine TomatoSpawner::GrownCrt() {
  engine::SceneObject* o = tomatoTemplate->instantiate(&object());
  if (!o) co_return;
  // The tomato can be destroyed while the routine waits, so later steps go through this Ref and
  // skip a lost one.
  engine::Ref<engine::SceneObject> tomato = o;
  // Read before the scale is zeroed, since this is the size to grow to.
  const engine::Vec3 target = o->transform().localScale();
  o->transform().setLocalScale(engine::Vec3(0));
  co_await engine::seconds(engine::gameRandom().range(grownDelayMin, grownDelayMax));
  co_await Helper::Crt(engine::gameRandom().range(grownTimeMin, grownTimeMax),
                       [tomato, target](float t) {
                         if (engine::SceneObject* g = tomato.get())
                           g->transform().setLocalScale(target * t);
                       });
  if (engine::SceneObject* g = tomato.get())
    if (Tomato* tm = g->getComponent<Tomato>()) tm->OnGrownComplete();
  grownCrt = {};
}

}  // namespace petshop
