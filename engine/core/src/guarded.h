#pragma once
// Runs one component callback; an exception is logged with the callback and the component
// named, and the caller goes on with the rest. Nothing a component throws leaves the frame.

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine::detail {

inline void logCallbackFailure(const Component* c, const char* what, const char* error) {
  Log::exception(std::string(what) + " of " + c->typeName() + " on '" + c->name() + "' threw" +
                 (error ? std::string(": ") + error : std::string(" an unknown exception")));
}

template <class F>
inline void guarded(const Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    logCallbackFailure(c, what, e.what());
  } catch (...) {
    logCallbackFailure(c, what, nullptr);
  }
}

}  // namespace engine::detail
