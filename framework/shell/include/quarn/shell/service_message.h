#pragma once
// One line of text over everything on the service canvas (above the screen fade), for notes
// such as the download progress while a scene loads. Made on demand from the resource
// template "ServiceMessage"; without it every call works on an inert empty view.
//
//   ServiceMessage::Show("Downloading 2.1 MB", 0)->SetPosition(7);  // lower centre
//   ServiceMessage::Hide(1.5f);

#include <string>

#include "engine/core/routine.h"
#include "engine/ui/text.h"
#include "quarn/core/agent_object.h"

namespace Quarn {

class ServiceMessage : public AgentObject<ServiceMessage> {
 public:
  static constexpr const char* template_path = "ServiceMessage";

  engine::Ref<engine::ui::Text> message;
  bool is_empty_template = false;

  // Shows `text`; with `duration` > 0 it hides itself that many seconds (real time) later.
  static ServiceMessage* Show(const std::string& text, float duration = 0);
  // Hides the view after `delay` seconds of real time, or now.
  static void Hide(float delay = 0);

  // `anchor` 0..8: the nine text anchors row by row from the upper left; the view's pivot
  // and anchors move to that point of the screen. Throws std::invalid_argument naming
  // `anchor` for anything else.
  ServiceMessage& SetPosition(int anchor);
  ServiceMessage& SetAlligment(engine::ui::TextAnchor anchor);
  ServiceMessage& SetMessage(const std::string& text);

  const char* typeName() const override { return "ServiceMessage"; }

  // Forgets the pending timed hide (tests).
  static void Reset();

 private:
  static ServiceMessage* Ensure();
  inline static engine::RoutineHandle pendingHide_;
};

// Points scene management's service-message and no-connection seams at this library
// (the text view above and the warning panel's no-connection panel).
void InstallShellSceneHooks();

}  // namespace Quarn
