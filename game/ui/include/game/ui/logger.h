#pragma once
// An on-screen text for developers: lines are appended to it as they come.

#include <string_view>

#include "engine/core.h"

namespace engine::ui {
class Text;
}

namespace petshop {

class Logger : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;

  static Logger* Instance();
  // Appends `s` as it is (no separator).
  void AddText(std::string_view s);

  void onCreate() override;
  void onDestroy() override;
  void remapReferences(const engine::CloneMap& map) override { text = map.map(text); }
  const char* typeName() const override { return "Logger"; }
};

}  // namespace petshop
