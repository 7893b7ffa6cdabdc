// The screens: registration, showing and hiding, the play screen's labels, the loading cover,
// the well-done panel and the game's analytics event names.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine_fixture.h"
#include "game/save/player_data.h"
#include "game/ui/custom_game_analytics.h"
#include "game/ui/screenshots_maker.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_main.h"
#include "game/ui/well_done_panel.h"
#include "game/world/aviary.h"
#include "game/world/level.h"
#include "game/world/player_controller.h"
#include "quarn/core/quarn_debug.h"

namespace petshop {
namespace {

// A screen that records its hooks.
class ProbeScreen : public UIComponent {
 public:
  // The hooks use this pointer without a null check, so it has to be set before the screen is
  // registered or shown; probe() does that.
  std::vector<std::string>* log = nullptr;
  bool popup = false;
  bool IsPopup() const override { return popup; }
  void OnShow(const UIParams*) override { log->push_back("OnShow"); }
  void OnHide() override { log->push_back("OnHide"); }
  // This is the one hook that logs the object's name, because registration runs over several
  // screens and their order is checked. The other two leave it out, so the tests that read them
  // act on a single screen.
  void Prepare() override { log->push_back("Prepare " + object().name()); }
};

// Builds a canvas that stays off while a test adds screens and fills in fields; open() then turns
// it on and runs a frame. The probes' hooks and the OnUIChange event write to one log, so a test
// can check the order between them as well as what was called.
class ScreensTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The saved data is static and would carry over from one test to the next, so it is reset both
    // here and in TearDown.
    PlayerData::Reset();
    auto* h = create("Hero");
    hero = h->addComponent<PlayerController>();
    // The play screen's balance label is expected to read this amount before a test changes the
    // balance.
    hero->startMoney = 150;

    canvas = create("Canvas");
    // Switched off before UIMain is added, so that the holder, the black image and a test's own
    // screens are in place by the time open() turns the canvas on.
    canvas->setActive(false);
    canvas->addComponent<engine::ui::Canvas>();
    holder = create("Screens", canvas);
    auto* black = create("Black", canvas);
    black->addComponent<engine::ui::RectTransform>();
    ui = canvas->addComponent<UIMain>();
    ui->uiHolder = holder;
    ui->blackImage = black->addComponent<engine::ui::Image>();
    ui->OnUIChange.add([this] { log.push_back("OnUIChange"); });
  }
  void TearDown() override {
    PlayerData::Reset();
    EngineTest::TearDown();
  }
  // The object's name is the key under which UIMain::Item finds the screen. The object goes under
  // the holder, which is where UIMain looks for screens.
  template <class S>
  S* screen(const std::string& name) {
    auto* o = create(name, holder);
    o->addComponent<engine::ui::RectTransform>();
    return o->addComponent<S>();
  }
  ProbeScreen* probe(const std::string& name, bool popup = false) {
    // The two fields are set after the component has been added, which works because the canvas is
    // still off and no hook has run yet. Call this before open().
    auto* s = screen<ProbeScreen>(name);
    s->log = &log;
    s->popup = popup;
    return s;
  }
  void open() {
    canvas->setActive(true);
    step();
  }

  PlayerController* hero = nullptr;
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* holder = nullptr;
  UIMain* ui = nullptr;
  std::vector<std::string> log;
};

