/*
 * Tells the engine's registry which text names stand for the shell's enums, records and components
 * and for their fields. RegisterShellTypes is the single entry: it registers the types listed here
 * and calls the functions that register the store, dialog and hidden-menu types. Two field
 * templates are shared between a plain component and its Linker counterpart, so both expose the
 * same fields.
 */
#include "quarn/shell/shell_types.h"

#include "engine/data/registry.h"
#include "quarn/shell/alignment.h"
#include "quarn/shell/dialog_types.h"
#include "quarn/shell/hidden_information.h"
#include "quarn/shell/linker.h"
#include "quarn/shell/safe_area_container.h"
#include "quarn/shell/small_components.h"
#include "quarn/shell/smart_aspect_ratio.h"
#include "quarn/shell/store_links.h"

namespace Quarn {

namespace {
// The member pointers name Alignment whatever T is, so T must be Alignment or derive from it. A
// field added here appears under both registered names.
template <class T>
void alignmentFields(engine::FieldTable<T>& t) {
  t.field("awakeApply", &Alignment::awakeApply)
      .field("relative", &Alignment::relative)
      .field("vAlign", &Alignment::vAlign)
      .field("hAlign", &Alignment::hAlign)
      .field("xOffset", &Alignment::xOffset)
      .field("yOffset", &Alignment::yOffset);
}

// Works as alignmentFields does, with SmartAspectRatio as the required base. The elements of
// aspects are Aspect records, which have a registration of their own below.
template <class T>
void aspectFields(engine::FieldTable<T>& t) {
  t.field("defaultAspectX", &SmartAspectRatio::defaultAspectX)
      .field("defaultAspectY", &SmartAspectRatio::defaultAspectY)
      .field("aspects", &SmartAspectRatio::aspects);
}
}  // namespace

void RegisterShellTypes() {
  using A = Alignment;
  // The quoted names are independent of the C++ enumerators: renaming an enumerator leaves the
  // registered name as it was, while editing the string changes what data has to say.
  engine::registerEnum<A::hAlignment>({{"none", A::hAlignment::none},
                                       {"left", A::hAlignment::left},
                                       {"center", A::hAlignment::center},
                                       {"right", A::hAlignment::right},
                                       {"centerRelative", A::hAlignment::centerRelative}});
  engine::registerEnum<A::vAlignment>({{"none", A::vAlignment::none},
                                       {"top", A::vAlignment::top},
                                       {"center", A::vAlignment::center},
                                       {"bottom", A::vAlignment::bottom},
                                       {"centerRelative", A::vAlignment::centerRelative}});
  using S = SafeAreaAlignment;
  // SafeAreaAlignment has its own enum types, distinct from Alignment's even where the names
  // agree, so they are registered separately. They have no centerRelative entry.
  engine::registerEnum<S::hAlignment>({{"none", S::hAlignment::none},
                                       {"left", S::hAlignment::left},
                                       {"center", S::hAlignment::center},
                                       {"right", S::hAlignment::right}});
  engine::registerEnum<S::vAlignment>({{"none", S::vAlignment::none},
                                       {"top", S::vAlignment::top},
                                       {"center", S::vAlignment::center},
                                       {"bottom", S::vAlignment::bottom}});

  RegisterStoreServiceTypes();
  engine::registerComponent<Alignment>("Alignment", alignmentFields<Alignment>);
  // The dotted name keeps this type apart from the plain "Alignment" registered just before it.
  engine::registerComponent<Linker::Alignment>("Linker.Alignment",
                                               alignmentFields<Linker::Alignment>);
  engine::registerComponent<SafeAreaAlignment>("SafeAreaAlignment", [](auto& t) {
    t.field("awakeApply", &S::awakeApply)
        .field("relativeSafeArea", &S::relativeSafeArea)
        .field("vAlign", &S::vAlign)
        .field("hAlign", &S::hAlign)
        .field("xOffset", &S::xOffset)
        .field("yOffset", &S::yOffset);
  });
  engine::registerComponent<SafeAreaContainer>("SafeAreaContainer", [](auto& t) {
    t.field("ignoreX", &SafeAreaContainer::ignoreX).field("ignoreY", &SafeAreaContainer::ignoreY);
  });

  using Aspect = SmartAspectRatio::Aspect;
  // An Aspect is a value inside a list and not a component on an object, hence registerRecord. It
  // is registered ahead of the two components whose aspects field holds such values.
  engine::registerRecord<Aspect>("SmartAspectRatio.Aspect", [](auto& t) {
    t.field("x", &Aspect::x).field("y", &Aspect::y).field("type", &Aspect::type);
  });
  engine::registerComponent<SmartAspectRatio>("SmartAspectRatio", aspectFields<SmartAspectRatio>);
  engine::registerComponent<Linker::SmartAspectRatio>("Linker.SmartAspectRatio",
                                                      aspectFields<Linker::SmartAspectRatio>);

  engine::registerComponent<EndlessRotation>("EndlessRotation", [](auto& t) {
    t.field("current_speed", &EndlessRotation::current_speed);
  });
  engine::registerComponent<DestroyWithDelay>(
      "DestroyWithDelay", [](auto& t) { t.field("seconds", &DestroyWithDelay::seconds); });
  RegisterDialogTypes();
  engine::registerComponent<ObsoletedTemplateComponent>("ObsoletedTemplateComponent", [](auto& t) {
    t.field("comment", &ObsoletedTemplateComponent::comment);
  });
  RegisterHiddenMenuTypes();
}

}  // namespace Quarn
