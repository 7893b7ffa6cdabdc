// Ray casts and pointer events: which element is hit where elements overlap, and what the
// event system sends.

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace engine::ui::testing {
namespace {

// Records the pointer events it receives.
class Probe : public Component,
              public PointerDownListener,
              public PointerUpListener,
              public PointerClickListener,
              public BeginDragListener,
              public DragListener,
              public EndDragListener {
 public:
  std::vector<std::string> log;
  void onPointerDown(PointerEventData&) override { log.push_back("down"); }
  void onPointerUp(PointerEventData&) override { log.push_back("up"); }
  void onPointerClick(PointerEventData&) override { log.push_back("click"); }
  void onBeginDrag(PointerEventData&) override { log.push_back("begin"); }
  void onDrag(PointerEventData&) override { log.push_back("drag"); }
  void onEndDrag(PointerEventData&) override { log.push_back("end"); }
};

class EventsTest : public UiTest {
 protected:
  std::string topAt(Vec2 p) {
    auto hits = EventSystem::raycastAll(p);
    return hits.empty() ? std::string("none") : hits.front().object->name();
  }
};

TEST_F(EventsTest, TopmostHitAmongOverlappingElements) {
  Canvas* back = makeCanvas("Back", 0);
  Canvas* front = makeCanvas("Front", 5);
  // Created first but sorted above: the higher sorting order wins.
  ui::Image* overlay = makeImage(&front->object(), "Overlay", {0, 0}, {100, 100});
  ui::Image* parent = makeImage(&back->object(), "Parent", {0, 0}, {400, 400});
  ui::Image* child = makeImage(objectOf(parent), "Child", {50, 50}, {100, 100});
  ui::Image* early = makeImage(&back->object(), "Early", {300, 300}, {200, 200});
  ui::Image* late = makeImage(&back->object(), "Late", {350, 350}, {200, 200});
  ui::Image* ghost = makeImage(&back->object(), "Ghost", {600, 0}, {100, 100});
  ghost->raycastTarget = false;
  (void)overlay, (void)child, (void)early, (void)late;

  EXPECT_EQ(topAt({75, 75}), "Overlay");  // over the child, on the higher canvas
  EXPECT_EQ(topAt({120, 120}), "Child");  // child over its parent
  EXPECT_EQ(topAt({250, 250}), "Parent");
  EXPECT_EQ(topAt({320, 320}), "Early");  // later siblings over earlier, and over the parent
  EXPECT_EQ(topAt({375, 375}), "Late");
  EXPECT_EQ(topAt({650, 50}), "none");  // not a ray-cast target
  EXPECT_EQ(topAt({900, 600}), "none");

  // Every hit comes back, topmost first.
  auto hits = EventSystem::raycastAll({375, 375});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[1].object->name(), "Early");
  EXPECT_EQ(hits[2].object->name(), "Parent");

  // Equal sorting orders: the canvas created later is on top.
  Canvas* third = makeCanvas("Third", 5);
  makeImage(&third->object(), "Cover", {0, 0}, {100, 100});
  EXPECT_EQ(topAt({75, 75}), "Cover");
  // Inactive elements and canvases without a ray caster are not hit.
  third->object().setActive(false);
  front->object().getComponent<GraphicRaycaster>()->setEnabled(false);
  EXPECT_EQ(topAt({75, 75}), "Child");
}

TEST_F(EventsTest, MasksAndGroupsLimitHits) {
  Canvas* canvas = makeCanvas();
  ui::Image* view = makeImage(&canvas->object(), "View", {100, 100}, {100, 100});
  objectOf(view)->addComponent<Mask>();
  makeImage(objectOf(view), "Content", {0, 0}, {400, 100});  // sticks out to the right
  EXPECT_EQ(topAt({150, 150}), "Content");
  EXPECT_EQ(topAt({350, 150}), "none");  // outside the mask: clipped away
  // The drawing is clipped to the same rectangle, in pixels.
  DrawList list;
  canvas->buildDrawList(list);
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_FALSE(list.commands[0].clip.active());  // the mask's own graphic
  const ClipRect clip = list.commands[1].clip;
  EXPECT_TRUE(clip.active());
  EXPECT_EQ(std::vector<float>({clip.x, clip.y, clip.width, clip.height}),
            std::vector<float>({100, 100, 100, 100}));

  auto* group = objectOf(view)->addComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(topAt({150, 150}), "none");
}

TEST_F(EventsTest, PressReleaseClickAndDragSequences) {
  Canvas* canvas = makeCanvas();
  ui::Image* target = makeImage(&canvas->object(), "Target", {0, 0}, {200, 200});
  auto* probe = objectOf(target)->addComponent<Probe>();
  // A child without listeners passes its events to the parent.
  makeImage(objectOf(target), "Label", {20, 20}, {50, 50});

  tap({30, 30});
  EXPECT_EQ(probe->log, (std::vector<std::string>{"down", "up", "click"}));

  probe->log.clear();
  press({100, 100});
  moveTo({104, 100});  // below the drag threshold
  moveTo({150, 100});
  moveTo({160, 100});
  release({160, 100});
  EXPECT_EQ(probe->log,
            (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "click", "end"}));

  // Released elsewhere: no click.
  probe->log.clear();
  press({100, 100});
  Input::setPointer(0, {900, 600}, true);
  step();
  release({900, 600});
  EXPECT_EQ(std::count(probe->log.begin(), probe->log.end(), "click"), 0);
  EXPECT_EQ(probe->log.front(), "down");

  // A press and release inside one frame is still a click.
  probe->log.clear();
  Input::setPointer(0, {50, 50}, true);
  Input::setPointer(0, {50, 50}, false);
  step();
  EXPECT_EQ(probe->log, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(EventsTest, ButtonsSelectionAndInteractable) {
  Canvas* canvas = makeCanvas();
  ui::Image* img = makeImage(&canvas->object(), "Button", {0, 0}, {200, 100});
  auto* button = objectOf(img)->addComponent<Button>();
  int clicks = 0;
  button->onClick.add([&] { ++clicks; });

  tap({50, 50});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events->selected(), objectOf(img));
  tap({900, 600});  // empty space clears the selection
  EXPECT_EQ(events->selected(), nullptr);

  button->interactable = false;
  tap({50, 50});
  EXPECT_EQ(clicks, 1);
  step();
  EXPECT_EQ(button->state(), Selectable::State::Disabled);
  EXPECT_EQ(img->tint, button->colors.disabled);

  button->interactable = true;
  auto* group = canvas->object().addComponent<CanvasGroup>();
  group->interactable = false;
  tap({50, 50});
  EXPECT_EQ(clicks, 1);
  group->interactable = true;

  // Pressed state while held.
  press({50, 50});
  EXPECT_EQ(button->state(), Selectable::State::Pressed);
  EXPECT_EQ(img->tint, button->colors.pressed);
  release({50, 50});
  EXPECT_EQ(clicks, 2);
}

TEST_F(EventsTest, DragInsideScrollViewTakesThePressFromAButton) {
  Canvas* canvas = makeCanvas();
  ui::Image* view = makeImage(&canvas->object(), "View", {0, 0}, {200, 200});
  objectOf(view)->addComponent<Mask>();
  auto* scroll = objectOf(view)->addComponent<ScrollRect>();
  SceneObject* content = create("Content", objectOf(view));
  auto* crt = rectOf(*content);
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  crt->sizeDelta = {0, 600};
  scroll->content = crt;
  scroll->horizontal = false;
  ui::Image* item = makeImage(content, "Item", {0, 500}, {200, 100});
  auto* button = objectOf(item)->addComponent<Button>();
  int clicks = 0;
  button->onClick.add([&] { ++clicks; });

  press({100, 150});
  moveTo({100, 180});
  moveTo({100, 250});  // up by 100 pixels, the pointer leaves the view
  release({100, 250});
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(crt->anchoredPosition.y, 100, 1e-3f);
  EXPECT_NEAR(scroll->normalizedPosition().y, 0.75f, 1e-3f);

  // Clamped at the ends: the content never leaves a gap in the view.
  scroll->scrollBy({0, 5000});
  EXPECT_NEAR(crt->anchoredPosition.y, 400, 1e-3f);
  EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-3f);
  scroll->setNormalizedPosition({0, 1});
  EXPECT_NEAR(crt->anchoredPosition.y, 0, 1e-3f);
}

}  // namespace
}  // namespace engine::ui::testing