TEST_F(ScreensTest, RegistersScreensByNameHiddenAndPrepared) {
  probe("A");
  create("Decoration", holder);  // no screen: skipped
  probe("B");
  // The capture has to exist before open(), since registration reports the repeated name then.
  engine::LogCapture logs;
  probe("A");  // the same name again
  open();
  ASSERT_EQ(UIMain::main(), ui);
  // The holder has four children: A, B, a second A and the decoration. The decoration is skipped
  // and the repeated name is refused, which leaves two entries, and the log below shows a single
  // Prepare for A.
  EXPECT_EQ(ui->data.size(), 2u);
  EXPECT_EQ(ui->Item("B")->object().name(), "B");
  EXPECT_FALSE(ui->Item("A")->object().activeSelf());
  EXPECT_EQ(log, (std::vector<std::string>{"Prepare A", "Prepare B"}));
  EXPECT_TRUE(logs.contains(engine::LogLevel::Error, "two screens named \"A\""));
  // An unknown name gives null as well as an error line, so a caller has to check the result.
  EXPECT_EQ(ui->Item("Nope"), nullptr);
  EXPECT_TRUE(logs.contains(engine::LogLevel::Error, "no screen named \"Nope\""));
}

TEST_F(ScreensTest, NonPopupShowsAndHidesAtOnce) {
  auto* a = probe("A");
  probe("B");
  open();
  // Drops the Prepare lines that open() has just logged.
  log.clear();
  a->Show();
  EXPECT_TRUE(a->IsVisible());
  // A was created before B and so starts at index 0; showing it moves it to the end, index 1 of
  // two children.
  EXPECT_EQ(a->object().siblingIndex(), int(holder->childCount()) - 1);  // drawn on top
  // The event comes before the screen's own hook, and hiding keeps the same order.
  EXPECT_EQ(log, (std::vector<std::string>{"OnUIChange", "OnShow"}));
  log.clear();
  a->Hide();
  EXPECT_FALSE(a->IsVisible());
  EXPECT_EQ(log, (std::vector<std::string>{"OnUIChange", "OnHide"}));
}

TEST_F(ScreensTest, PopupScalesInBehindAnInputBlockerAndHidesWhenTheAnimationEnds) {
  auto* p = probe("Popup", /*popup=*/true);
  open();
  // The waits below are chosen around this half second: 0.25 s is its middle, and 0.25 + 0.4 =
  // 0.65 s is past its end.
  ui->animateTime = 0.5f;
  p->Show();
  EXPECT_TRUE(p->IsVisible());
  EXPECT_TRUE(ui->blackImage->object().activeSelf());
  // The scale is already 0 when Show() returns, so the popup is not drawn at full size before the
  // animation's first frame.
  EXPECT_FLOAT_EQ(p->transform().localScale().x, 0);
  EXPECT_TRUE(ui->IsAnyPopup());
  stepSeconds(0.25);
  const float mid = p->transform().localScale().x;
  // A wide band round one half, so the check does not depend on the exact frame on which the wait
  // ends.
  EXPECT_GT(mid, 0.3f);
  EXPECT_LT(mid, 0.7f);
  // Opacity follows the scale. The test added no CanvasGroup, so this one was put there for the
  // animation, and it is gone again once the animation ends.
  EXPECT_NEAR(p->object().getComponent<engine::ui::CanvasGroup>()->alpha, mid, 1e-5f);
  stepSeconds(0.4);
  EXPECT_FLOAT_EQ(p->transform().localScale().x, 1);
  // The black image blocks input for the length of the animation and does not stay up behind an
  // open popup.
  EXPECT_FALSE(ui->blackImage->object().activeSelf());
  EXPECT_EQ(p->object().getComponent<engine::ui::CanvasGroup>(), nullptr);

  log.clear();
  p->Hide();
  EXPECT_TRUE(p->IsVisible());  // still animating out
  // Unlike a plain screen, a popup holds back both the event and the hook until it has finished
  // animating out, so code after Hide() can't count on OnHide having run.
  EXPECT_TRUE(log.empty());
  stepSeconds(0.7);
  EXPECT_FALSE(p->IsVisible());
  EXPECT_EQ(log, (std::vector<std::string>{"OnUIChange", "OnHide"}));
}

