#include "quarn/scenes/fade_types.h"

#include "engine/data/registry.h"
#include "quarn/scenes/loading_views.h"
#include "quarn/scenes/service_fade.h"

namespace Quarn {

namespace Linker {
// The name older scene data uses for the fade; it behaves exactly as its base.
class ServiceFade : public Quarn::ServiceFade {
 public:
  const char* typeName() const override { return "Linker.ServiceFade"; }
};
}  // namespace Linker

void RegisterFadeTypes() {
  // The fade takes everything it needs from its own object on creation.
  engine::registerComponent<ServiceFade>("ServiceFade");
  engine::registerComponent<Linker::ServiceFade>("Linker.ServiceFade");
  RegisterLoadingViewTypes();  // the cover's children show the load progress
}

}  // namespace Quarn
