#pragma once
// The play screen's language corner, built in code on creation: the current language's flag
// as a button with its self-name under it, and below it a sliding panel with one flag toggle
// per language the project offers. The flags are drawn here (stripes and crosses), named
// after the language members, so no image files are needed.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/sprite.h"
#include "quarn/core/settings_types.h"

namespace Quarn {

class LanguageMenu : public engine::Component {
 public:
  engine::Vec2 flagSize{96, 64};  // canvas units

  void onCreate() override;
  const char* typeName() const override { return "LanguageMenu"; }

  // The flag sprites this menu draws, one per language it knows, named after the member.
  static std::vector<std::shared_ptr<const engine::ui::Sprite>> Flags(
      const std::vector<Language>& languages);
};

}  // namespace Quarn
