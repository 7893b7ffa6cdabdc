/*
 * Gives existing shell components a second C++ type apiece, whose own code is just a typeName()
 * override. State, event handling and lifecycle calls stay in the Quarn base, so a change there
 * reaches the alias as well.
 */
#pragma once
// The names older scene data uses for some components: empty subclasses that behave exactly
// as their bases. Each is registered for scene files under "Linker." + the base's name.

#include "quarn/shell/alignment.h"
#include "quarn/shell/click_handlers.h"
#include "quarn/shell/dialogue_panel.h"
#include "quarn/shell/ordered_views.h"
#include "quarn/shell/smart_aspect_ratio.h"

namespace Quarn::Linker {

// The base must be qualified: inside Linker a plain Alignment would already name this still
// incomplete class.
class Alignment : public Quarn::Alignment {
 public:
  const char* typeName() const override { return "Linker.Alignment"; }
};

class SmartAspectRatio : public Quarn::SmartAspectRatio {
 public:
  const char* typeName() const override { return "Linker.SmartAspectRatio"; }
};

class OrderedSceneObject : public Quarn::OrderedSceneObject {
 public:
  const char* typeName() const override { return "Linker.OrderedSceneObject"; }
};

class DialoguePanel : public Quarn::DialoguePanel {
 public:
  const char* typeName() const override { return "Linker.DialoguePanel"; }
};

// Derives from Quarn::SettingsPanel, so it is a Quarn::DialoguePanel but not a
// Linker::DialoguePanel; code that handles both must use the Quarn type.
class SettingsPanel : public Quarn::SettingsPanel {
 public:
  const char* typeName() const override { return "Linker.SettingsPanel"; }
};

class PausePanel : public Quarn::PausePanel {
 public:
  const char* typeName() const override { return "Linker.PausePanel"; }
};

class QuitMenu : public Quarn::QuitMenu {
 public:
  const char* typeName() const override { return "Linker.QuitMenu"; }
};

// OnClick() is inherited and returns Quarn::PointerClickHandler&, so a chained call continues on
// the base type.
class PointerClickHandler : public Quarn::PointerClickHandler {
 public:
  const char* typeName() const override { return "Linker.PointerClickHandler"; }
};

class PauseButton : public Quarn::PauseButton {
 public:
  const char* typeName() const override { return "Linker.PauseButton"; }
};

class PauseToggleButton : public Quarn::PauseToggleButton {
 public:
  const char* typeName() const override { return "Linker.PauseToggleButton"; }
};

// The lock and click events are static members of the base, so listeners hear blockers of both
// types through the same events.
class CanvasBlocker : public Quarn::CanvasBlocker {
 public:
  const char* typeName() const override { return "Linker.CanvasBlocker"; }
};

}  // namespace Quarn::Linker
