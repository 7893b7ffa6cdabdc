// Localized labels, language toggles, the language button and the sliding panel.

#include "quarn/localization/localized_ui.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_types.h"
#include "engine/ui/world_label.h"
#include "localization_fixture.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/localization/language_menu.h"
#include "quarn/localization/text_key_check.h"

namespace Quarn::testing {
namespace {

using L = Language;

// Starts each test with German as the current language, its table loaded from the resources and a
// "title" key in all three languages.
class LocalizationUiTest : public LocalizationTest {
 protected:
  // The order matters: the base class resets the subsystem first, the component types are
  // registered before objects use them, and settings, tables and device language are in place
  // before Init reads them.
  void SetUp() override {
    LocalizationTest::SetUp();
    engine::ui::registerTypes();
    RegisterLocalizationTypes();
    Project({L::English, L::Russian, L::German});
    Table("english", {{"title", "PET SHOP"}});
    Table("russian", {{"title", "ZOOMAGAZIN"}});
    Table("german", {{"title", "TIERHANDLUNG"}});
    Device(15);
    InitLocalization::Init();
  }
  // Each call makes a new root object with its own canvas, so a test may build several separate
  // layouts.
  engine::ui::Canvas* MakeCanvas() {
    engine::SceneObject* root = create("Canvas");
    root->addComponent<engine::ui::RectTransform>();
    return root->addComponent<engine::ui::Canvas>();
  }
};

TEST_F(LocalizationUiTest, LanguageTextKeyFollowsTheLanguageUntilDisabled) {
  engine::SceneObject* title = create("Title");
  // Inactive until text and key are set; the key component looks its text up on waking and would
  // otherwise do so with an empty key.
  title->setActive(false);
  title->addComponent<engine::ui::Text>()->text = "authored";
  auto* key = title->addComponent<LanguageTextKey>();
  key->text_key = "title";
  engine::SceneObject* sign = create("Sign");
  sign->setActive(false);
  auto* world = sign->addComponent<engine::ui::WorldLabel>();
  world->text = "keeps me";
  sign->addComponent<LanguageTextKey>()->text_key = "no.such.key";

  engine::LogCapture log;
  title->setActive(true);
  sign->setActive(true);
  EXPECT_EQ(title->getComponent<engine::ui::Text>()->text, "TIERHANDLUNG");
  EXPECT_EQ(world->text, "keeps me") << "a missing key keeps the authored text";

  Languages::SetLanguage(L::Russian);
  EXPECT_EQ(title->getComponent<engine::ui::Text>()->text, "ZOOMAGAZIN");
  // Covers both wake-ups and the language change: a label whose key is in no table keeps its words
  // without logging an error.
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);

