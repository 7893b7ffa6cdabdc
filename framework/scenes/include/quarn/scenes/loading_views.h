#pragma once
// Views of the load progress that a loading screen (the fade's template) may carry. Each
// follows SceneLoaderBase's load-progress event while enabled.
//
//   LoadingIndicator     an image whose fill amount is the progress
//   LoadingPercent       a text with the progress in percent, one decimal ("45.6%")
//   LoadingProgressRect  a rectangle whose upper-right anchor is (progress, 1): a bar growing
//                        to the right

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::ui {
class Image;
class Text;
class RectTransform;
}  // namespace engine::ui

namespace Quarn {

// The three follow the event the same way; each shows the value its own way.
class LoadingView : public engine::Component {
 public:
  void onEnable() override;
  void onDisable() override;
  virtual void OnProgress(float progress) = 0;
};

class LoadingIndicator final : public LoadingView {
 public:
  engine::Ref<engine::ui::Image> indicator;
  void OnProgress(float progress) override;
  const char* typeName() const override { return "LoadingIndicator"; }
};

class LoadingPercent final : public LoadingView {
 public:
  engine::Ref<engine::ui::Text> percent_field;
  void OnProgress(float progress) override;
  const char* typeName() const override { return "LoadingPercent"; }
  // 0.456 -> "45.6%"; `pattern` puts the number at "{0}" and `decimalMark` separates its
  // tenths (the player's language gives both: "45,6 %").
  static std::string Format(float progress, std::string_view pattern = "{0}%",
                            std::string_view decimalMark = ".");
  // The text-table keys of the two.
  static constexpr const char* kPatternKey = "loading.percent";
  static constexpr const char* kDecimalMarkKey = "loading.decimal_mark";
};

class LoadingProgressRect final : public LoadingView {
 public:
  engine::Ref<engine::ui::RectTransform> transform;
  void OnProgress(float progress) override;
  const char* typeName() const override { return "LoadingProgressRect"; }
};

// Registers the loading views for scene and template files (idempotent).
void RegisterLoadingViewTypes();

}  // namespace Quarn