TEST_F(ScreensTest, PlayScreenLabels) {
  auto* levelObj = create("Level");
  auto* level = levelObj->addComponent<Level>();
  // With both timers a million seconds away, no buyer turns up during the test.
  level->buyerSpawnTime = 1e6f;
  level->spawnTimer = 1e6f;
  std::vector<Aviary*> aviaries;
  for (int i = 0; i < 4; ++i) {
    aviaries.push_back(create("Aviary" + std::to_string(i))->addComponent<Aviary>());
    level->aviaries.push_back(aviaries.back());
  }
  auto* ingame = screen<UI_Ingame>("Ingame");
  ingame->levelText = create("LevelText", &ingame->object())->addComponent<engine::ui::Text>();
  ingame->balanceText = create("BalanceText", &ingame->object())->addComponent<engine::ui::Text>();
  ingame->capacityText =
      create("CapacityText", &ingame->object())->addComponent<engine::ui::Text>();
  open();
  ingame->Show();
  step();
  // Aviaries in the Build stage don't count towards the level: four of them still give "Level 0",
  // and opening three gives "Level 3".
  for (Aviary* a : aviaries) a->SetStage(AviaryStage::Build);
  step();
  EXPECT_EQ(ingame->levelText->text, "Level 0");
  for (int i = 0; i < 3; ++i) aviaries[i]->SetStage(AviaryStage::Open);
  step();
  EXPECT_EQ(ingame->levelText->text, "Level 3");

  hero->petCapacity = 5;
  // Null entries are enough here, because the label needs the length of the list and not the pets:
  // three entries against a capacity of 5 read "3 / 5".
  for (int i = 0; i < 3; ++i) hero->FollowPets.push_back(nullptr);
  step();
  EXPECT_EQ(ingame->capacityText->text, "3 / 5");

  // The balance label follows the hero's event, without waiting for a frame.
  EXPECT_EQ(ingame->balanceText->text, "150");
  hero->SetBalance(42);
  EXPECT_EQ(ingame->balanceText->text, "42");
  // A marker text: a repeated event or a refresh on each frame would put "42" back, so its
  // survival shows that neither happened.
  ingame->balanceText->text = "untouched";
  hero->SetBalance(42);  // no change, no event
  step();
  EXPECT_EQ(ingame->balanceText->text, "untouched");
}

TEST_F(ScreensTest, LoadingCoverFadesThenShowsThePlayScreenAndStays) {
  auto* loading = screen<UI_Loading>("Loading");
  // One second fully opaque and then half a second of fading puts the fade between 1.0 and 1.5 s.
  // The first wait, 1.2 s, ends inside it and the second, at 1.6 s in total, just after it.
  loading->showTime = 1;
  loading->fadeTime = 0.5f;
  loading->canvasGroup = loading->object().addComponent<engine::ui::CanvasGroup>();
  auto* ingame = screen<UI_Ingame>("Ingame");
  // open() shows this screen by itself; the test makes no Show() call.
  ui->startUI = loading;
  open();
  EXPECT_TRUE(loading->IsVisible());
  EXPECT_FLOAT_EQ(loading->canvasGroup->alpha, 1);
  stepSeconds(1.2);
  EXPECT_LT(loading->canvasGroup->alpha, 1);
  EXPECT_GT(loading->canvasGroup->alpha, 0);
  EXPECT_FALSE(ingame->IsVisible());
  stepSeconds(0.4);
  EXPECT_FLOAT_EQ(loading->canvasGroup->alpha, 0);
  EXPECT_TRUE(ingame->IsVisible());
  EXPECT_TRUE(loading->IsVisible());
  // The cover stays active at zero opacity, so the play screen has to come later among the
  // siblings to be drawn over it.
  EXPECT_GT(ingame->object().siblingIndex(), loading->object().siblingIndex());
}

