#pragma once
// Full type names for log lines, through the service base's demangler.

#include <string>
#include <typeinfo>

#include "quarn/core/agent_object.h"

namespace Quarn {

struct ShellTypeNames : AgentObjectBase {
  using AgentObjectBase::FullTypeName;
};

// "Quarn::WarningPanel" for a view of that dynamic type.
template <class T>
std::string FullTypeName(const T& value) {
  return ShellTypeNames::FullTypeName(typeid(value).name());
}

}  // namespace Quarn