  // A disabled component must stop listening, so the change to English below passes the label by.
  key->setEnabled(false);
  Languages::SetLanguage(L::English);
  EXPECT_EQ(title->getComponent<engine::ui::Text>()->text, "ZOOMAGAZIN") << "no longer follows";
  key->setEnabled(true);
  // Enabling it again looks the text up at once; no further language change is needed to catch up.
  EXPECT_EQ(title->getComponent<engine::ui::Text>()->text, "PET SHOP");
}

TEST_F(LocalizationUiTest, LangToggleStartsQuietlyAndSwitchesWhenTurnedOn) {
  // The "SetLanguage:" lines are debug output. They are switched on so that their absence during
  // start-up means something.
  QuarnDebugExtensions::SetEnabled(QuarnDebug::Localization, true);
  engine::SceneObject* group = create("Toggles");
  auto* toggleGroup = group->addComponent<engine::ui::ToggleGroup>();
  std::map<L, engine::ui::Toggle*> toggles;
  engine::LogCapture log;
  // French is not among the project's languages and stands for a toggle that has nothing to offer.
  for (L lang : {L::English, L::Russian, L::German, L::French}) {
    engine::SceneObject* o = create(EnumName(lang), group);
    // Group and language are set while the object is inactive, so the toggle can compare its own
    // language with the current one when it wakes.
    o->setActive(false);
    toggles[lang] = o->addComponent<engine::ui::Toggle>();
    toggles[lang]->setGroup(toggleGroup);
    o->addComponent<LangToggle>()->lang = lang;
    o->setActive(true);
  }
  EXPECT_TRUE(toggles[L::German]->isOn());
  EXPECT_FALSE(toggles[L::English]->isOn());
  EXPECT_FALSE(toggles[L::French]->object().activeSelf()) << "not offered: hidden";
  // Turning on the German toggle at start must not count as a choice by the player, which would
  // set the language again.
  EXPECT_FALSE(log.contains(engine::LogLevel::Info, "SetLanguage:")) << "start-up sets nothing";

  toggles[L::Russian]->setIsOn(true);
  EXPECT_EQ(Languages::GetLanguage(), L::Russian);
  // The toggle group turned German off; that change must not set a language, and the current one
  // stays Russian.
  EXPECT_FALSE(toggles[L::German]->isOn());
  EXPECT_TRUE(log.contains(engine::LogLevel::Info, "SetLanguage: Russian"));
}

TEST_F(LocalizationUiTest, LangButtonShowsTheFlagAndSelfName) {
  engine::SceneObject* o = create("LangButton");
  o->setActive(false);
  o->addComponent<engine::ui::Image>();
  auto* button = o->addComponent<LangButton>();
  // Sprites are matched to languages by name without regard to case, so "english" and "GERMAN" are
  // accepted. "flag" names no language and is reported when the button wakes.
  for (const char* name : {"english", "GERMAN", "flag"}) {
    auto sprite = std::make_shared<engine::ui::Sprite>();
    sprite->name = name;
    button->lang_array.push_back(sprite);
  }
  engine::SceneObject* label = create("Label");
  button->language_text = label->addComponent<engine::ui::Text>()->ref<engine::ui::Text>();
  engine::LogCapture log;
  o->setActive(true);
  EXPECT_TRUE(
      log.contains(engine::LogLevel::Error, "Icon Key should be language name, but is: flag"));
  // Found by a case-blind match, but the sprite keeps the spelling it came with.
  EXPECT_EQ(button->GetButtonImage()->sprite->name, "GERMAN");
  EXPECT_EQ(label->getComponent<engine::ui::Text>()->text, "Sprache: Deutsch");

  // None of the sprites is Russian, so the label changes while the image keeps the previous flag.
  Languages::SetLanguage(L::Russian);
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Language icon not found for name: Russian"));
  EXPECT_EQ(button->GetButtonImage()->sprite->name, "GERMAN") << "no flag: the image stays";
  EXPECT_EQ(label->getComponent<engine::ui::Text>()->text, "Язык: Русский");
  // The text can be asked for in a language that is not current: Russian is active here and the
  // answer is still the English one.
  EXPECT_EQ(LangButton::GetLangText(L::English), "Language: English");
}

TEST_F(LocalizationUiTest, LangButtonHidesTheSettingsOfASingleLanguageProject) {
  Project({L::English}, TextFormat::none);
  // SetUp already started localization with three languages, so the settings are reset for the
  // button to find the single one.
  QuarnSettings::Reset();
  engine::SceneObject* settings = create("Settings");
  engine::SceneObject* o = create("LangButton", settings);
  o->setActive(false);
  o->addComponent<engine::ui::Image>();
  // The button hides the object it is given here, not just itself; in this test that is its own
  // parent.
  o->addComponent<LangButton>()->parentSettings = engine::Ref<engine::SceneObject>(settings);
  o->setActive(true);
  EXPECT_FALSE(settings->activeSelf());
}

TEST_F(LocalizationUiTest, AssetCheckNamesAKeyMissingFromATable) {
  // Overwrites the table from SetUp with an empty data list. The file stays well-formed, so the
  // check has a missing key to report and not a broken table.
  Table("german", {});  // lacks "title"
  std::filesystem::create_directories(dir() / "assets" / "templates");
  std::ofstream(dir() / "assets" / "templates" / "Sign.json") << R"({"format": "template",
    "root": {"name": "Sign", "children": [{"name": "Label", "components": [
      {"type": "Text", "fields": {"text": "x"}},
      {"type": "LanguageTextKey", "fields": {"text_key": "title"}}]}]}})";
  // The whole list is compared: the English and Russian tables do have "title", so exactly one
  // line may appear. It gives the file, the path of the object in it, the component's field and
  // the table.
  EXPECT_EQ(
      CheckTextKeys(dir() / "assets"),
      std::vector<std::string>{"templates/Sign.json: Sign/Label: LanguageTextKey.text_key "
                               "\"title\" is missing from Resources/LanguageText/Textgerman"});
  std::filesystem::remove(dir() / "assets" / "Resources" / "LanguageText" / "Textrussian.json");
  // Only the first line is compared, because the German table still lacks "title" and adds a line
  // of its own after this one.
  EXPECT_EQ(CheckTextKeys(dir() / "assets").front(),
            "Resources/LanguageText/Textrussian: the Russian text table is missing");
}

