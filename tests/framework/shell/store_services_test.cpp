// The network and store services on the shipped warning panel: the in-app review against
// its plug-in's stand-in, waiting for an allowed connection, the offline plug, the link
// buttons, external-link views in the stack and the quality selector.

#include <gtest/gtest.h>

#include "engine/platform/application.h"
#include "engine/platform/native_bridge.h"
#include "quarn/core/const_settings.h"
#include "quarn/shell/in_app_review.h"
#include "quarn/shell/network_reachability.h"
#include "quarn/shell/quality_settings_menu.h"
#include "quarn/shell/store_links.h"
#include "quarn/shell/store_plugin_stand_ins.h"
#include "views_fixture.h"

namespace Quarn::testing {
namespace {

using engine::LogLevel;
using engine::NetworkReachability;
using P = RuntimePlatform;
using Step = StorePluginScript::Step;

// Runs the store and network classes against platform state the tests can set: bundle identifier,
// platform, reachability and a URL opener that records addresses instead of opening them. A case
// prepares that state, calls the service or clicks its button, steps frames so that delayed
// answers and panels can act, then compares the log, the panel and `opened`. The plug-in script
// and isUseWiFiOnly outlive a single test object, so TearDown puts both back before the base
// fixture resets the dialog services.
class StoreServicesTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    engine::Application::setBundleIdentifier("com.petshop.game");
    engine::Application::setUrlOpener([this](const std::string& url) { opened.push_back(url); });
    WaitAllowInternet::isUseWiFiOnly = false;
  }
  void TearDown() override {
    StorePluginStandIns::Unregister();
    WaitAllowInternet::isUseWiFiOnly = false;
    ViewsTest::TearDown();
  }
  void Review(std::string call, std::vector<Step> steps) {
    StorePluginScript script;
    script.review = {std::move(call), std::move(steps)};
    StorePluginStandIns::Register(script);
  }
  std::vector<std::string> opened;
};

// ---- in-app review -----------------------------------------------------------------------------

class InAppReviewTest : public StoreServicesTest {};

TEST_F(InAppReviewTest, EveryAnswerCallsBackOnceOnALaterFrame) {
  engine::Application::setPlatform(P::IPhonePlayer);
  // The record uses the bundle identifier from SetUp. The store address is read once before the
  // cases, because each failing case is compared with it, and an empty one would prove nothing.
  ConstSettings::SetStoreInfoSource([] {
    return std::optional<ConstSettings::StoreAppInfo>({"com.petshop.game", "42"});
  });
  const std::string storePage = ConstSettings::GetApplicationMarketURL();
  ASSERT_FALSE(storePage.empty());
  struct Case {
    const char* name;
    std::string call;
    std::vector<Step> steps;
    bool storePageOpened;
  };
  // The first answer decides the result and later ones are ignored: "complete, then failed" opens
  // nothing, while "failed, then complete" opens the store page once. A launch that fails or
  // throws ends like a failed answer.
  const Case cases[] = {
      {"complete", "ok", {{0, "onComplete", -1}}, false},
      {"complete, then failed", "ok", {{0, "onComplete", -1}, {0, "onFailed", -1}}, false},
      {"failed", "ok", {{0, "onFailed", -1}}, true},
      {"failed twice", "ok", {{0, "onFailed", -1}, {0.1, "onFailed", -1}}, true},
      {"failed, then complete", "ok", {{0, "onFailed", -1}, {0, "onComplete", -1}}, true},
      {"the launch fails", "fail", {}, true},
      {"the plug-in throws", "throw", {}, true},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    Review(c.call, c.steps);
    // The cases share one fixture, so addresses from the case before must not count for this one.
    opened.clear();
    int calls = 0;
    InAppReview::Launch([&] { ++calls; });
    EXPECT_EQ(calls, 0) << c.name << ": never inside the call";
    // The reference is taken while the panel is still up. After the wait it may have become null
    // or still point to a disposed panel, and the check below accepts either as closed.
    engine::Ref<WarningPanel> wait = WarningPanel::Registered();
    ASSERT_TRUE(wait.get()) << c.name << ": a please-wait panel";
    // Half a second also covers the second failure at 0.1 s, so a callback or store page given
    // twice would show up in the counts.
    stepSeconds(0.5);
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_TRUE(!wait.get() || wait->disposed) << c.name << ": the panel closes";
    EXPECT_EQ(opened,
              c.storePageOpened ? std::vector<std::string>{storePage} : std::vector<std::string>{})
        << c.name;
    if (c.call != "ok") {
      EXPECT_TRUE(log.contains(LogLevel::Warning, "Launch In-App review failed")) << c.name;
    }
    // The next case puts up a panel of its own, so this one gets a further second to go away
    // first.
    stepSeconds(1);
  }
}

