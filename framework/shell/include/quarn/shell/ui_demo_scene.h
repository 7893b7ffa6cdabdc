#pragma once
// A scene built in code to look at the code-built controls on a phone's screen: rows of
// buttons and toggles and a scroll view, all inside a safe-area container, so that nothing
// lies under the notch or the home indicator (`petshop --device ios --scene UiDemo`).

#include "engine/core/types.h"

namespace engine {
class Engine;
}

namespace Quarn {

inline constexpr const char* kUiDemoScene = "UiDemo";
// The camera's clear colour: all that shows outside the safe area.
inline constexpr engine::Color kUiDemoClearColor{0.12f, 0.14f, 0.2f, 1};

void BuildUiDemoScene(engine::Engine& engine);

}  // namespace Quarn