TEST_F(ScreensTest, WellDonePanelPopsUpOnPurchaseAndClosesBeforeTheAdvert) {
  auto* panelObj = create("WellDone", canvas);
  auto* panel = panelObj->addComponent<WellDonePanel>();
  panel->panelObject = create("Panel", panelObj);
  panel->confirmButton =
      create("Confirm", panel->panelObject.get())->addComponent<engine::ui::Button>();
  // The panel hangs under the canvas and not under the holder, so it isn't registered as a screen;
  // UIMain reaches it through wellDonePanel.
  panelObj->setActive(false);
  ui->wellDonePanel = panel;
  ui->player = hero;
  open();

  // The request reaches the ads manager, which has no manager yet and says so at once (on its
  // channel's information lines: a desktop has no adverts).
  Quarn::QuarnDebugExtensions::SetEnabled(Quarn::QuarnDebug::ADS, true);
  // A failed ASSERT returns from the test early, so the debug channels are reset in a destructor
  // and not on the last line.
  struct ChannelGuard {
    ~ChannelGuard() { Quarn::QuarnDebugExtensions::Reset(); }
  } channelGuard;
  int adverts = 0;
  bool hiddenAtRequest = false;
  // setSink hands back the sink it replaces, and the destructor reinstalls it. The guard is
  // declared after the variables that the lambda captures by reference, so it is destroyed first
  // and no log line can reach them once they are gone.
  struct SinkGuard {
    engine::LogSink previous;
    ~SinkGuard() { engine::Log::setSink(std::move(previous)); }
  } guard{engine::Log::setSink([&](engine::LogLevel, std::string_view line) {
    // The request is recognised by this message, so the test depends on the ads manager's wording.
    if (line.find("Show Interstitial failed") == std::string_view::npos) return;
    ++adverts;
    // Sampled at the moment of the request. After click() returns the panel is hidden either way,
    // and the order could no longer be told.
    hiddenAtRequest = !panelObj->activeSelf() && !panel->panelObject->activeSelf();
  })};

  // Both kinds of purchase open the same panel. The second round also shows that it can be opened
  // again after a close.
  for (auto* event : {&hero->OnCompleteBuyAviaryItem, &hero->OnCompleteBuyGardenItem}) {
    adverts = 0;
    event->invoke();
    ASSERT_TRUE(panelObj->activeSelf());
    EXPECT_FLOAT_EQ(panel->panelObject->transform().localScale().x, 0.1f);
    stepSeconds(0.2);
    const float mid = panel->panelObject->transform().localScale().x;
    EXPECT_GT(mid, 0.1f);  // on its way (springing past its size is allowed)
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(panel->panelObject->transform().localScale().x, 1);

    // If each opening added another click handler, the single click below would request two
    // adverts. The empty onClick afterwards shows that closing takes the handler off again.
    event->invoke();  // a second purchase while it is up: still one advert per close
    panel->confirmButton->click();
    EXPECT_EQ(adverts, 1);
    EXPECT_TRUE(hiddenAtRequest);
    EXPECT_TRUE(panel->confirmButton->onClick.empty());
  }

  // A disabled UIMain no longer opens the panel.
  ui->setEnabled(false);
  // The last round left the panel closed, so finding it still closed means that the event was not
  // acted on.
  hero->OnCompleteBuyAviaryItem.invoke();
  EXPECT_FALSE(panelObj->activeSelf());
}

