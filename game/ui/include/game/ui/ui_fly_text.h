#pragma once
// Short texts (such as the coins just collected) that rise from a world position on the
// screen canvas and fade out.

#include <string>

#include "engine/core.h"
#include "engine/data/curve.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace petshop {

class FlyText : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;  // its alpha fades the text
  engine::Ref<engine::ui::Text> text;
  void remapReferences(const engine::CloneMap& map) override {
    canvasGroup = map.map(canvasGroup);
    text = map.map(text);
  }
  const char* typeName() const override { return "FlyText"; }
};

class UIFlyText : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> flyTextTemplate;  // a rectangle carrying a FlyText
  engine::Ref<engine::ui::Canvas> canvas;            // maps viewport to canvas positions
  engine::AnimationCurve flyTextSize;                // scale over normalised time 0..1
  engine::AnimationCurve flyTextColor;               // alpha over normalised time 0..1

  static UIFlyText* Instance();

  // A text rising 50 canvas units from the screen point of `pos` over 1.5 s, then gone.
  void AddText(const engine::Vec3& pos, const std::string& str, const engine::Color& color);

  void onCreate() override;
  void onDestroy() override;
  const char* typeName() const override { return "UIFlyText"; }

 private:
  engine::Routine FlyCrt(engine::Ref<engine::SceneObject> copy);
};

}  // namespace petshop
