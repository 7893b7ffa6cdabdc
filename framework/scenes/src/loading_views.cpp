/*
 * Shows the load progress on screen as a filled image, a percentage text or a stretching
 * rectangle. A view listens to SceneLoaderBase just while it is enabled, and a view whose target
 * widget is gone or unset ignores the report.
 */
#include "quarn/scenes/loading_views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/data/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "quarn/scenes/scene_hooks.h"
#include "quarn/scenes/scene_loader_base.h"

namespace Quarn {

namespace {
// Bound anew for adding and for removing; the same view and method must make an equal listener, or
// onDisable would leave a dead view subscribed.
SceneLoaderBase::ProgressListener listenerOf(LoadingView* view) {
  return SceneLoaderBase::ProgressListener::bind(view, &LoadingView::OnProgress);
}
}  // namespace

void LoadingView::onEnable() {
  SceneLoaderBase::AddLoadProgressListener(listenerOf(this));
}

void LoadingView::onDisable() {
  SceneLoaderBase::RemoveLoadProgressListener(listenerOf(this));
}

void LoadingIndicator::OnProgress(float progress) {
  if (engine::ui::Image* image = indicator.get()) image->setFillAmount(progress);
}

std::string LoadingPercent::Format(float progress, std::string_view pattern,
                                   std::string_view decimalMark) {
  // With progress 0.425, pattern "{0}%" and mark ",", the number "42.5" becomes "42,5" and the
  // result "42,5%". Just the first "{0}" is filled in.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", double(progress) * 100.0);
  std::string number = buf;
  if (const size_t dot = number.find('.'); dot != std::string::npos)
    number.replace(dot, 1, decimalMark);
  std::string out(pattern);
  if (const size_t at = out.find("{0}"); at != std::string::npos)
    out.replace(at, 3, number);
  else
    out = number + out;  // a pattern without its place keeps the number in front
  return out;
}

void LoadingPercent::OnProgress(float progress) {
  if (engine::ui::Text* text = percent_field.get())
    text->text = Format(progress, SceneHooks::Text(kPatternKey, "{0}%"),
                        SceneHooks::Text(kDecimalMarkKey, "."));
}

void LoadingProgressRect::OnProgress(float progress) {
  // Moving the right anchor alone stretches the rectangle across its parent: 0.25 reaches a
  // quarter of the width.
  if (engine::ui::RectTransform* rect = transform.get())
    rect->anchorMax = engine::Vec2(progress, 1.0f);
}

void RegisterLoadingViewTypes() {
  engine::registerComponent<LoadingIndicator>(
      "LoadingIndicator", [](auto& t) { t.field("indicator", &LoadingIndicator::indicator); });
  engine::registerComponent<LoadingPercent>(
      "LoadingPercent", [](auto& t) { t.field("percent_field", &LoadingPercent::percent_field); });
  engine::registerComponent<LoadingProgressRect>("LoadingProgressRect", [](auto& t) {
    t.field("transform", &LoadingProgressRect::transform);
  });
}

}  // namespace Quarn
