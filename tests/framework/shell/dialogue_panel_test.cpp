// Dialog panels on the service canvas: overlap with and without closing, the early backdrop
// click, the pause panel following the pause, and the quit question on the back key.

#include <gtest/gtest.h>

#include "quarn/core/service_container.h"
#include "views_fixture.h"

namespace Quarn::testing {
namespace {

class DialoguePanelTest : public ViewsTest {
 protected:
  // A panel object on the service canvas with a full-screen backdrop and a centred window,
  // set up before its first activation.
  template <class T>
  T* MakePanel(bool external_links, bool disable_on_overlap) {
    engine::SceneObject* root = create("Panel", ServiceContainer::canvas());
    // Keeps the object inactive while it is put together, so the panel does not start before its
    // window and backdrop are assigned.
    root->setActive(false);
    auto* rootRect = root->addComponent<engine::ui::RectTransform>();
    rootRect->anchorMin = {0, 0};
    rootRect->anchorMax = {1, 1};
    engine::SceneObject* backdrop = create("Backdrop", root);
    auto* backRect = backdrop->addComponent<engine::ui::RectTransform>();
    backRect->anchorMin = {0, 0};
    backRect->anchorMax = {1, 1};
    // Makes the backdrop receive taps. The window is 200 by 100 and centred, so a tap near the
    // corner of the screen lands on the backdrop.
    backdrop->addComponent<engine::ui::Image>()->raycastTarget = true;
    engine::SceneObject* window = create("Window", root);
    auto* windowRect = window->addComponent<engine::ui::RectTransform>();
    windowRect->sizeDelta = {200, 100};
    T* panel = root->addComponent<T>();
    panel->pannel = windowRect;
    panel->blocker = backdrop;
    // The first flag decides whether the panel joins the ordered views when shown. The second
    // decides whether a view above it closes the panel or just hides it.
    panel->contains_external_links = external_links;
    panel->disable_on_overlap_view = disable_on_overlap;
    root->setActive(true);
    step();  // the first frame closes it without animation
    return panel;
  }
  // Looks at the window object and not at the panel's own state. The two can differ: a covered
  // panel is visible in its own terms with its window off, and a closing one is no longer visible
  // while its window may still be shrinking.
  static bool Open(DialoguePanel* p) { return p->pannel->object().activeSelf(); }
};

TEST_F(DialoguePanelTest, StartsClosedAndOpensWithAScaleAnimation) {
  auto* p = MakePanel<DialoguePanel>(false, true);
  EXPECT_FALSE(Open(p));
  // Listening starts after the panel has settled, so the list holds one opening and one closing
  // and nothing from the first frame.
  std::vector<bool> changes;
  p->OnVisibleChanged.add([&](bool v) { changes.push_back(v); });
  p->OpenSettingsPannel();
  EXPECT_TRUE(Open(p));
  EXPECT_LT(p->pannel->transform().localScale().x, 1.0f);
  stepSeconds(0.25);
  EXPECT_FLOAT_EQ(p->pannel->transform().localScale().x, 1.0f);
  p->TogglePannel();
  stepSeconds(0.25);
  EXPECT_FALSE(Open(p));
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(OrderedViewsManager::Contains(p));  // without external links it never joins
}

TEST_F(DialoguePanelTest, CoveredPanelOnlyHidesWhenItDoesNotCloseOnOverlap) {
  auto* p = MakePanel<DialoguePanel>(true, false);
  // The second argument turns the animation off, so the window can be checked at once without
  // stepping.
  p->ShowPannel(true, false);
  ASSERT_TRUE(OrderedViewsManager::IsShown(p));
  NotedView* cover = View("Cover");
  OrderedViewsManager::AddView(cover, 0);
  EXPECT_FALSE(Open(p));
  EXPECT_FALSE(p->blocker->activeSelf());
  EXPECT_TRUE(p->isVisible());  // still open, only hidden
  OrderedViewsManager::RemoveView(cover);
  EXPECT_TRUE(Open(p));
  EXPECT_TRUE(p->blocker->activeSelf());
}

TEST_F(DialoguePanelTest, CoveredPanelClosesWhenItClosesOnOverlap) {
  auto* p = MakePanel<DialoguePanel>(true, true);
  p->ShowPannel(true, false);
  NotedView* cover = View("Cover");
  OrderedViewsManager::AddView(cover, 0);
  EXPECT_FALSE(p->isVisible());
  // The panel stops being visible as soon as it is covered, but its window goes only when the
  // closing animation has run.
  stepSeconds(0.3);
  EXPECT_FALSE(Open(p));
  // A closed panel has left the ordered views, so taking the cover away has nothing to bring back.
  EXPECT_FALSE(OrderedViewsManager::Contains(p));
  OrderedViewsManager::RemoveView(cover);
  EXPECT_FALSE(Open(p));  // it does not come back
}

TEST_F(DialoguePanelTest, PanelOpenedUnderAHigherViewStaysHiddenWhileCovered) {
  struct Case {
    bool tween;
    bool closeOnOverlap;
  };
  for (const Case c :
       {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(::testing::Message() << "tween " << c.tween << ", closes " << c.closeOnOverlap);
    OrderedViewsManager::Reset();
    NotedView* cover = View("Cover");
    // The cover has order 5 and the panel gets 1, so the panel is already beneath another view
    // when it opens. The order is set before the panel is shown, since showing is what makes it
    // join.
    OrderedViewsManager::AddView(cover, 5);
    auto* p = MakePanel<DialoguePanel>(true, c.closeOnOverlap);
    p->order_of_view = 1;
    p->ShowPannel(true, c.tween);
    EXPECT_FALSE(Open(p));
    EXPECT_FALSE(p->blocker->activeSelf());
    // Gives an opening animation time to finish, because its later frames could switch the window
    // on again even if it was hidden at first.
    stepSeconds(0.3);
    EXPECT_FALSE(Open(p));
    EXPECT_FALSE(p->blocker->activeSelf());
    EXPECT_EQ(p->isVisible(), !c.closeOnOverlap);  // only hidden, or closed
    OrderedViewsManager::RemoveView(cover);
    EXPECT_EQ(Open(p), !c.closeOnOverlap);
    EXPECT_EQ(p->blocker->activeSelf(), !c.closeOnOverlap);
    engine().destroyImmediate(&p->object());
  }
}

TEST_F(DialoguePanelTest, BackdropClickDuringTheOpeningIsIgnored) {
  auto* p = MakePanel<DialoguePanel>(false, true);
  p->ShowPannel(true, true);
  // The point lies outside the centred window, so the tap reaches the backdrop.
  Tap({5, 5});  // within anim_duration of opening
  EXPECT_TRUE(p->isVisible());
  stepSeconds(0.3);
  Tap({5, 5});
  EXPECT_FALSE(p->isVisible());
  stepSeconds(0.3);
  EXPECT_FALSE(Open(p));
}

TEST_F(DialoguePanelTest, PausePanelFollowsThePauseAndUnpausesWhenDisabled) {
  auto* p = MakePanel<PausePanel>(false, true);
  PauseManager::SetPause(true);
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(engine::Application::sleepTimeout(), engine::Application::kNeverSleep);
  stepSeconds(0.3);
  Tap({5, 5});  // the backdrop unpauses, which closes the panel
  EXPECT_FALSE(PauseManager::IsPaused());
  EXPECT_FALSE(p->isVisible());
  EXPECT_EQ(engine::Application::sleepTimeout(), p->defaultSleepTimeout);

  PauseManager::SetPause(true);
  p->object().setActive(false);
  EXPECT_FALSE(PauseManager::IsPaused());
  EXPECT_EQ(engine().time().timeScale, 1.0f);
}

TEST_F(DialoguePanelTest, PausePanelGivesBackTheSleepTimeOutWhenDisabledWhileShown) {
  // The time-out is set before the panel is made, so the panel has 30 to give back and not
  // whatever value was in force earlier.
  engine::Application::setSleepTimeout(30);
  auto* p = MakePanel<PausePanel>(false, true);
  PauseManager::SetPause(true);
  ASSERT_EQ(engine::Application::sleepTimeout(), engine::Application::kNeverSleep);
  p->object().setActive(false);  // its scene closes during the pause
  EXPECT_FALSE(PauseManager::IsPaused());
  EXPECT_EQ(engine::Application::sleepTimeout(), 30);
  // Enabled again and paused again, it keeps the device awake once more.
  p->object().setActive(true);
  // The second round shows that the panel still knows the value 30 and has not stored the
  // never-sleep setting in its place.
  PauseManager::SetPause(true);
  EXPECT_EQ(engine::Application::sleepTimeout(), engine::Application::kNeverSleep);
  PauseManager::SetPause(false);
  EXPECT_EQ(engine::Application::sleepTimeout(), 30);
}

TEST_F(DialoguePanelTest, PausePanelEnabledDuringAPauseStaysOpen) {
  // The pause begins before the panel exists, so the panel gets no change to react to and has to
  // read the current state. Its usual closing in the first frame must not win over that.
  PauseManager::SetPause(true);
  auto* p = MakePanel<PausePanel>(false, true);  // its first frame has run
  stepSeconds(0.3);
  EXPECT_TRUE(p->isVisible());
  EXPECT_TRUE(Open(p));
  EXPECT_TRUE(p->blocker->activeSelf());
  EXPECT_FLOAT_EQ(p->pannel->transform().localScale().x, 1.0f);
  PauseManager::SetPause(false);
  stepSeconds(0.3);
  EXPECT_FALSE(Open(p));
}

TEST_F(DialoguePanelTest, PausePanelIgnoresPauseChangesDuringAFullScreenAdvert) {
  auto* p = MakePanel<PausePanel>(false, true);
  AdsInterop::isFullscreenAdVisible(true);
  PauseManager::SetPause(true);
  EXPECT_FALSE(p->isVisible());
  AdsInterop::isFullscreenAdVisible(false);
  // The game is still paused from the change that was ignored during the advert. Pausing again
  // would change nothing, so the pause is lifted first to give the panel a new change to follow.
  PauseManager::SetPause(false);
  PauseManager::SetPause(true);
  EXPECT_TRUE(p->isVisible());
}

TEST_F(DialoguePanelTest, PausePanelPausesOnEscape) {
  auto* p = MakePanel<PausePanel>(false, true);
  Press(engine::Key::Escape);
  EXPECT_TRUE(PauseManager::IsPaused());
  EXPECT_TRUE(p->isVisible());
  Press(engine::Key::Escape);
  EXPECT_FALSE(PauseManager::IsPaused());
}

TEST_F(DialoguePanelTest, BackTwiceOpensAndClosesTheQuitQuestionAndAcceptQuits) {
  // The quit question is tested as on Android, with the back key pressed as Escape.
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  auto* quit = create("Quit")->addComponent<QuitMenu>();
  Press(engine::Key::Escape);
  WarningPanel* question = quit->panel.get();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->warning_text->text, "Do you want to quit ?");  // no text tables here
  EXPECT_TRUE(OrderedViewsManager::Contains(question));
  EXPECT_EQ(ServiceContainer::canvas()->child(0), &question->object());  // below the fade
  Press(engine::Key::Escape);
  EXPECT_TRUE(question->disposed);
  // The menu's reference reads null once the question is disposed, so the next press opens a new
  // question.
  EXPECT_EQ(quit->panel.get(), nullptr);

  Press(engine::Key::Escape);
  question = quit->panel.get();
  ASSERT_NE(question, nullptr);
  // Opening the question requests nothing; the request comes with the accept button.
  EXPECT_FALSE(engine().quitRequested());
  question->accept_button->click();
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_FALSE(question->disposed);  // quitting does not close it first
}

TEST_F(DialoguePanelTest, PauseButtonsAndTheirPivot) {
  auto button = [this](const char* name, engine::Vec2 pivot) {
    engine::SceneObject* o = create(name, ServiceContainer::canvas());
    auto* rt = o->addComponent<engine::ui::RectTransform>();
    rt->sizeDelta = {100, 40};
    rt->pivot = pivot;
    o->addComponent<engine::ui::Image>()->raycastTarget = true;
    return o->addComponent<engine::ui::Button>();
  };
  engine::ui::Button* pause = button("Pause", {0, 0});
  // The pivot starts in the corner of a 100 by 40 button, so its centre lies 50 and 20 away from
  // it. Moving the pivot to the middle must shift the position by the same amounts, or the button
  // would jump. The centre is noted before the component that does this is added.
  const engine::Vec2 before = CenterOf(*pause->object().getComponent<engine::ui::RectTransform>());
  pause->object().addComponent<PauseButton>();
  auto* rt = pause->object().getComponent<engine::ui::RectTransform>();
  EXPECT_EQ(rt->pivot, engine::Vec2(0.5f, 0.5f));  // centred without moving on screen
  EXPECT_EQ(CenterOf(*rt), before);
  engine::ui::Button* resume = button("Resume", {0.5f, 0.5f});
  // With pause set to false the same component resumes the game. It sets a fixed state, while the
  // toggle button turns the current one round on each click.
  resume->object().addComponent<PauseButton>()->pause = false;
  engine::ui::Button* toggle = button("Toggle", {0.5f, 0.5f});
  toggle->object().addComponent<PauseToggleButton>();

  pause->click();
  EXPECT_TRUE(PauseManager::IsPaused());
  resume->click();
  EXPECT_FALSE(PauseManager::IsPaused());
  toggle->click();
  EXPECT_TRUE(PauseManager::IsPaused());
  toggle->click();
  EXPECT_FALSE(PauseManager::IsPaused());
}

}  // namespace
}  // namespace Quarn::testing
