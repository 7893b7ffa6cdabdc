#pragma once
// Layout groups place the active children of their object in a row or a column, inside the
// padding, with spacing between them; the child alignment places the row when it does not
// fill the space. With control child size the group also sets the children's sizes (the
// main axis is shared out equally, the cross axis is filled). A column with fit height takes
// the height of its active children (and padding and spacing), so a hidden row leaves no gap.

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool controlChildWidth = false;
  bool controlChildHeight = false;
  bool fitHeight = false;  // columns only; the object's anchors must not stretch vertically

  // Sets the children's anchors, positions and (when controlled) sizes for a rectangle of
  // this object (in its own space).
  virtual void arrange(const Rect& own) = 0;
  const char* typeName() const override { return "LayoutGroup"; }

 protected:
  void arrangeAxis(const Rect& own, bool horizontalAxis);
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  void arrange(const Rect& own) override { arrangeAxis(own, true); }
  const char* typeName() const override { return "HorizontalLayoutGroup"; }
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  void arrange(const Rect& own) override { arrangeAxis(own, false); }
  // The height that holds the active children, for a rectangle of this object.
  float preferredHeight(const Rect& own) const;
  const char* typeName() const override { return "VerticalLayoutGroup"; }
};

}  // namespace engine::ui
