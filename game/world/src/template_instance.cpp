#include "game/world/template_instance.h"

#include "engine/data/template.h"

namespace petshop {

void TemplateInstance::onCreate() {
  if (!source) {
    engine::Log::error("TemplateInstance '" + object().path() + "': no source template");
    return;
  }
  // The copy keeps the template root's own position, rotation and scale, taken as local.
  instance_ = source->instantiate(&object());
}

}  // namespace petshop
