#include "quarn/localization/localized_ui.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/world_label.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/localization/language_menu.h"
#include "quarn/localization/languages.h"
#include "quarn/localization/localization_manager.h"

namespace Quarn {

namespace {

using LanguageAction = engine::Action<void(Language)>;

// Subscribes to both the language change and the landing of its table: a downloaded table
// lands after the language was announced.
void Follow(LanguageAction action, bool on) {
  if (on) {
    LocalizationManager::OnLanguageLoaded().Add(action);
    LocalizationManager::OnTextLoaded().Add(std::move(action));
  } else {
    LocalizationManager::OnLanguageLoaded().Remove(action);
    LocalizationManager::OnTextLoaded().Remove(action);
  }
}

}  // namespace

// ---- LanguageTextKey ----------------------------------------------------------------------------

void LanguageTextKey::onEnable() {
  Refresh(Languages::GetLanguage());
  Follow(LanguageAction::bind(this, &LanguageTextKey::Refresh), true);
}

// Removal uses a freshly bound action, so it has to name the same object and method that onEnable
// added.
void LanguageTextKey::onDisable() {
  Follow(LanguageAction::bind(this, &LanguageTextKey::Refresh), false);
}

void LanguageTextKey::Refresh(Language) {
  // A canvas text, or the world label the level's texts float on.
  std::string* label = nullptr;
  if (auto* text = object().getComponent<engine::ui::Text>())
    label = &text->text;
  else if (auto* world = object().getComponent<engine::ui::WorldLabel>())
    label = &world->text;
  if (!label) return;
  if (defaultValue.empty()) defaultValue = *label;
  // Shown before the first table lands (the loading cover is): the authored text stays until
  // the table's landing refreshes it.
  if (!LocalizationManager::localization_text()) return;
  *label = LocalizationManager::GetString(text_key, defaultValue);
}

// ---- LangToggle ---------------------------------------------------------------------------------

void LangToggle::onCreate() {
  // This leaves before subscribing, so toggle_ stays empty and onDestroy has nothing to remove.
  if (!Languages::IsAvailable(lang)) return object().setActive(false);
  auto* toggle = object().getComponent<engine::ui::Toggle>();
  if (!toggle) return;
  toggle_ = toggle->ref<engine::ui::Toggle>();
  // The start-up state is set before listening, so it changes no language.
  if (lang == Languages::GetLanguage()) toggle->setIsOn(true);
  toggle->onValueChanged.add(engine::Action<void(bool)>::bind(this, &LangToggle::OnValueChanged));
}

void LangToggle::onEnable() {
  OnLanguage(Languages::GetLanguage());
  LocalizationManager::OnLanguageLoaded().Add(LanguageAction::bind(this, &LangToggle::OnLanguage));
}

void LangToggle::onDisable() {
  LocalizationManager::OnLanguageLoaded().Remove(
      LanguageAction::bind(this, &LangToggle::OnLanguage));
}

void LangToggle::OnLanguage(Language current) {
  // Another list (or the device) may have changed the language: this one marks it too. Only
  // the current row is turned on; its group turns the others off.
  if (lang != current) return;
  if (auto* toggle = toggle_.get(); toggle && !toggle->isOn()) toggle->setIsOnWithoutNotify(true);
}

void LangToggle::onDestroy() {
  if (auto* toggle = toggle_.get())
    toggle->onValueChanged.remove(
        engine::Action<void(bool)>::bind(this, &LangToggle::OnValueChanged));
}

void LangToggle::OnValueChanged(bool on) {
  // A toggle going off is ignored, so moving from one toggle to another sets the language once.
  if (on) Languages::SetLanguage(lang);
}

// ---- LangButton ---------------------------------------------------------------------------------

void LangButton::onCreate() {
  // With one language or none there is nothing to choose, so the settings object is hidden.
  if (Languages::available_languages().size() <= 1)
    if (auto* settings = parentSettings.get()) settings->setActive(false);
  if (!img) img = object().getComponent<engine::ui::Image>()->ref<engine::ui::Image>();
  BuildIcons();
}

void LangButton::onEnable() {
  SetSprite(Languages::GetLanguage());
  LocalizationManager::OnLanguageLoaded().Add(LanguageAction::bind(this, &LangButton::SetSprite));
}

void LangButton::onDisable() {
  LocalizationManager::OnLanguageLoaded().Remove(
      LanguageAction::bind(this, &LangButton::SetSprite));
}

void LangButton::BuildIcons() {
  lang_icons.clear();
  // The map stores positions in lang_array, so a change of the array calls for a new BuildIcons. A
  // sprite named French at position 3 gives French the value 3; if two sprites share a name, the
  // later one wins.
  for (size_t i = 0; i < lang_array.size(); ++i) {
    if (!lang_array[i]) continue;
    const Language lang = ParseEnum<Language>(lang_array[i]->name).value_or(Language::None);
    if (lang != Language::None)
      lang_icons[lang] = int(i);
    else
      QuarnDebugExtensions::Error(
          QuarnDebug::Localization,
          "Icon Key should be language name, but is: " + lang_array[i]->name);
  }
}

std::shared_ptr<const engine::ui::Sprite> LangButton::GetLangSprite(Language lang) const {
  const auto it = lang_icons.find(lang);
  // The position is checked again because lang_array may have changed since BuildIcons recorded
  // it.
  if (it != lang_icons.end() && it->second < int(lang_array.size()) && lang_array[it->second])
    return lang_array[it->second];
  QuarnDebugExtensions::Error(QuarnDebug::Localization,
                              "Language icon not found for name: " + EnumName(lang));
  return nullptr;
}

void LangButton::SetSprite(Language lang) {
  // A missing sprite leaves the former image in place, but the text below still changes.
  if (auto sprite = GetLangSprite(lang))
    if (auto* image = img.get()) image->sprite = std::move(sprite);
  if (auto* text = language_text.get()) text->text = GetLangText(lang);
}

std::string LangButton::GetLangText(Language lang) {
  switch (lang) {
    case Language::Belarusian:
      return "Мова: Беларуская";
    case Language::Catalan:
      return "Idioma: català";
    case Language::Chinese:
      return "语言中文";
    case Language::Czech:
      return "Jazyk: čeština";
    case Language::Danish:
      return "Sprog: dansk";
    case Language::Dutch:
      return "Taal: Nederlands";
    case Language::Finnish:
      return "Suomalainen";
    case Language::French:
      return "Langue: Française";
    case Language::German:
      return "Sprache: Deutsch";
    case Language::Greek:
      return "ελληνική γλώσσα";
    case Language::Indonesian:
      return "Bahasa: Indonesia";
    case Language::Italian:
      return "lingua italiana";
    case Language::Japanese:
      return "日本語";
    case Language::Korean:
      return "언어 한국어";
    case Language::Norwegian:
      return "Norsk språk";
    case Language::Polish:
      return "Język: Polski";
    case Language::Portuguese:
      return "Idioma: Portugues";
    case Language::Romanian:
      return "limba română";
    case Language::Russian:
      return "Язык: Русский";
    case Language::Spanish:
      return "Lengua: Española";
    case Language::Turkish:
      return "Dil Türkçe";
    case Language::Ukrainian:
      return "Мова: Українська";
    case Language::Vietnamese:
      return "Tiếng việt";
    case Language::Hindi:
      return "भाषा हिंदी";
    default:
      return "Language: " + EnumName(lang);
  }
}

void LangButton::SpawnToggles() {
  engine::SceneObject* parent = toggles_parrent.get();
  const engine::SceneObject* templ = toggle_template.get();
  if (!parent || !templ) return;
  BuildIcons();
  engine::Engine& eng = engine::Engine::get();
  for (engine::SceneObject* child : parent->children())
    if (child != templ) eng.destroyImmediate(child);
  auto* group = parent->getComponent<engine::ui::ToggleGroup>();
  for (const auto& [lang, index] : lang_icons) {
    // The copy wakes only once it knows its language (an inactive template stays inactive).
    engine::SceneObject* copy = eng.instantiate(*templ, parent);
    copy->setActive(false);
    copy->setName(EnumName(lang));
    copy->transform().setLocalScale({1, 1, 1});
    if (auto* toggle = copy->getComponent<engine::ui::Toggle>()) {
      // A row with a "Flag" image (and a "Name" text) gets the flag there; a bare toggle is
      // the flag itself.
      engine::SceneObject* flag = copy->findChild("Flag");
      auto* image = flag ? flag->getComponent<engine::ui::Image>()
                         : copy->getComponentInChildren<engine::ui::Image>(true);
      if (image) image->sprite = lang_array[index];
      if (engine::SceneObject* nameObj = copy->findChild("Name"))
        if (auto* text = nameObj->getComponent<engine::ui::Text>())
          text->text = LanguageMenu::SelfName(lang);
      if (auto* langToggle = copy->getComponent<LangToggle>()) langToggle->lang = lang;
      toggle->setGroup(group);
    }
    copy->setActive(true);
  }
}

}  // namespace Quarn
