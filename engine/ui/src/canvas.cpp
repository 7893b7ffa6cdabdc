/*
 * Places the rectangles of a canvas tree, flattens the tree into an ordered list of graphics, and
 * uses that list both to draw and to find what lies under a pointer. buildDrawList and raycast
 * each run updateLayout first and then collectItems, so drawing and hit testing agree on
 * placement, clipping and order. Enabled canvases share one registry of raw pointers, from which
 * the roots are picked and sorted. Scalers feed the scale factor that turns canvas units into
 * pixels, and canvas groups pass opacity and input flags down the tree.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

// The pointers are not owned: onEnable adds a canvas and onDisable must remove it before it dies.
// The function-local static is built on first use, so start-up order does not matter.
std::vector<Canvas*>& registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}
// Raised before use, so the first canvas gets 1. The serial breaks ties between canvases of equal
// sortingOrder: the older one sorts first.
uint64_t g_serial = 0;

// glm matrices are indexed by column, so m[2] is the third column, which holds the translation.
glm::mat3 translate2(Vec2 t) {
  glm::mat3 m(1.0f);
  m[2] = glm::vec3(t, 1);
  return m;
}
glm::mat3 scale2(float s) {
  glm::mat3 m(1.0f);
  m[0][0] = s;
  m[1][1] = s;
  return m;
}

// An inactive rectangle means "no clipping", so the other one wins unchanged. Otherwise the
// overlap is taken: {0, 0, 100, 100} with {50, 20, 100, 100} gives {50, 20, 50, 80}. Disjoint
// inputs give a zero width or height instead of a negative one.
ClipRect intersect(const ClipRect& a, const ClipRect& b) {
  if (!a.active()) return b;
  if (!b.active()) return a;
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool clipContains(const ClipRect& c, Vec2 p) {
  return !c.active() || (p.x >= c.x && p.y >= c.y && p.x <= c.x + c.width && p.y <= c.y + c.height);
}

// Gives the first enabled component that is a T, so a disabled one does not hide an enabled one
// after it.
template <class T>
T* enabledComponent(const SceneObject& o) {
  for (auto& c : o.components())
    if (c->enabled())
      if (auto* t = c->template as<T>()) return t;
  return nullptr;
}

// Works from the top down: a child is placed only once its parent's rectangle is final. The layout
// group arranges before the loop, so its result counts in the same pass. A child without a
// RectTransform is skipped together with its whole branch.
void layoutChildren(SceneObject& o, const Rect& rect, const glm::mat3& toCanvas, Canvas* canvas) {
  if (o.activeInHierarchy())
    if (auto* group = enabledComponent<LayoutGroup>(o)) group->arrange(rect);
  for (size_t i = 0; i < o.childCount(); ++i) {
    SceneObject* child = o.child(i);
    // A hidden branch is neither drawn nor hit; it is placed again once it shows.
    if (!child->activeSelf()) continue;
    auto* rt = child->getComponent<RectTransform>();
    if (!rt) continue;
    // sizeDelta.y is the height itself only when both vertical anchors coincide; on a stretched
    // child it would be a difference to the parent, so such children are left alone. It has to be
    // set before layoutIn reads it.
    if (auto* column = enabledComponent<VerticalLayoutGroup>(*child);
        column && column->fitHeight && rt->anchorMin.y == rt->anchorMax.y)
      rt->sizeDelta.y = column->preferredHeight(rt->rectIn(rect));
    rt->layoutIn(rect, toCanvas, canvas);
    layoutChildren(*child, rt->rect(), rt->localToCanvas(), canvas);
  }
}

}  // namespace

// ---- Canvas ------------------------------------------------------------------------------

Canvas* rootCanvasOf(const SceneObject& object) {
  // The walk goes on to the top and overwrites earlier finds, so the outermost enabled canvas
  // wins, the object's own included. Null when there is none.
  Canvas* root = nullptr;
  for (const SceneObject* o = &object; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>(); c && c->enabled()) root = c;
  return root;
}

void Canvas::onCreate() {
  rectOf(object());
  serial_ = ++g_serial;
  UiRuntime::ensure();
}

void Canvas::onEnable() {
  auto& r = registry();
  // The search keeps one entry per canvas even if it is enabled twice.
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::onDisable() {
  std::erase(registry(), this);
}

bool Canvas::isRoot() const {
  for (SceneObject* p = object().parent(); p; p = p->parent())
    if (auto* c = p->getComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

const std::vector<Canvas*>& Canvas::all() {
  return registry();
}

std::vector<Canvas*> Canvas::rootCanvases() {
  std::vector<Canvas*> out;
  rootCanvases(out);
  return out;
}

// Refills `out`, keeping its capacity. An inactive canvas that is still enabled counts as a
// holder, so it blocks those below it from being roots, as in isRoot(). The static `holders` is
// shared by all calls, so they must not overlap.
void Canvas::rootCanvases(std::vector<Canvas*>& out) {
  // The objects that hold an enabled canvas, so that finding the roots asks each ancestor one
  // set lookup instead of searching its components (a level has a canvas over every pet).
  static std::vector<const SceneObject*> holders;  // sorted; kept for its capacity
  holders.clear();
  for (Canvas* c : registry())
    if (c->enabled()) holders.push_back(&c->object());
  std::sort(holders.begin(), holders.end());
  auto isRoot = [](const Canvas* c) {
    for (const SceneObject* p = c->object().parent(); p; p = p->parent())
      if (std::binary_search(holders.begin(), holders.end(), p)) return false;
    return true;
  };
  out.clear();
  for (Canvas* c : registry())
    if (c->isActiveAndEnabled() && isRoot(c)) out.push_back(c);
  // Serials are unique, so the order is total and a plain sort (no buffer) is stable enough.
  std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->serial_ < b->serial_;
  });
}

Vec2 Canvas::size() const {
  // Screen pixels over the scale factor: 1920 x 1080 at 1.5 is 1280 x 720 canvas units.
  if (renderMode == RenderMode::ScreenSpaceOverlay)
    return Vec2(float(Screen::width()), float(Screen::height())) / scaleFactor_;
  auto* rt = object().getComponent<RectTransform>();
  return rt ? rt->sizeDelta : Vec2(0, 0);
}

void Canvas::updateLayout() {
  auto* rt = rectOf(object());
  if (renderMode == RenderMode::ScreenSpaceOverlay) {
    // The scaler goes first because size() divides by the factor it sets.
    if (auto* scaler = object().getComponent<CanvasScaler>(); scaler && scaler->enabled())
      scaler->apply();
    const Vec2 sz = size();
    rt->sizeDelta = sz;
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = rt->pivot * sz;
    // The rectangle is relative to the pivot and the translation undoes that offset. With a
    // centred pivot and 1280 x 720 units, the rectangle starts at (-640, -360) and moves by (640,
    // 360), so its minimum corner lands on the canvas origin.
    rt->rect_ = {-rt->pivot.x * sz.x, -rt->pivot.y * sz.y, sz.x, sz.y};
    rt->toCanvas_ = translate2(rt->pivot * sz);
  } else {
    // A world canvas keeps one unit per canvas unit; its object's transform is applied later as
    // the model matrix.
    scaleFactor_ = 1;
    rt->rect_ = rt->rectIn(Rect{});
    rt->toCanvas_ = glm::mat3(1.0f);
  }
  rt->canvas_ = this;
  layoutChildren(object(), rt->rect_, rt->toCanvas_, this);
}

std::vector<CanvasItem> Canvas::collectItems() const {
  std::vector<CanvasItem> items;
  const bool overlay = renderMode == RenderMode::ScreenSpaceOverlay;
  const float s = overlay ? scaleFactor_ : 1.0f;
  struct Walker {
    std::vector<CanvasItem>& items;
    float s;
    // Visits parents before children and siblings in order, so later items lie on top. Clip, alpha
    // and blocks are passed by value, so what one branch changes never reaches its siblings.
    void walk(SceneObject& o, ClipRect clip, float alpha, bool blocks) {
      if (!o.activeInHierarchy()) return;
      for (auto& component : o.components()) {
        auto* g = component->as<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        // Such a group replaces what came from above instead of combining with it: under a parent
        // of 0.5, a group of 0.8 gives 0.8 here and 0.4 otherwise.
        if (g->ignoreParentGroups) {
          alpha = g->alpha;
          blocks = g->blocksRaycasts;
        } else {
          alpha *= g->alpha;
          blocks = blocks && g->blocksRaycasts;
        }
      }
      // The mask's own graphic is listed before the clip narrows, so the mask cuts only its
      // descendants.
      Graphic* graphic = enabledComponent<Graphic>(o);
      Mask* mask = enabledComponent<Mask>(o);
      if (graphic && (!mask || mask->showMaskGraphic))
        items.push_back({graphic, clip, std::clamp(alpha, 0.0f, 1.0f), blocks});
      if (mask)
        if (auto* rt = o.getComponent<RectTransform>()) {
          const Rect r = rt->canvasRect();
          // Clips are stored in output units, pixels for an overlay, hence the factor s.
          clip = intersect(clip, ClipRect{r.x * s, r.y * s, r.width * s, r.height * s});
        }
      for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i), clip, alpha, blocks);
    }
  } walker{items, s};
  walker.walk(object(), ClipRect{}, 1.0f, true);
  return items;
}

void Canvas::buildDrawList(DrawList& out) {
  updateLayout();
  const bool overlay = renderMode == RenderMode::ScreenSpaceOverlay;
  out.worldSpace = !overlay;
  out.model = overlay ? Mat4(1.0f) : object().transform().localToWorld();
  out.sortingOrder = sortingOrder;
  const glm::mat3 toOutput = overlay ? scale2(scaleFactor_) : glm::mat3(1.0f);
  for (const CanvasItem& item : collectItems()) {
    // Fully transparent items are dropped here and not in collectItems, so raycast still gets
    // them.
    if (item.alpha <= 0) continue;
    auto* rt = item.graphic->rectTransform();
    if (!rt) continue;
    GeometrySink sink(out, toOutput * rt->localToCanvas(), item.clip, item.alpha);
    item.graphic->populate(sink);
  }
}

// ---- CanvasScaler --------------------------------------------------------------------------

float CanvasScaler::computeScale(Vec2 screen) const {
  // A factor of zero or less falls back to 1, as size() divides by the result.
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  const bool portrait =
      screen.y > screen.x && portraitReferenceResolution.x > 0 && portraitReferenceResolution.y > 0;
  const Vec2 reference = portrait ? portraitReferenceResolution : referenceResolution;
  // Keeps zero out of the divisions and logarithms below.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float sx = screen.x / reference.x, sy = screen.y / reference.y;
  switch (screenMatchMode) {
    case MatchMode::Expand:
      // The smaller ratio lets the whole reference area fit; the larger one, for Shrink, keeps the
      // canvas no bigger than the reference on either axis.
      return std::min(sx, sy);
    case MatchMode::Shrink:
      return std::max(sx, sy);
    case MatchMode::MatchWidthOrHeight:
    default: {
      const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at a match of
      // 0.5 give 1, where a plain average would give 1.25.
      const float logScale = std::log2(sx) * (1 - m) + std::log2(sy) * m;
      return std::exp2(logScale);
    }
  }
}

void CanvasScaler::apply() {
  if (auto* c = object().getComponent<Canvas>())
    c->setScaleFactor(computeScale({float(Screen::width()), float(Screen::height())}));
}

// ---- CanvasGroup ---------------------------------------------------------------------------

namespace {
template <class F>
void walkGroups(const SceneObject& object, F&& f) {
  // A control asks this every frame: no list of each object's groups is made.
  for (const SceneObject* o = &object; o; o = o->parent()) {
    // The flag is checked only after all groups of this object were visited, so the group that
    // ignores its parents still counts itself.
    bool stop = false;
    o->forEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
      if (!g.enabled()) return;
      f(g);
      stop = stop || g.ignoreParentGroups;
    });
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::effectiveAlpha(const SceneObject& object) {
  float a = 1;
  walkGroups(object, [&](const CanvasGroup& g) { a *= g.alpha; });
  return std::clamp(a, 0.0f, 1.0f);
}
bool CanvasGroup::effectiveInteractable(const SceneObject& object) {
  bool on = true;
  walkGroups(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}
bool CanvasGroup::effectiveBlocksRaycasts(const SceneObject& object) {
  bool on = true;
  walkGroups(object, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

// ---- GraphicRaycaster ------------------------------------------------------------------------

std::vector<RaycastResult> GraphicRaycaster::raycast(Vec2 pixels) {
  std::vector<RaycastResult> hits;
  Canvas* canvas = object().getComponent<Canvas>();
  if (!canvas || !canvas->isActiveAndEnabled() || !isActiveAndEnabled()) return hits;
  if (canvas->renderMode != RenderMode::ScreenSpaceOverlay) return hits;
  // Input may come before this frame's draw pass, so the layout is refreshed for the hit test.
  canvas->updateLayout();
  const std::vector<CanvasItem> items = canvas->collectItems();
  const float s = canvas->scaleFactor();
  // Runs from the last item to the first, so the topmost hit comes first. All hits are returned,
  // not only the top one.
  for (int i = int(items.size()) - 1; i >= 0; --i) {
    const CanvasItem& item = items[size_t(i)];
    if (!item.blocksRaycasts || !item.graphic->raycastTarget) continue;
    if (!clipContains(item.clip, pixels)) continue;
    auto* rt = item.graphic->rectTransform();
    if (!rt) continue;
    const glm::mat3 inv = glm::inverse(rt->localToCanvas());
    // The clip test above is in pixels, but localToCanvas works in canvas units: pixel 300 at
    // scale 1.5 is unit 200.
    const Vec2 local = Vec2(inv * glm::vec3(pixels / s, 1));
    // A rectangle scaled to zero has no inverse, which yields infinities or NaN; it cannot be hit.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) continue;
    if (!item.graphic->hitTest(local)) continue;
    hits.push_back(
        {item.graphic, &item.graphic->object(), canvas, canvas->sortingOrder, i, pixels});
  }
  return hits;
}

}  // namespace engine::ui
