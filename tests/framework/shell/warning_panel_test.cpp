// The warning panel on the shipped template: registration with several panels, closing in
// real time, the set-up calls, the stack and the fade layer, the ready-made panels, the
// missing template; the service message; the scene-management hooks.

#include <gtest/gtest.h>

#include <stdexcept>

#include "quarn/core/service_container.h"
#include "quarn/shell/small_components.h"
#include "views_fixture.h"

namespace Quarn::testing {
namespace {

using engine::LogLevel;

// The tests hold panels through engine::Ref where they need to ask later whether a panel still
// exists; a raw pointer serves where the panel is not destroyed before its last use.
class WarningPanelTest : public ViewsTest {
 protected:
  // Differs from `disposed`: that flag is set as soon as closing starts, while this turns false
  // only when the object is destroyed, about half a second later.
  static bool Alive(const engine::Ref<WarningPanel>& p) { return p.get() != nullptr; }
};

TEST_F(WarningPanelTest, ShowTwiceThenHideClosesOnlyTheSecond) {
  engine::Ref<WarningPanel> first = WarningPanel::Show("one", false, true);
  engine::Ref<WarningPanel> second = WarningPanel::Show("two", false, true);
  // Stops the test here if either panel is missing, since the lines below dereference both.
  ASSERT_TRUE(Alive(first) && Alive(second));
  EXPECT_NE(first.get(), second.get());
  EXPECT_FALSE(first->is_empty_template);
  EXPECT_EQ(first->warning_text->text, "one");
  EXPECT_EQ(WarningPanel::Registered(), second.get());
  WarningPanel::Hide();
  EXPECT_TRUE(second->disposed);
  EXPECT_FALSE(first->disposed);
  EXPECT_FALSE(WarningPanel::IsShown());  // the first was forgotten when the second opened
  // Longer than the half second a closing panel stays, so the second is destroyed and leaves the
  // stack.
  stepSeconds(0.6);
  EXPECT_FALSE(Alive(second));
  ASSERT_TRUE(Alive(first));
  // The second one covered the first in the stack; uncovered, the first is the latest again.
  EXPECT_EQ(WarningPanel::Registered(), first.get());
  WarningPanel::Hide();
  EXPECT_TRUE(first->disposed);
}

TEST_F(WarningPanelTest, ClosingTakesHalfASecondOfRealTimeEvenWhenPaused) {
  engine::Ref<WarningPanel> p = WarningPanel::Show("bye", false, true);
  step();
  // Scaled time stands still from here on, so a close that counted scaled seconds would never
  // finish.
  engine().time().timeScale = 0;
  p->HideMessage();
  EXPECT_TRUE(OrderedViewsManager::Contains(p.get()));  // until it is gone
  stepSeconds(0.4);
  EXPECT_TRUE(Alive(p));
  stepSeconds(0.2);
  EXPECT_FALSE(Alive(p));
  EXPECT_TRUE(OrderedViewsManager::Nodes().empty());
}

// Two waits follow each other: the delay, during which `disposed` stays false (2.9 s is too early,
// 3.1 s is past it), and then the usual half-second close before the object goes.
TEST_F(WarningPanelTest, HideMessageWithDelayClosesAfterThatManySeconds) {
  engine::Ref<WarningPanel> p = WarningPanel::Show("later", false, false);
  p->HideMessage(3);
  stepSeconds(2.9);
  EXPECT_FALSE(p->disposed);
  stepSeconds(0.2);
  EXPECT_TRUE(p->disposed);
  stepSeconds(0.6);
  EXPECT_FALSE(Alive(p));
}

// Being uncovered normally makes a panel the registered one again, as in the first test. The order
// matters here: HideMessage comes before RemoveView, so the uncovering meets a panel that is
// already closing and must leave it unregistered.
TEST_F(WarningPanelTest, ClosingPanelIsNeverRegisteredAgainWhenUncovered) {
  engine::Ref<WarningPanel> p = WarningPanel::Show("covered", false, true);
  NotedView* cover = View("Cover");
  OrderedViewsManager::AddView(cover, 0);
  EXPECT_FALSE(p->object().activeSelf());
  EXPECT_TRUE(WarningPanel::IsShown());  // covered, but still the latest panel
  p->HideMessage();
  OrderedViewsManager::RemoveView(cover);  // uncovered while closing
  EXPECT_TRUE(p->object().activeSelf());
  EXPECT_FALSE(WarningPanel::IsShown());
  stepSeconds(0.6);
  EXPECT_FALSE(Alive(p));
  WarningPanel::Hide();  // the registration is weak: nothing to reach
  EXPECT_EQ(WarningPanel::Registered(), nullptr);
}

TEST_F(WarningPanelTest, DestroyedPanelIsNotRegistered) {
  engine::Ref<WarningPanel> p = WarningPanel::Show("gone", false, false);
  // Destroys the object without HideMessage, so no closing step gets a chance to clear the
  // registration. IsShown has to notice the loss by itself, and Hide must cope with having no
  // panel.
  engine().destroyImmediate(&p->object());
  EXPECT_FALSE(WarningPanel::IsShown());
  WarningPanel::Hide();
}

TEST_F(WarningPanelTest, ToggleRules) {
  WarningPanel* p = WarningPanel::Show("choose", false, false);
  int heard = 0;
  bool last = false;
  // An empty label hides the toggle, whatever listener and state come with it.
  p->SetToggle(
      "", [&](bool) { ++heard; }, true);
  EXPECT_FALSE(p->toggle->object().activeSelf());
  p->SetToggle(
      "Don't ask again", [&](bool on) { ++heard, last = on; }, true);
  EXPECT_TRUE(p->toggle->object().activeSelf());
  EXPECT_EQ(p->toggle_text->text, "Don't ask again");
  EXPECT_EQ(heard, 0);  // the initial state reaches no listener
  // Starts as the opposite of the expected state, so the true below can only come from the call.
  bool value = false;
  ASSERT_TRUE(p->TryGetToggleValue(value));
  EXPECT_TRUE(value);
  // A second set-up replaces the listeners.
  int replaced = 0;
  // The toggle is set on again, so that setIsOn(false) below is a real change and reaches the
  // listener. Only the new listener counts it; `heard` stays 0 because the earlier ones are gone.
  p->SetToggle(
      "Again", [&](bool) { ++replaced; }, true);
  p->toggle->setIsOn(false);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(replaced, 1);
}

// The flag after each button action says whether the click also closes the panel: accept is given
// false and leaves it open, cancel is given true and closes it. The cancel click comes last
// because it ends the panel.
TEST_F(WarningPanelTest, ButtonsAndBackgroundClicks) {
  WarningPanel* p = WarningPanel::Show("ask", false, false);
  EXPECT_FALSE(p->accept_button->object().activeSelf());  // hidden until set up
  int accepted = 0, cancelled = 0, faded = 0;
  p->OnAccept([&] { ++accepted; }, false).OnCancel([&] { ++cancelled; }, true);
  // A null action with the close flag is allowed and keeps the action set before it: the click at
  // the end still counts one cancel.
  p->OnCancel(nullptr, true);  // closing is added once
  EXPECT_TRUE(p->accept_button->object().activeSelf());
  EXPECT_TRUE(p->cancel_button->object().activeSelf());
  p->accept_button->click();
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(p->disposed);

  // Background actions gather; the close flag is the latest one.
  p->OnFadeClick([&] { ++faded; }, true).OnFadeClick([&] { faded += 10; }, false);
  // The actions add different amounts, 1 and 10, so the total of 11 after one tap shows that both
  // ran, once each. The panel stays open because the later call passed false.
  EXPECT_EQ(p->FadeClickActionCount(), 2u);
  EXPECT_FALSE(p->ClosesOnFadeClick());
  Tap({5, 5});  // the backdrop, outside the window
  EXPECT_EQ(faded, 11);
  EXPECT_FALSE(p->disposed);
  Tap(CenterOf(*p->panel));  // the window itself is not the background
  EXPECT_EQ(faded, 11);

  p->cancel_button->click();
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(p->disposed);
}

TEST_F(WarningPanelTest, ImageClickActsAsAcceptAndBlinks) {
  WarningPanel* p = WarningPanel::Show(false, false);
  int accepted = 0;
  // A null sprite still shows the image, and a tap on it runs the accept action without the accept
  // button being touched.
  p->OnAccept([&] { ++accepted; }, false).SetImage(nullptr, true);
  EXPECT_TRUE(p->image->object().activeSelf());
  Tap(CenterOf(*p->image->object().getComponent<engine::ui::RectTransform>()));
  EXPECT_EQ(accepted, 1);
  stepSeconds(0.5);
  // Halfway down the alpha is 1 - 0.75 * 0.5 = 0.625. One second later, at 1.5 s, it is halfway
  // back up, 0.25 + 0.75 * 0.5, which is the same value. The tolerance leaves room for whole
  // frames.
  EXPECT_NEAR(p->image->color.a, 0.625f, 0.05f);  // from 1 towards 0.25 in one second
  stepSeconds(1.0);
  EXPECT_NEAR(p->image->color.a, 0.625f, 0.05f);  // and back
}

// The first argument of this Show overload chooses the layer: false puts the panel in the stack
// and first among the canvas children, true keeps it out of the stack and puts it last.
TEST_F(WarningPanelTest, PanelAboveTheFadeNeverJoinsTheStack) {
  WarningPanel* below = WarningPanel::Show(false, true);
  WarningPanel* above = WarningPanel::Show(true, true);
  EXPECT_TRUE(OrderedViewsManager::Contains(below));
  EXPECT_FALSE(OrderedViewsManager::Contains(above));
  engine::SceneObject* canvas = ServiceContainer::canvas();
  EXPECT_EQ(canvas->child(0), &below->object());
  EXPECT_EQ(canvas->child(canvas->childCount() - 1), &above->object());
}

TEST_F(WarningPanelTest, ProgressIndicator) {
  WarningPanel* p = WarningPanel::Show(false, false);
  p->SetEndlessProgress(true);
  engine::ui::Image* indicator = p->process_indicator.get();
  EXPECT_TRUE(indicator->object().activeSelf());
  // The rotation component exists only while the endless mode runs; SetProgress below takes it off
  // again.
  EXPECT_NE(indicator->object().getComponent<EndlessRotation>(), nullptr);
  stepSeconds(0.5);
  // The fill follows unscaled time in a triangle wave with a period of two seconds. For t = 3.25,
  // t mod 2 is 1.25, its distance from 1 is 0.25, and the fill is 0.75.
  EXPECT_NEAR(indicator->fillAmount, WarningPanel::EndlessFill(engine().time().unscaledTime), 1e-4);
  p->SetProgress(0.3f);
  EXPECT_FALSE(p->endless_process_enabled);
  EXPECT_EQ(indicator->object().getComponent<EndlessRotation>(), nullptr);
  // Several frames pass to show that no per-frame update of the endless mode overwrites the fixed
  // value.
  step(5);
  EXPECT_FLOAT_EQ(indicator->fillAmount, 0.3f);
  p->SetProgress(7);
  EXPECT_FLOAT_EQ(indicator->fillAmount, 1.0f);  // a fraction, clamped
  p->HideProgressIndicator();
  EXPECT_FALSE(indicator->object().activeSelf());

  // 1 - |t mod 2 - 1|
  for (auto [t, fill] : std::vector<std::pair<double, float>>{
           {0, 0}, {0.5, 0.5f}, {1, 1}, {1.5, 0.5f}, {2, 0}, {3.25, 0.75f}, {1000.1, 0.1f}})
    EXPECT_NEAR(WarningPanel::EndlessFill(t), fill, 1e-4) << t;
}

TEST_F(WarningPanelTest, ReadyMadePanels) {
  WarningPanel* noNet = WarningPanel::ShowNoConnection(true, true);
  ASSERT_TRUE(noNet->image->object().activeSelf());
  ASSERT_NE(noNet->image->sprite, nullptr);
  EXPECT_GT(noNet->image->sprite->width, 0);

  // Try-later gives back the registered panel unchanged.
  EXPECT_EQ(WarningPanel::ShowWarningTryLater(false, true), noNet);
  // Closing drops the registration at once, so the next call builds a new panel. No frame passes
  // in between, so the old object still exists and comparing the two addresses is meaningful.
  noNet->HideMessage();
  WarningPanel* later = WarningPanel::ShowWarningTryLater(false, true);
  EXPECT_NE(later, noNet);
  EXPECT_EQ(later->warning_text->text, "Oh, something broken. Please try again later.");

  WarningPanel* wait = WarningPanel::ShowPleaseWait(false, false);
  EXPECT_EQ(wait->warning_text->text, "Please wait");
  EXPECT_TRUE(wait->endless_process_enabled);
  EXPECT_TRUE(wait->ClosesOnFadeClick());

  WarningPanel* update = WarningPanel::ShowUpdateApplication();
  EXPECT_EQ(update->tigle_text->text, "Update is available!");
  EXPECT_EQ(update->warning_text->text, "Please update!");
  update->accept_button->click();  // on a desktop player it closes the panel
  EXPECT_TRUE(update->disposed);

  // The text functions take the language as an argument, so translations are checked without
  // switching the language of the run.
  EXPECT_EQ(WarningPanel::TryLaterText(Language::Russian),
            "Ой, что-то сломалось. Пожалуйста, повторите попытку позже.");
  EXPECT_EQ(WarningPanel::UpdateTitleText(Language::Russian), "Вышло важное обновление!");
  EXPECT_EQ(WarningPanel::UpdateMessageText(Language::Russian), "Пожалуйста, обновите игру!");
  // Japanese stands for a language without a text of its own: it gets the English one.
  const std::vector<std::pair<Language, std::string>> wait_texts = {
      {Language::Arabic, "ارجوك انتظر"},
      {Language::Chinese, "请耐心等待"},
      {Language::French, "S'il vous plaît, attendez"},
      {Language::German, "Warten Sie mal"},
      {Language::Italian, "Attendere prego"},
      {Language::Polish, "Proszę czekać"},
      {Language::Portuguese, "Por favor aguarde"},
      {Language::Russian, "Пожалуйста, подождите"},
      {Language::Spanish, "Por favor espera"},
      {Language::Japanese, "Please wait"}};
  for (const auto& [language, text] : wait_texts)
    EXPECT_EQ(WarningPanel::PleaseWaitText(language), text);
}

TEST_F(WarningPanelTest, MissingTemplateGivesAnInertPanelAndOneWarning) {
  RemoveTemplate("WarningPanel.json");
  // Has to exist before Show, which logs the warning while it looks for the template.
  engine::LogCapture log;
  WarningPanel* p = WarningPanel::Show("nothing", false, true);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->is_empty_template);
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'WarningPanel'"));
  bool value = true;
  // Each setter must return the panel and do nothing harmful when the widgets it would change are
  // absent; the null listener is part of that.
  p->SetTitle("t").SetToggle("x", nullptr, true).SetEndlessProgress(true).SetProgress(0.5f);
  EXPECT_FALSE(p->TryGetToggleValue(value));
  EXPECT_FALSE(OrderedViewsManager::Contains(p));
  // Taken before closing, because the raw pointer cannot tell whether the panel is gone.
  engine::Ref<WarningPanel> ref = p;
  p->HideMessage();
  // One frame is enough: an inert panel does not wait out the half-second close.
  step();
  EXPECT_FALSE(ref.alive());
}

// Compares the component count of the shared container before and after, so a panel or helper
// component left on it would show. Both layers are tried, in the stack and above the fade.
TEST_F(WarningPanelTest, PanelsWithoutTheTemplateLeaveNothingBehind) {
  RemoveTemplate("WarningPanel.json");
  engine::LogCapture quiet;
  engine::SceneObject* container = ServiceContainer::containerObject();
  const size_t before = container->components().size();
  WarningPanel* first = WarningPanel::Show("one", false, true);
  WarningPanel* second = WarningPanel::Show("two", true, false);
  EXPECT_EQ(container->getComponent<engine::Animator>(), nullptr);
  first->HideMessage();
  second->HideMessage();
  step();
  EXPECT_EQ(container->components().size(), before);
}

// ---- service message ----------------------------------------------------------------------

TEST_F(WarningPanelTest, ServiceMessagePositionsAndTheAnchorError) {
  ServiceMessage* m = ServiceMessage::Show("Downloading", 0);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->is_empty_template);
  EXPECT_EQ(m->message->text, "Downloading");
  auto* rt = m->object().getComponent<engine::ui::RectTransform>();
  // Anchors run row by row from the top left: x is (anchor % 3) / 2 and y is 1 - (anchor / 3) / 2,
  // with whole-number division in the brackets. Anchor 5 is row 1, column 2, so {1, 0.5}.
  const engine::Vec2 expected[9] = {{0, 1},    {0.5f, 1}, {1, 1},    {0, 0.5f}, {0.5f, 0.5f},
                                    {1, 0.5f}, {0, 0},    {0.5f, 0}, {1, 0}};
  for (int anchor = 0; anchor < 9; ++anchor) {
    m->SetPosition(anchor);
    EXPECT_EQ(rt->pivot, expected[anchor]) << anchor;
    EXPECT_EQ(rt->anchorMin, expected[anchor]) << anchor;
    EXPECT_EQ(rt->anchorMax, expected[anchor]) << anchor;
  }
  // The values just outside 0 to 8 on each side, and one far off.
  for (int bad : {-1, 9, 100}) {
    try {
      m->SetPosition(bad);
      // Reached only when SetPosition did not throw.
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("anchor"), std::string::npos) << e.what();
    }
  }
  // Above the fade: the last child of the service canvas.
  engine::SceneObject* canvas = ServiceContainer::canvas();
  EXPECT_EQ(canvas->child(canvas->childCount() - 1), &m->object());

  // The result is not needed: the message is a single shared object, so `m` shows the new state.
  // The second argument is the time in seconds until it hides, here between 0.9 and 1.1.
  ServiceMessage::Show("brief", 1);
  stepSeconds(0.9);
  EXPECT_TRUE(m->object().activeSelf());
  stepSeconds(0.2);
  EXPECT_FALSE(m->object().activeSelf());
  ServiceMessage::Show("again", 0);  // a pending timed hide is cancelled by a new show
  EXPECT_TRUE(m->object().activeSelf());
}

