#pragma once
// Places a copy of a template under its own object when created, so a level file can hold
// the hero, the cash desk and other shared pieces by reference instead of by copy.

#include <memory>

#include "engine/core.h"

namespace engine {
class Template;
}

namespace petshop {

class TemplateInstance : public engine::Component {
 public:
  std::shared_ptr<const engine::Template> source;

  engine::SceneObject* Instance() const { return instance_.get(); }

  void onCreate() override;
  const char* typeName() const override { return "TemplateInstance"; }

 private:
  engine::Ref<engine::SceneObject> instance_;
};

}  // namespace petshop