TEST_F(InAppReviewTest, TheUpdateQuestionOpensTheStorePageOnAPhone) {
  engine::Application::setPlatform(P::Android);
  const std::string storePage = ConstSettings::GetApplicationMarketURL();
  // rfind with position 0 can match only at the start of the string, so this is a "starts with"
  // test.
  ASSERT_EQ(storePage.rfind("market://", 0), 0u) << storePage;
  engine::LogCapture log;
  WarningPanel* update = WarningPanel::ShowUpdateApplication();
  update->accept_button->click();
  // Handed to the phone's store as the review's fallback does; the question stays up.
  EXPECT_TRUE(log.contains(LogLevel::Info, "Open store link: " + storePage));
  EXPECT_FALSE(log.contains(LogLevel::Error, "market://"));  // not refused as a web link
  EXPECT_FALSE(update->disposed);
}

TEST_F(InAppReviewTest, AnAnswerAfterThePanelIsGone) {
  engine::Application::setPlatform(P::Android);
  // The answer is due at 3 s. The panel is hidden at once and gone by 1 s, and the further 3 s
  // bring the total to 4 s, so the failure arrives with no panel left to close. The callback must
  // still run exactly once.
  Review("ok", {{3, "onFailed", -1}});
  int calls = 0;
  engine::LogCapture log;
  InAppReview::Launch([&] { ++calls; });
  engine::Ref<WarningPanel> wait = WarningPanel::Registered();
  ASSERT_TRUE(wait.get());
  wait->HideMessage();  // a tap on the background closes it
  stepSeconds(1);
  ASSERT_FALSE(wait.get());
  stepSeconds(3);
  EXPECT_EQ(calls, 1);
  // On an emulated Android phone the store link goes to the store app: logged, not opened.
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(
      log.contains(LogLevel::Info, "Open store link: market://details?id=com.petshop.game"));
}

// ---- waiting for an allowed connection ---------------------------------------------------------

class WaitAllowInternetTest : public StoreServicesTest {
 protected:
  // What the step left on screen: 'E' the wait ended, '.' no dialog, 'W' the waiting text,
  // 'Q' the Wi-Fi question.
  static char Seen(bool goesOn, const WaitAllowInternet& w) {
    // The end of the wait outranks whatever is on screen. Callers pass MoveNext() as the first
    // argument and the wait by reference, so the panel is read here after the step has run.
    if (!goesOn) return 'E';
    WarningPanel* p = w.panel.get();
    if (!w.dialogVisible || !p || p->disposed) return '.';
    const std::string& text = p->warning_text->text;
    // The dialog is recognised by its text. A text that matches neither message gives '?', which
    // no expected string contains, so an unexpected dialog fails the comparison.
    if (text == NetworkReachabilityHandler::LangTextWaitNetworcConnection()) return 'W';
    if (text == WaitAllowInternet::WiFiOnlyMessage()) return 'Q';
    return '?';
  }
};

