// Row and column layout groups.

#include "ui_fixture.h"

namespace engine::ui::testing {
namespace {

class LayoutGroupTest : public UiTest {
 protected:
  // A 400 x 200 panel at (100, 100) with three children of the given sizes.
  template <class G>
  G* panel(std::vector<Vec2> sizes) {
    Canvas* canvas = makeCanvas();
    SceneObject* p = create("Panel", &canvas->object());
    place(p, {100, 100}, {400, 200});
    G* g = p->addComponent<G>();
    for (size_t i = 0; i < sizes.size(); ++i) {
      SceneObject* c = create("Child" + std::to_string(i), p);
      rectOf(*c)->sizeDelta = sizes[i];
      children.push_back(rectOf(*c));
    }
    canvasOf = canvas;
    return g;
  }
  Rect at(size_t i) {
    canvasOf->updateLayout();
    return children[i]->canvasRect();
  }
  std::vector<RectTransform*> children;
  Canvas* canvasOf = nullptr;
};

TEST_F(LayoutGroupTest, RowWithPaddingSpacingAndAlignment) {
  auto* g = panel<HorizontalLayoutGroup>({{50, 40}, {60, 40}, {70, 80}});
  g->padding = {10, 20, 5, 15};  // left, right, top, bottom
  g->spacing = 8;
  EXPECT_EQ(at(0), Rect(110, 255, 50, 40));  // upper left
  EXPECT_EQ(at(1), Rect(168, 255, 60, 40));
  EXPECT_EQ(at(2), Rect(236, 215, 70, 80));

  g->childAlignment = TextAnchor::MiddleCenter;
  // Inner box: x 110..480, y 115..295; the row is 196 wide.
  EXPECT_EQ(at(0), Rect(197, 185, 50, 40));
  EXPECT_EQ(at(2), Rect(323, 165, 70, 80));

  g->childAlignment = TextAnchor::LowerRight;
  EXPECT_EQ(at(2), Rect(410, 115, 70, 80));

  // Controlled sizes share the width and fill the height; inactive children are skipped.
  children[1]->object().setActive(false);
  g->controlChildWidth = g->controlChildHeight = true;
  g->childAlignment = TextAnchor::UpperLeft;
  EXPECT_EQ(at(0), Rect(110, 115, 181, 180));
  EXPECT_EQ(at(2), Rect(299, 115, 181, 180));
}

TEST_F(LayoutGroupTest, ColumnFromTheTop) {
  auto* g = panel<VerticalLayoutGroup>({{100, 30}, {120, 50}});
  g->spacing = 10;
  g->childAlignment = TextAnchor::UpperCenter;
  EXPECT_EQ(at(0), Rect(250, 270, 100, 30));
  EXPECT_EQ(at(1), Rect(240, 210, 120, 50));
  g->childAlignment = TextAnchor::LowerLeft;
  EXPECT_EQ(at(1), Rect(100, 100, 120, 50));
  EXPECT_EQ(at(0), Rect(100, 160, 100, 30));
  g->controlChildWidth = true;
  EXPECT_EQ(at(0).width, 400);
}

// A column that fits its height: a hidden child leaves no gap, the panel shrinks instead.
TEST_F(LayoutGroupTest, ColumnFitsItsHeightToTheActiveChildren) {
  auto* g = panel<VerticalLayoutGroup>({{100, 30}, {100, 50}, {100, 40}});
  g->padding = {0, 0, 5, 15};
  g->spacing = 10;
  g->fitHeight = true;
  RectTransform* own = rectOf(g->object());
  EXPECT_EQ(at(0).height, 30);
  EXPECT_FLOAT_EQ(own->canvasRect().height, 5 + 30 + 10 + 50 + 10 + 40 + 15);
  EXPECT_FLOAT_EQ(at(0).min().y - at(1).max().y, 10);

  children[1]->object().setActive(false);
  EXPECT_FLOAT_EQ(at(0).min().y - at(2).max().y, 10);
  EXPECT_FLOAT_EQ(own->canvasRect().height, 5 + 30 + 10 + 40 + 15);
  EXPECT_FLOAT_EQ(own->canvasRect().max().y - at(0).max().y, 5);
  EXPECT_FLOAT_EQ(at(2).min().y - own->canvasRect().min().y, 15);
}

}  // namespace
}  // namespace engine::ui::testing
