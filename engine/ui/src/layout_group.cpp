/*
 * Places an object's active children in a row or a column, and adds up the height a column needs.
 * arrangeAxis first fixes the children's sizes and total length, then walks a cursor from the
 * aligned start and writes anchors, size and position to each RectTransform. Y grows upwards, so a
 * column runs down from its top edge.
 */
#include "engine/ui/layout_group.h"

#include <vector>

namespace engine::ui {

void LayoutGroup::arrangeAxis(const Rect& own, bool horizontalAxis) {
  std::vector<RectTransform*> children;
  for (SceneObject* c : object().children())
    if (c->activeSelf())
      if (auto* rt = c->getComponent<RectTransform>()) children.push_back(rt);
  if (children.empty()) return;

  const int a = horizontalAxis ? 0 : 1, b = 1 - a;
  const Vec2 innerMin{own.x + padding.left, own.y + padding.bottom};
  const Vec2 inner{own.width - padding.left - padding.right,
                   own.height - padding.top - padding.bottom};
  const bool controlMain = horizontalAxis ? controlChildWidth : controlChildHeight;
  const bool controlCross = horizontalAxis ? controlChildHeight : controlChildWidth;
  const float n = float(children.size());
  // An equal share once the gaps are taken out: 320 wide, three children, spacing 10 gives (320 -
  // 20) / 3 = 100.
  const float shared = (inner[a] - spacing * (n - 1)) / n;

  std::vector<Vec2> sizes;
  float total = spacing * (n - 1);
  for (RectTransform* rt : children) {
    Vec2 s = rt->rectIn(own).size();
    if (controlMain) s[a] = std::max(0.0f, shared);
    if (controlCross) s[b] = std::max(0.0f, inner[b]);
    sizes.push_back(s);
    total += s[a];
  }

  const int hp = int(childAlignment) % 3;  // 0 left, 1 centre, 2 right
  const int vp = int(childAlignment) / 3;  // 0 upper, 1 middle, 2 lower
  const float innerTop = innerMin.y + inner.y;
  // None, half or all of the free length goes before the first child: with 60 free, 0, 30 or 60.
  float cursor = horizontalAxis ? innerMin.x + (inner.x - total) * 0.5f * float(hp)
                                : innerTop - (inner.y - total) * 0.5f * float(vp);
  for (size_t i = 0; i < children.size(); ++i) {
    RectTransform* rt = children[i];
    const Vec2 s = sizes[i];
    Vec2 mn;
    if (horizontalAxis) {
      mn.x = cursor;
      cursor += s.x + spacing;
      mn.y = vp == 0 ? innerTop - s.y : vp == 1 ? innerMin.y + (inner.y - s.y) * 0.5f : innerMin.y;
    } else {
      mn.y = cursor - s.y;
      cursor -= s.y + spacing;
      mn.x = hp == 0   ? innerMin.x
             : hp == 1 ? innerMin.x + (inner.x - s.x) * 0.5f
                       : innerMin.x + inner.x - s.x;
    }
    // Anchored at the parent's lower-left corner, so the position is relative to it.
    rt->anchorMin = rt->anchorMax = {0, 0};
    // With both anchors on one point, sizeDelta is the whole size, so a later pass measures the
    // same size again.
    rt->sizeDelta = s;
    rt->anchoredPosition = mn + s * rt->pivot - own.min();
  }
}

float VerticalLayoutGroup::preferredHeight(const Rect& own) const {
  float total = padding.top + padding.bottom;
  int n = 0;
  for (SceneObject* c : object().children())
    if (c->activeSelf())
      if (auto* rt = c->getComponent<RectTransform>()) {
        // A child whose height the group controls adds only its spacing.
        total += (controlChildHeight ? 0.0f : rt->rectIn(own).height) + (n ? spacing : 0.0f);
        ++n;
      }
  return total;
}

}  // namespace engine::ui
