// Pet indicators and fly texts.

#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine_fixture.h"
#include "game/ui/caprure_indicator.h"
#include "game/ui/ui_fly_text.h"
#include "game/world/world_events.h"

namespace petshop {
namespace {

using engine::Vec3;

// Builds the pet indicator and the fly texts by hand, with no shipped scene, and drives them
// directly. The indicator is set through its own calls and read back at once. Fly texts come in
// either through the world's event or through AddText; both end as children of the UIFlyText
// object, which is where the tests look for them.
class FeedbackTest : public engine::testing::EngineTest {
 protected:
  // A power of two adds up without rounding, so 0.75 s is exactly six frames and 0.875 s exactly
  // seven.
  float dt() const override { return 0.125f; }
};

TEST_F(FeedbackTest, IndicatorRingShowsOnlyWhilePartlyFilled) {
  auto* o = create("Indicator");
  auto* ind = o->addComponent<CaprureIndicator>();
  ind->captureGO = create("Ring", o);
  ind->valueImg = ind->captureGO->addComponent<engine::ui::Image>();
  ind->lockGO = create("Lock", o);
  ind->levelText = create("Level", o)->addComponent<engine::ui::Text>();

  // The expected state flips with each case, so a ring left over from the case before cannot pass.
  struct Case {
    float value;
    bool ring;
  } cases[] = {{0, false}, {0.5f, true}, {1, false}, {0.01f, true}};
  for (const Case& c : cases) {
    ind->SetValue(c.value);
    EXPECT_EQ(ind->captureGO->activeSelf(), c.ring) << "value " << c.value;
    // The fill is written at 0 and 1 too, while the ring is hidden.
    EXPECT_FLOAT_EQ(ind->valueImg->fillAmount, c.value);
  }
  ind->SetLock(true);
  EXPECT_TRUE(ind->lockGO->activeSelf());
  ind->SetLock(false);
  EXPECT_FALSE(ind->lockGO->activeSelf());
  ind->SetUnlockLevel(3);
  EXPECT_EQ(ind->levelText->text, "3");
}

class FlyTextTest : public FeedbackTest {
 protected:
  void SetUp() override {
    FeedbackTest::SetUp();
    auto* canvasObj = create("Canvas");
    canvas = canvasObj->addComponent<engine::ui::Canvas>();
    fly = create("FlyTexts", canvasObj)->addComponent<UIFlyText>();
    fly->canvas = canvas;
    // Alpha falls from 1 to 0, size grows from 1 to 2.
    fly->flyTextColor = engine::AnimationCurve::linear(0, 1, 1, 0);
    // Halfway through a text's life this curve gives size 1.5 and the one above gives alpha 0.5.
    fly->flyTextSize = engine::AnimationCurve::linear(0, 1, 1, 2);
    auto* tpl = create("FlyText", canvasObj);
    tpl->addComponent<engine::ui::RectTransform>();
    auto* ft = tpl->addComponent<FlyText>();
    ft->canvasGroup = tpl->addComponent<engine::ui::CanvasGroup>();
    ft->text = tpl->addComponent<engine::ui::Text>();
    // The template is a sibling of the FlyTexts object, not its child, so texts() never counts it.
    tpl->setActive(false);
    fly->flyTextTemplate = tpl;
  }
  // Leaves out texts already marked for destruction. The pointers are good only while those
  // objects live.
  std::vector<engine::SceneObject*> texts() {
    std::vector<engine::SceneObject*> out;
    for (engine::SceneObject* c : fly->object().children())
      if (!c->destroying()) out.push_back(c);
    return out;
  }
  engine::ui::Canvas* canvas = nullptr;
  UIFlyText* fly = nullptr;
};

TEST_F(FlyTextTest, TextsRiseFadeAndGoAfterOneAndAHalfSeconds) {
  EXPECT_EQ(UIFlyText::Instance(), fly);
  // The world raises its texts without knowing the screen; the screen picks them up.
  WorldEvents::get().OnFlyText(Vec3(0), "+5 <sprite index=0>", {0, 1, 0, 1});
  fly->AddText(Vec3(0), "+7", {1, 1, 1, 1});
  auto both = texts();
  ASSERT_EQ(both.size(), 2u);
  const Vec3 start = both[0]->transform().position();
  EXPECT_EQ(both[0]->getComponent<FlyText>()->text->text, "+5 <sprite index=0>");
  EXPECT_EQ(both[0]->getComponent<FlyText>()->text->color, (engine::Color{0, 1, 0, 1}));

  stepSeconds(0.75);
  for (engine::SceneObject* t : both) {
    EXPECT_NEAR(t->transform().position().y - start.y, 25, 3) << "halfway up";
    // One frame is 0.125 / 1.5, about 0.083 of a life, so the tolerance allows for one frame.
    EXPECT_NEAR(t->getComponent<FlyText>()->canvasGroup->alpha, 0.5f, 0.1f);
    EXPECT_NEAR(t->transform().localScale().x, 1.5f, 0.1f);
  }
  // 0.75 + 0.875 = 1.625 s, one frame past the end. The pointers in `both` are not used from here
  // on.
  stepSeconds(0.875);
  EXPECT_TRUE(texts().empty()) << "both gone after 1.5 s";
}

TEST_F(FlyTextTest, TextOnAnInactiveCanvasIsDropped) {
  fly->object().setActive(false);
  fly->AddText(Vec3(0), "+1", {0, 1, 0, 1});
  // Reads the children directly instead of through texts(), so a text made and then marked for
  // destruction would fail too.
  EXPECT_TRUE(fly->object().children().empty());
}

TEST_F(FlyTextTest, ADestroyedScreenNoLongerHearsTheWorld) {
  // Destroyed at once, so a handler left behind would be called on a dead object by the next line.
  engine().destroyImmediate(&fly->object());
  WorldEvents::get().OnFlyText(Vec3(0), "+1", {0, 1, 0, 1});
  EXPECT_TRUE(WorldEvents::get().OnFlyText.empty());
}

}  // namespace
}  // namespace petshop