// Each reachability value is one step and adds one letter to `seen`. A dialog comes up on the
// second step of its state, not the first. In the lost-connection case mobile data gives '.', then
// 'Q'; the first step without a connection takes the question down ('.'), and the next shows the
// waiting text ('W').
TEST_F(WaitAllowInternetTest, ReachabilityWiFiOnlyAndPredicates) {
  using R = NetworkReachability;
  const R none = R::NotReachable, mobile = R::ViaCarrierData, wifi = R::ViaLocalAreaNetwork;
  struct Case {
    const char* name;
    bool wifiOnly;
    int stillWait;  // -1: no predicate, else its answer
    int display;    // -1: no predicate, else its answer
    std::vector<R> reachability;
    std::string seen;
  };
  const Case cases[] = {
      {"Wi-Fi", false, -1, -1, {wifi}, "E"},
      {"Wi-Fi with Wi-Fi only", true, -1, -1, {wifi}, "E"},
      {"mobile data", false, -1, -1, {mobile}, "E"},
      {"mobile data with Wi-Fi only", true, -1, -1, {mobile, mobile, mobile}, ".QQ"},
      {"mobile data, then Wi-Fi", true, -1, -1, {mobile, mobile, wifi}, ".QE"},
      {"no connection", false, -1, -1, {none, none, none}, ".WW"},
      {"no connection, then mobile data", false, -1, -1, {none, none, mobile}, ".WE"},
      {"losing the connection during the question",
       true,
       -1,
       -1,
       {mobile, mobile, none, none},
       ".Q.W"},
      {"no longer worth waiting", false, 0, -1, {none}, "E"},
      {"still worth waiting", false, 1, -1, {none, none}, ".W"},
      {"waiting silently", false, -1, 0, {none, none, none}, "..."},
      {"silently with Wi-Fi only", true, 1, 0, {mobile, mobile}, ".."},
  };
  for (const Case& c : cases) {
    WaitAllowInternet::isUseWiFiOnly = c.wifiOnly;
    WaitAllowInternet::Predicate still, display;
    // With -1 the predicate stays an empty function, which is a case of its own: the wait then
    // runs without asking. The lambdas hold `c` by reference, which is valid because the wait ends
    // within the same loop pass.
    if (c.stillWait >= 0) still = [&c] { return c.stillWait == 1; };
    if (c.display >= 0) display = [&c] { return c.display == 1; };
    std::string seen;
    {
      // The inner scope destroys the wait before the check below, so cases that stop in the middle
      // of a dialog, such as ".WW", also prove that the destructor takes the panel down.
      WaitAllowInternet wait(still, display);
      for (R r : c.reachability) {
        // Reachability must be set before MoveNext, because that call is the one that reads it.
        engine::Application::setInternetReachability(r);
        seen += Seen(wait.MoveNext(), wait);
        step();
      }
    }
    EXPECT_EQ(seen, c.seen) << c.name;
    // Closing is not instant, so the panel gets 0.6 s to disappear before IsShown is asked.
    stepSeconds(0.6);
    EXPECT_FALSE(WarningPanel::IsShown()) << c.name << ": the wait leaves no panel";
  }
}

TEST_F(WaitAllowInternetTest, AnsweringTheWiFiQuestion) {
  engine::Application::setInternetReachability(NetworkReachability::ViaCarrierData);
  {
    // Cancel: Wi-Fi only goes off and the wait ends on the next step.
    WaitAllowInternet::isUseWiFiOnly = true;
    WaitAllowInternet wait;
    // The first step shows nothing yet; the question appears with the second. The same holds for
    // the two blocks below.
    wait.MoveNext();
    ASSERT_EQ(Seen(wait.MoveNext(), wait), 'Q');
    EXPECT_TRUE(wait.panel->toggle->isOn());
    EXPECT_EQ(wait.panel->toggle_text->text, "Using WiFi only");
    wait.panel->cancel_button->click();
    EXPECT_FALSE(WaitAllowInternet::isUseWiFiOnly);
    // The connection is still mobile data. It now suffices because Cancel cleared the static flag,
    // so the wait ends without any change of network.
    EXPECT_FALSE(wait.MoveNext());
  }
  {
    // Accept with the box on: the wait goes on for Wi-Fi, with the waiting text shown.
    WaitAllowInternet::isUseWiFiOnly = true;
    WaitAllowInternet wait;
    wait.MoveNext();
    ASSERT_EQ(Seen(wait.MoveNext(), wait), 'Q');
    wait.panel->accept_button->click();
    EXPECT_TRUE(WaitAllowInternet::isUseWiFiOnly);
    EXPECT_EQ(Seen(wait.MoveNext(), wait), 'W') << "not a silent wait";
    EXPECT_EQ(Seen(wait.MoveNext(), wait), 'W');
  }
  {
    // Accept with the box off: mobile data will do.
    WaitAllowInternet::isUseWiFiOnly = true;
    WaitAllowInternet wait;
    wait.MoveNext();
    ASSERT_EQ(Seen(wait.MoveNext(), wait), 'Q');
    // The toggle alone changes nothing lasting; its state is taken over when Accept is clicked, so
    // the order of these two lines matters.
    wait.panel->toggle->setIsOn(false);
    wait.panel->accept_button->click();
    EXPECT_FALSE(WaitAllowInternet::isUseWiFiOnly);
    EXPECT_FALSE(wait.MoveNext());
  }
  // In Russian.
  SceneHooks::SetCurrentLanguage([] { return Language::Russian; });
  // The texts follow the current language at each call, so replacing the hook is enough.
  // ViewsTest::TearDown resets the scene hooks, which keeps Russian out of the following tests.
  EXPECT_EQ(NetworkReachabilityHandler::LangTextWaitNetworcConnection(),
            "Ожидание сетевого подключения");
  EXPECT_EQ(WaitAllowInternet::WiFiOnlyMessage(), "Рекомендуется использовать только сеть WiFi");
  EXPECT_EQ(WaitAllowInternet::WiFiOnlyToggle(), "Использовать WiFi сеть");
}

