#pragma once
// A language corner, built in code on creation: the current language's flag as a button with
// its self-name under it (or beside it, in a panel's row), and a sliding list with one row per
// language the project offers: flag and self-name, the current one filled. The list slides
// down under the button, or up over the rows above it (inside a pause panel). The flags are
// drawn here (stripes and crosses, with a dark edge so a white stripe stays visible on a white
// panel), named after the language members, so no image files are needed.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/sprite.h"
#include "quarn/core/settings_types.h"

namespace Quarn {

class LanguageMenu : public engine::Component {
 public:
  engine::Vec2 flagSize{96, 64};  // canvas units
  bool nameBeside = false;        // the self-name right of the flag instead of under it
  bool opensUp = false;           // the list slides up from the button instead of down

  void onCreate() override;
  const char* typeName() const override { return "LanguageMenu"; }

  // The flag sprites this menu draws, one per language it knows, named after the member.
  static std::vector<std::shared_ptr<const engine::ui::Sprite>> Flags(
      const std::vector<Language>& languages);
  // The language's own name for itself ("Deutsch"), for the list's rows.
  static std::string SelfName(Language lang);
};

}  // namespace Quarn