// Words that no table gives, in the scenes, templates and resource layouts, are named with
// their object; numbers and icons are not words. Keys that code asks for are checked as well.
TEST_F(LocalizationUiTest, AssetCheckNamesLiteralTextsAndCodeKeysMissingFromATable) {
  namespace fs = std::filesystem;
  fs::create_directories(dir() / "assets" / "templates");
  // Only Title and Sign may be named. Keyed has a LanguageTextKey on the same object, so its
  // "Shop" is a placeholder; Cost is a number once the sprite tag is left out; "3 / 5" has no
  // letters; and Empty has no text. The Cyrillic word on Sign shows that letters outside ASCII
  // count as words too.
  std::ofstream(dir() / "assets" / "templates" / "Board.json") << R"({"format": "template",
    "root": {"name": "Board", "children": [
      {"name": "Title", "components": [{"type": "Text", "fields": {"text": "<b>Welcome</b>"}}]},
      {"name": "Sign", "components": [{"type": "WorldLabel", "fields": {"text": "Вход"}}]},
      {"name": "Keyed", "components": [{"type": "Text", "fields": {"text": "Shop"}},
                                        {"type": "LanguageTextKey",
                                         "fields": {"text_key": "title"}}]},
      {"name": "Cost", "components": [{"type": "WorldLabel",
                                       "fields": {"text": "10<sprite index=0>"}}]},
      {"name": "Count", "components": [{"type": "Text", "fields": {"text": "3 / 5"}}]},
      {"name": "Empty", "components": [{"type": "Text", "fields": {"text": ""}}]}]}})";
  // A layout directly in the resource folder, to show that the check does not stop at the
  // templates.
  std::ofstream(dir() / "assets" / "Resources" / "Cover.json") << R"({"format": "template",
    "root": {"name": "Cover", "components": [{"type": "Text", "fields": {"text": "Wait"}}]}})";
  // Only German gets "level", so the key must be reported for exactly the other two tables.
  Table("german", {{"title", "TIERHANDLUNG"}, {"level", "Stufe {0}"}});
  // The second argument lists keys that code asks for. The order is part of the expectation:
  // missing code keys come first, in the order of the tables, then the literal texts, with
  // Resources before templates.
  EXPECT_EQ(CheckTextKeys(dir() / "assets", {"level"}),
            (std::vector<std::string>{
                "Resources/LanguageText/Textenglish: the key \"level\" that the code asks for "
                "is missing",
                "Resources/LanguageText/Textrussian: the key \"level\" that the code asks for "
                "is missing",
                "Resources/Cover.json: Cover: Text.text \"Wait\" is a literal, not from the text "
                "tables (add a LanguageTextKey)",
                "templates/Board.json: Board/Title: Text.text \"<b>Welcome</b>\" is a literal, "
                "not from the text tables (add a LanguageTextKey)",
                "templates/Board.json: Board/Sign: WorldLabel.text \"Вход\" is a literal, not "
                "from the text tables (add a LanguageTextKey)",
            }));
}

TEST_F(LocalizationUiTest, LanguageMenuOffersAFlagPerLanguage) {
  engine::ui::Canvas* canvas = MakeCanvas();
  engine::SceneObject* o = create("Language", &canvas->object());
  o->addComponent<engine::ui::RectTransform>();
  o->addComponent<LanguageMenu>();
  // The menu builds its button, panel and toggles by itself, so they are looked up only after a
  // frame.
  step();
  auto* button = o->getComponentInChildren<LangButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetButtonImage()->sprite->name, "German");
  // One toggle for each of the project's languages; a fourth would mean that the template they are
  // copied from is visible.
  const auto toggles = o->getComponentsInChildren<LangToggle>();
  ASSERT_EQ(toggles.size(), 3u) << "the template stays hidden";
  auto* panel = o->getComponentInChildren<SlidingPanel>();
  ASSERT_EQ(panel->children.size(), 3u);
  // Goes through the button's own click and not through the panel, so the link between the two is
  // tested as well.
  button->object().getComponent<engine::ui::Button>()->click();
  EXPECT_TRUE(panel->sliderShown);
  toggles[1]->object().getComponent<engine::ui::Toggle>()->setIsOn(true);
  // The expected language is read from the toggle, so the test does not depend on the order in
  // which the menu lists them.
  EXPECT_EQ(Languages::GetLanguage(), toggles[1]->lang);
  EXPECT_EQ(button->GetButtonImage()->sprite->name, EnumName(toggles[1]->lang));
}

// A vertical or horizontal list of English, Russian and German toggles in a scroll view.
struct Panel {
  // Plain pointers into the scene, which owns the objects; they are good only while the test's
  // scene lives.
  SlidingPanel* panel = nullptr;
  engine::ui::ScrollRect* scroll = nullptr;
  engine::SceneObject* arrow = nullptr;
};