// ---- the offline plug
// ----------------------------------------------------------------------------

TEST_F(StoreServicesTest, NoInternetPlugFollowsTheConnectionInRealTime) {
  engine::SceneObject* plug = create("Plug");
  engine::SceneObject* host = create("Host");
  // The host stays inactive until `plug` is assigned, because the component does its first check
  // as soon as it is enabled.
  host->setActive(false);
  auto* c = host->addComponent<NoInternetPlug>();
  c->plug = plug;
  engine::Application::setInternetReachability(NetworkReachability::NotReachable);
  host->setActive(true);
  EXPECT_TRUE(plug->activeSelf()) << "at once when enabled";
  engine::Application::setInternetReachability(NetworkReachability::ViaLocalAreaNetwork);
  // The scale stays 0 to the end of the test, so a timer on scaled time would never fire. The
  // waits of 0.5 s and 0.6 s fall on either side of the one-second check: the plug is still up
  // after the first and gone at 1.1 s.
  engine().time().timeScale = 0;  // a paused game
  stepSeconds(0.5);
  EXPECT_TRUE(plug->activeSelf());
  stepSeconds(0.6);
  EXPECT_FALSE(plug->activeSelf()) << "every second of real time";
  c->setEnabled(false);
  engine::Application::setInternetReachability(NetworkReachability::NotReachable);
  stepSeconds(2);
  EXPECT_FALSE(plug->activeSelf()) << "not while disabled";
}

// ---- links
// ---------------------------------------------------------------------------------------

TEST_F(StoreServicesTest, LinkButtons) {
  UseSettings(R"({"android_policy_url": "https://a.example/policy",
                  "android_terms_url": "", "ios_policy_url": "https://a.example/ios-policy"})");
  auto* url = create("Site")->addComponent<OpenURL>();
  EXPECT_EQ(url->URL, "https://quarn.example.com/") << "the maker's site by default";
  url->overrideForIOS = "https://a.example/ios";
  engine::ui::PointerEventData click;
  // The override is already set but the platform is not iOS yet, so this click still opens the
  // plain URL. The same click after the switch opens the override, which gives the two addresses
  // in `opened`.
  url->onPointerClick(click);
  engine::Application::setPlatform(P::IPhonePlayer);
  url->onPointerClick(click);
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://quarn.example.com/", "https://a.example/ios"}));

  engine::Application::setPlatform(P::Android);
  opened.clear();
  auto* policy = create("Policy")->addComponent<OpenPolicyURL>();
  auto* terms = create("Terms")->addComponent<OpenPolicyURL>();
  // The flag is set after the component is added but before the first frame. The button looks up
  // its address during the step, so it sees the flag and hides for the empty terms address.
  terms->openTermsOfUse = true;
  step();
  EXPECT_TRUE(policy->object().activeSelf());
  EXPECT_FALSE(terms->object().activeSelf()) << "an empty address hides the button";
  policy->onPointerClick(click);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://a.example/policy"}));
}

TEST_F(StoreServicesTest, StaticExternalLinksShowOnlyUnderNoOtherView) {
  auto* link = create("Links")->addComponent<ExternalLinkComponent>();
  std::string told;
  // Inactive while the listeners are attached, so that the first notice on activation is caught
  // too.
  link->object().setActive(false);
  link->is_static = true;
  link->OnExternalLinkShow.add([&] { told += '1'; });
  link->OnExternalLinkHide.add([&] { told += '0'; });
  link->object().setActive(true);
  NotedView* dialog = View("Dialog");
  OrderedViewsManager::AddView(dialog, 0);
  OrderedViewsManager::RemoveView(dialog);
  // '1' on activation with no other view, '0' when the dialog enters the stack, '1' again when it
  // leaves.
  EXPECT_EQ(told, "101");
  link->object().setActive(false);
  EXPECT_FALSE(OrderedViewsManager::Contains(link));
}