TEST_F(ScreensTest, WorldToCanvasPositionIsMeasuredFromTheCanvasPivot) {
  auto* cam = create("Camera");
  cam->addComponent<engine::Camera>();  // at the origin, looking along +z
  open();
  auto* c = canvas->getComponent<engine::ui::Canvas>();
  // The layout is brought up to date by hand so that the size read next is valid.
  c->updateLayout();
  const engine::Vec2 size = ui->canvasRT->rect().size();
  // With a zero size every expected value would be zero too, and the cases would prove nothing.
  ASSERT_GT(size.x, 0);
  struct Case {
    engine::Vec2 pivot;
    engine::Vec2 expected;  // for the point straight ahead
  } cases[] = {{{0.5f, 0.5f}, {0, 0}}, {{0, 0}, size * 0.5f}, {{1, 1}, -size * 0.5f}};
  // The point straight ahead lies at the canvas centre, so the result is (0.5 - pivot) times the
  // size: pivot 0 gives plus half the size, pivot 1 minus half. The pivot changes between calls,
  // so it has to be read afresh each time.
  for (const Case& k : cases) {
    ui->canvasRT->pivot = k.pivot;
    const engine::Vec2 p = UIMain::WorldToCanvasPosition({0, 0, 10});
    EXPECT_NEAR(p.x, k.expected.x, 1e-3f);
    EXPECT_NEAR(p.y, k.expected.y, 1e-3f);
  }
  // The right edge of the view lands half a canvas right of the centre.
  ui->canvasRT->pivot = {0.5f, 0.5f};
  // At depth 10, half the view's height is 10 * tan(30°), about 5.77, and the aspect ratio turns
  // that into half its width.
  const float halfWidth =
      10 * std::tan(glm::radians(30.0f)) * cam->getComponent<engine::Camera>()->aspect();
  EXPECT_NEAR(UIMain::WorldToCanvasPosition({halfWidth, 0, 10}).x, size.x * 0.5f, 1e-2f);
}

TEST(ScreenshotsMakerTest, FileNameCarriesScreenSizeAndMilliseconds) {
  // The folder is relative to the working directory: work in a scratch one.
  const std::filesystem::path home = std::filesystem::current_path();
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / "petshop-screenshots-test";
  std::filesystem::create_directories(scratch);
  std::filesystem::current_path(scratch);
  // Taken on both sides of the call, so the stamp in the name can be checked against a range
  // instead of an exact time.
  const int64_t before = ScreenshotsMaker::Timestamp();
  const std::string path = ScreenshotsMaker::NextPath();
  const int64_t after = ScreenshotsMaker::Timestamp();
  const std::string folder = "Screenshots/" + std::to_string(engine::Screen::width()) + "x" +
                             std::to_string(engine::Screen::height()) + "/";
  // rfind with position 0 can match at the very start only, which makes it a prefix test.
  ASSERT_EQ(path.rfind(folder + "Screenshot ", 0), 0u) << path;
  ASSERT_EQ(path.substr(path.size() - 4), ".png");
  // "Screenshot " has 11 characters and ".png" has 4. The digits therefore start 11 past the
  // folder, and their count is the whole length less the folder and 15.
  const int64_t ms = std::stoll(path.substr(folder.size() + 11, path.size() - folder.size() - 15));
  EXPECT_GE(ms, before);
  EXPECT_LE(ms, after);
  // The test made the scratch folder alone, so NextPath() has created this one itself.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // Step out of the scratch folder before deleting it: some systems refuse to remove the current
  // directory, and later tests need a valid one.
  std::filesystem::current_path(home);
  std::filesystem::remove_all(scratch);
}

TEST(GameAnalyticsTest, EventNames) {
  std::vector<std::string> sent;
  CustomGameAnalytics::SetSink([&](const std::string& e) { sent.push_back(e); });
  struct Case {
    void (*send)();
    const char* expected;
  } cases[] = {
      {[] { CustomGameAnalytics::CompleteBuyAviaryItem("Cat"); }, "Garden Buy_Cat"},
      {[] { CustomGameAnalytics::CompleteBuyGardenItem("TomatoBed1"); }, "Aviary Buy_TomatoBed1"},
      {[] { CustomGameAnalytics::CompleteCollectionZone("penguin"); }, "Collection Zone_penguin"},
      {[] { CustomGameAnalytics::CompleteTutorialStep("Step1"); }, "Complete Tutorial Step_Step1"},
      {[] { CustomGameAnalytics::CollectMoney(120); }, "Money Collected_120"},
  };
  for (const Case& c : cases) {
    sent.clear();
    c.send();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], c.expected);
  }
  // The sink refers to a local vector, so it must be taken out before the test returns.
  CustomGameAnalytics::SetSink({});
}

}  // namespace
}  // namespace petshop