TEST_F(WarningPanelTest, ServiceMessageWithoutTemplateIsInert) {
  RemoveTemplate("ServiceMessage.json");
  engine::LogCapture log;
  ServiceMessage* m = ServiceMessage::Show("x", 0);
  // A second show must not warn again, so the count below stays at one.
  ServiceMessage::Show("y", 2);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->is_empty_template);
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'ServiceMessage'"));
  ServiceMessage::Hide(0);
}

TEST_F(WarningPanelTest, SceneHooksReachTheServiceMessageAndTheNoConnectionPanel) {
  // Connects the hooks to the shell; the calls below go through SceneHooks only and are checked on
  // the real objects.
  InstallShellSceneHooks();
  SceneHooks::ShowServiceMessage("Loading");
  SceneHooks::SetServiceMessageText("1.5 MB Loading");
  ServiceMessage* m = ServiceMessage::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->message->text, "1.5 MB Loading");
  // The bottom centre, which is anchor 7 in the numbering of SetPosition.
  EXPECT_EQ(m->object().getComponent<engine::ui::RectTransform>()->pivot, engine::Vec2(0.5f, 0));
  SceneHooks::HideServiceMessage();
  EXPECT_FALSE(m->object().activeSelf());

  SceneHooks::ShowNoConnection(true, true);
  // A panel above the fade is registered too, although it is not in the stack.
  WarningPanel* p = WarningPanel::Registered();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->image->object().activeSelf());
  EXPECT_FALSE(OrderedViewsManager::Contains(p));  // above the fade
}

}  // namespace
}  // namespace Quarn::testing
