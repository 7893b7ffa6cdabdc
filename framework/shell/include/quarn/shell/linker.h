#pragma once
// The names older scene data uses for some components: empty subclasses that behave exactly
// as their bases. Each is registered for scene files under "Linker." + the base's name.

#include "quarn/shell/alignment.h"
#include "quarn/shell/smart_aspect_ratio.h"

namespace Quarn::Linker {

class Alignment : public Quarn::Alignment {
 public:
  const char* typeName() const override { return "Linker.Alignment"; }
};

class SmartAspectRatio : public Quarn::SmartAspectRatio {
 public:
  const char* typeName() const override { return "Linker.SmartAspectRatio"; }
};

}  // namespace Quarn::Linker