TEST_F(StoreServicesTest, VersionCheckStubs) {
  int heard = 0;
  // Kept in a variable because adding and removing must be given the same listener.
  const CheckVersionModule::Listener listener([&](const std::string&) { ++heard; });
  CheckVersionModule::AddOnVersionChecked(listener);
  CheckVersionModule::RemoveOnVersionChecked(listener);
  EXPECT_FALSE(CheckVersionModule::IsAvailableUpdateApp());
  auto* button = create("Update")->addComponent<UpdateAppButton>();
  // The button hides itself as soon as it is added, with no frame in between, since no update is
  // reported.
  EXPECT_FALSE(button->object().activeSelf());
  EXPECT_EQ(heard, 0);
}

// ---- quality levels
// --------------------------------------------------------------------------------

TEST_F(StoreServicesTest, QualityMenuStepsClampsAndStores) {
  engine::Application::setQualityNames({"Low", "Medium", "High"});
  engine::Application::setQualityLevel(1);
  engine::Preferences::shared().setInt(QualitySettingsMenu::settingLevelPref,
                                       9);  // another build's
  engine::SceneObject* o = create("Quality");
  // The menu reads its parts and the stored level when it is enabled, so the object stays inactive
  // until all four parts are assigned.
  o->setActive(false);
  auto* menu = o->addComponent<QualitySettingsMenu>();
  menu->levelName = create("Name")->addComponent<engine::ui::Text>();
  menu->fillProgress = create("Fill")->addComponent<engine::ui::RectTransform>();
  menu->increaseLevel = create("Up")->addComponent<PointerClickHandler>();
  menu->decreaseLevel = create("Down")->addComponent<PointerClickHandler>();
  o->setActive(true);
  EXPECT_EQ(engine::Application::qualityLevel(), 2) << "the stored level, clamped";
  // levelCount is the highest index, not the number of names: three names give 2. The fill is the
  // target divided by it, so level 2 fills 2/2 and level 1 fills 1/2.
  EXPECT_EQ(menu->levelCount, 2);
  EXPECT_EQ(menu->targetLevel, 2);
  EXPECT_EQ(menu->levelName->text, "High");
  EXPECT_FLOAT_EQ(menu->fillProgress->anchorMax.x, 1.0f);
  engine::ui::PointerEventData click;
  menu->increaseLevel->onPointerClick(click);
  EXPECT_EQ(menu->targetLevel, 2) << "the highest level ignores increase";
  menu->decreaseLevel->onPointerClick(click);
  EXPECT_EQ(menu->targetLevel, 1);
  EXPECT_FLOAT_EQ(menu->fillProgress->anchorMax.x, 0.5f);
  EXPECT_EQ(menu->levelName->text, "Medium");
  // A click stores the new level at once, while the engine keeps the old one until the menu is
  // disabled. The two values therefore differ here, 1 stored and 2 in force.
  EXPECT_EQ(engine::Preferences::shared().getInt(QualitySettingsMenu::settingLevelPref, -1), 1);
  EXPECT_EQ(engine::Application::qualityLevel(), 2) << "applied when the menu closes";
  o->setActive(false);
  EXPECT_EQ(engine::Application::qualityLevel(), 1);

  // One level: the fill is whole, not a division by zero.
  engine::Application::setQualityNames({"Only"});
  engine::SceneObject* single = create("Single");
  // Added to an active object, so it is enabled at once without label, fill or buttons and must
  // cope with their absence. The stored level is still 1, above the only index 0, and both steps
  // must leave the target at 0.
  auto* one = single->addComponent<QualitySettingsMenu>();
  EXPECT_EQ(one->levelCount, 0);
  EXPECT_FLOAT_EQ(one->FillOf(0), 1.0f);
  one->IncreaseLevel();
  one->DecreseLevel();
  EXPECT_EQ(one->targetLevel, 0);
}

}  // namespace
}  // namespace Quarn::testing
