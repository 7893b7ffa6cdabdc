#pragma once
// Contributions of other parts of the system to the hidden diagnostics menu. Each module
// registers its functions here once (before the menu opens); the menu asks for the entries
// of one kind and calls them highest priority first, equal priorities in registration
// order.
//
//   HiddenMenuExtensions::Add({HiddenMenuExtension::Utility, 0}, "Audio.AddMuteMusic",
//                             HiddenMenuExtensions::ContainerFn([](RectTransform& row) { ... }));

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ui/rect_transform.h"

namespace Quarn {

enum class HiddenMenuExtension : int32_t {
  BuildInfo = 0,  // appends lines to the build-information text
  Utility = 1,    // adds one small control to the current row
  GUILine = 2,    // adds a full line to the column of control lines
  GUIBlock = 3,   // adds a block below everything else; returns the new content height
  OnClosed = 4,   // reacts to the menu being closed
};

// What an extension declares about itself.
struct HiddenMenuExtensionAttribute {
  HiddenMenuExtension type;
  int32_t priority = 0;
};

class HiddenMenuExtensions {
 public:
  using RectTransform = engine::ui::RectTransform;
  using BuildInfoFn = std::function<void(std::string& text)>;
  // Utility: the current row of small controls; GUILine: the column of control lines.
  using ContainerFn = std::function<void(RectTransform& container)>;
  using GUIBlockFn = std::function<float(RectTransform& content, float height)>;
  using OnClosedFn = std::function<void()>;
  using Method = std::variant<BuildInfoFn, ContainerFn, GUIBlockFn, OnClosedFn>;

  // One registered extension. `name` is "DeclaringType.Method", for the menu's failure log.
  struct Extension {
    HiddenMenuExtension type;
    int32_t priority;
    std::string name;
    Method method;
  };

  // Throws std::invalid_argument("method") when the method's form does not fit the kind,
  // or it is empty.
  static void Add(HiddenMenuExtensionAttribute attribute, std::string_view name, Method method);
  // Every extension, highest priority first, equal priorities in registration order. The
  // framework's own extensions are in the table from the start.
  static std::vector<Extension> All();
  static std::vector<Extension> OfKind(HiddenMenuExtension type);

  // Back to the framework's own extensions (tests).
  static void Reset();
};

}  // namespace Quarn