class SlidingPanelTest : public LocalizationUiTest {
 protected:
  // Builds the panel inactive, wakes it, lays it out once and steps one frame, so the caller gets
  // a closed panel whose sizes are known.
  Panel Make(bool vertical) {
    engine::ui::Canvas* canvas = MakeCanvas();
    engine::SceneObject* root = &canvas->object();
    engine::SceneObject* o = create("Panel", root);
    o->setActive(false);
    // The height of 300 times the slide direction of -1 gives the open position of -300 that the
    // sliding test expects.
    o->addComponent<engine::ui::RectTransform>()->sizeDelta = {200, 300};
    engine::SceneObject* view = create("Scroll", o);
    view->addComponent<engine::ui::RectTransform>()->sizeDelta = {100, 100};
    auto* scroll = view->addComponent<engine::ui::ScrollRect>();
    scroll->vertical = vertical;
    scroll->horizontal = !vertical;
    engine::SceneObject* content = create("Content", view);
    auto* contentRect = content->addComponent<engine::ui::RectTransform>();
    // Larger than the 100 by 100 view on both axes, so there is something to scroll in either
    // direction and a normalized position has a meaning.
    contentRect->sizeDelta = {400, 400};
    scroll->content = contentRect->ref<engine::ui::RectTransform>();
    // German, the current language, comes last on purpose: scrolling to it has to end at the far
    // edge of the list.
    for (L lang : {L::English, L::Russian, L::German}) {
      engine::SceneObject* t = create(EnumName(lang), content);
      t->addComponent<engine::ui::Toggle>();
      t->addComponent<LangToggle>()->lang = lang;
    }
    engine::SceneObject* arrow = create("Arrow", o);
    auto* panel = o->addComponent<SlidingPanel>();
    panel->Rotator = engine::Ref<engine::SceneObject>(arrow);
    panel->slide_direction = {0, -1};
    o->setActive(true);
    canvas->updateLayout();
    step();  // the panel's first frame
    return {panel, scroll, arrow};
  }
  // Runs the layout from the root canvas, so that scroll positions read afterwards match the
  // panel's latest changes.
  void Layout(const Panel& p) { engine::ui::rootCanvasOf(p.panel->object())->updateLayout(); }
};

TEST_F(SlidingPanelTest, OpeningScrollsToTheCurrentLanguageOnTheNextFrame) {
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    Panel p = Make(vertical);
    ASSERT_EQ(p.panel->children.size(), 3u);
    EXPECT_FALSE(p.panel->sliderShown);
    // Starts in the middle, so that neither end of the list could be mistaken for a scroll that
    // did not happen.
    p.scroll->setNormalizedPosition({0.5f, 0.5f});
    p.panel->ShowMenu();
    Layout(p);
    EXPECT_FLOAT_EQ(vertical ? p.scroll->normalizedPosition().y : p.scroll->normalizedPosition().x,
                    0.5f)
        << "not before the next frame";
    step();
    Layout(p);
    // The last of three entries lies at the bottom or at the right end: 0 on the vertical axis,
    // which counts from the bottom, and 1 on the horizontal one.
    if (vertical)
      EXPECT_FLOAT_EQ(p.scroll->normalizedPosition().y, 0.0f);
    else
      EXPECT_FLOAT_EQ(p.scroll->normalizedPosition().x, 1.0f);
  }
}

TEST_F(SlidingPanelTest, ShowMenuTwiceTurnsBackFromWhereItIs) {
  Panel p = Make(true);
  auto* rect = p.panel->object().getComponent<engine::ui::RectTransform>();
  p.panel->ShowMenu();
  EXPECT_TRUE(p.panel->isMoving);
  stepSeconds(0.25);
  const float halfway = rect->anchoredPosition.y;
  // The bounds are wide because only a position well between closed, 0, and open, -300, matters
  // here and not the exact curve of the movement.
  EXPECT_LT(halfway, -50.0f);
  EXPECT_GT(halfway, -250.0f);
  p.panel->ShowMenu();  // closing from half-way
  // sliderShown gives the direction the panel is heading for and flips at the call, while the
  // movement itself is still under way.
  EXPECT_FALSE(p.panel->sliderShown);
  step();
  EXPECT_GT(rect->anchoredPosition.y, halfway) << "heads back up at once";
  // Longer than the slide needs, so the panel has come to rest at its exact end position.
  stepSeconds(0.6);
  EXPECT_FALSE(p.panel->isMoving);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 0.0f);
  EXPECT_NEAR(p.arrow->transform().localEulerAngles().z, 0.0f, 0.01f);

  p.panel->ShowMenu();
  stepSeconds(0.6);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -300.0f) << "height times the direction";
  // The arrow turns with the panel: half a turn when open, and back at 0 after closing, as checked
  // above.
  EXPECT_NEAR(p.arrow->transform().localEulerAngles().z, 180.0f, 0.01f);
}

}  // namespace
}  // namespace Quarn::testing
