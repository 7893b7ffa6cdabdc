// The local network's pictures: a full-screen house ad with a close button and a banner strip,
// on an overlay canvas of their own above the service canvas. Only drawn in a window.

#include "engine/core/display.h"
#include "engine/core/engine.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "local_mediation_manager.h"
#include "quarn/shell/canvas_constructor.h"

namespace Quarn::Mediation {

namespace {
using CC = CanvasConstructor;
using engine::Vec4;
using engine::ui::Rect;
using engine::ui::RectTransform;

// The only colour here that is not fully opaque: at 0.92 alpha the scene behind the ad still shows
// through faintly.
constexpr engine::Color kShade{0.05f, 0.07f, 0.12f, 0.92f};
constexpr engine::Color kCard{0.98f, 0.95f, 0.86f, 1};
constexpr engine::Color kAccent{0.95f, 0.55f, 0.18f, 1};
constexpr engine::Color kBanner{0.16f, 0.45f, 0.78f, 1};

// Anchors are fractions of the parent in the order left, bottom, right, top, so a layout holds at
// any window size. The new transform comes back through rt, because callers need it as the parent
// for what they add next.
engine::ui::Image* AddImage(std::string_view name, RectTransform* parent, Vec4 anchor,
                            engine::Color color, RectTransform*& rt) {
  auto* image = CC::AddObject(name, parent, rt, anchor, Rect(0, 0, 0, 0), 0.5f, 0.5f)
                    ->addComponent<engine::ui::Image>();
  image->color = color;
  return image;
}

engine::ui::Text* AddLabel(RectTransform* parent, Vec4 anchor, const std::string& text,
                           engine::Color color, float maxSize = 40) {
  engine::ui::Text* t = CC::AddText(parent, anchor, Rect(0, 0, 0, 0), 0.5f, 0.5f);
  t->text = text;
  t->color = color;
  t->maxSize = maxSize;
  return t;
}
}  // namespace

// Everything drawn here hangs under the canvas, so that is the one object destroyed. The engine is
// checked first because it may already be gone when this runs.
LocalAdViews::~LocalAdViews() {
  if (engine::Engine::current())
    if (engine::SceneObject* c = canvas_.get()) engine::Engine::get().destroy(c);
}

// Builds the canvas on first use and again whenever the reference no longer yields an object, so
// callers must fetch it through here and not read canvas_ directly.
engine::SceneObject* LocalAdViews::canvas() {
  if (engine::SceneObject* c = canvas_.get()) return c;
  RectTransform* rt =
      CC::CreateCanvas(LocalAdNetwork::kCanvasName, engine::ui::RenderMode::ScreenSpaceOverlay,
                       LocalAdNetwork::kCanvasSortingOrder);
  engine::Engine::get().markPersistent(rt->object());
  canvas_ = engine::Ref<engine::SceneObject>(&rt->object());
  return &rt->object();
}

// Both callbacks are only wired to buttons and are called without a check, so they must not be
// empty: calling an empty std::function throws std::bad_function_call. Without a display or an
// engine the function returns at once and neither callback will ever run from here.
void LocalAdViews::ShowFullscreen(AdFormat format, const ImpressionData& impression,
                                  std::function<void()> onClose, std::function<void()> onClick) {
  if (!engine::Display::shown() || !engine::Engine::current()) return;
  // Must come before fullscreen_ is assigned below; otherwise the earlier ad would stay on the
  // canvas with no reference left to remove it by.
  HideFullscreen();
  RectTransform* root = canvas()->getComponent<RectTransform>();
  RectTransform* shadeRt = nullptr;
  AddImage("HouseAd", root, Vec4(0, 0, 1, 1), kShade, shadeRt);
  fullscreen_ = engine::Ref<engine::SceneObject>(&shadeRt->object());

  // The card takes the middle 80% of the width and 60% of the height. What is added to it below is
  // anchored to the card, not to the screen.
  RectTransform* card = nullptr;
  AddImage("Card", shadeRt, Vec4(0.1f, 0.2f, 0.9f, 0.8f), kCard, card);
  // A press on the ad itself counts as a click.
  card->object().addComponent<engine::ui::Button>()->onClick.add(
      [onClick = std::move(onClick)] { onClick(); });
  RectTransform* stripe = nullptr;
  AddImage("Stripe", card, Vec4(0, 0.78f, 1, 1), kAccent, stripe);
  AddLabel(stripe, Vec4(0.05f, 0.1f, 0.95f, 0.9f),
           format == AdFormat::Rewarded ? "Reward video" : "House ad", engine::Color::white(), 70);
  AddLabel(card, Vec4(0.08f, 0.5f, 0.92f, 0.74f), "Pet Shop Deluxe",
           engine::Color{0.15f, 0.12f, 0.1f, 1}, 90);
  AddLabel(card, Vec4(0.08f, 0.34f, 0.92f, 0.48f), "More pets, more aviaries. Play free!",
           engine::Color{0.3f, 0.25f, 0.2f, 1}, 50);
  // With network "local" and creative id "c7" the line reads "local (c7)"; with no creative id it
  // is just "local".
  std::string served = impression.network;
  if (!impression.creativeId.empty()) served += " (" + impression.creativeId + ")";
  AddLabel(card, Vec4(0.08f, 0.22f, 0.92f, 0.3f), served, engine::Color{0.45f, 0.45f, 0.45f, 1});

  RectTransform* buttonRt = nullptr;
  CC::AddObject("Close", card, buttonRt, Vec4(0.3f, 0.04f, 0.7f, 0.17f), Rect(0, 0, 0, 0), 0.5f,
                0.5f);
  buttonRt->object().addComponent<engine::ui::Image>()->color = kAccent;
  auto* button = buttonRt->object().addComponent<engine::ui::Button>();
  AddLabel(buttonRt, Vec4(0.1f, 0.15f, 0.9f, 0.85f), "Close  X", engine::Color::white(), 60);
  // The press only reports the close. The picture stays up until HideFullscreen is called or
  // another ad replaces it.
  button->onClick.add([onClose = std::move(onClose)] { onClose(); });
}

// Clearing the reference afterwards lets this be called again, or with no ad up, without effect.
void LocalAdViews::HideFullscreen() {
  if (engine::SceneObject* o = fullscreen_.get()) engine::Engine::get().destroy(o);
  fullscreen_ = {};
}

void LocalAdViews::ShowBanner(const PixelRect& rect, const std::string& label) {
  if (!engine::Display::shown() || !engine::Engine::current()) return;
  HideBanner();
  // The floor of 1 avoids dividing by zero when the screen reports no size. Pixels become anchors
  // by division: x 240 and width 320 on a screen 800 wide give 0.3 and 0.7.
  const float w = float(std::max(1, engine::Screen::width()));
  const float h = float(std::max(1, engine::Screen::height()));
  RectTransform* root = canvas()->getComponent<RectTransform>();
  RectTransform* strip = nullptr;
  // Drawn first, so a full-screen ad covers it.
  AddImage("Banner", root,
           Vec4(rect.x / w, rect.y / h, (rect.x + rect.width) / w, (rect.y + rect.height) / h),
           kBanner, strip);
  // A full-screen ad may already be on the canvas when the banner is made, so the order of
  // creation alone would not put the strip beneath it.
  strip->object().setSiblingIndex(0);
  banner_ = engine::Ref<engine::SceneObject>(&strip->object());
  AddLabel(strip, Vec4(0.05f, 0.15f, 0.95f, 0.85f), label, engine::Color::white());
}

void LocalAdViews::HideBanner() {
  if (engine::SceneObject* o = banner_.get()) engine::Engine::get().destroy(o);
  banner_ = {};
}

}  // namespace Quarn::Mediation
