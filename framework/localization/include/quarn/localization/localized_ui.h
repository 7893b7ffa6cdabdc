#pragma once
// Localization on screen. Each follows the language through LocalizationManager's events.
//
//   LanguageTextKey  a text (or world label) showing the string of `text_key`; its authored
//                    text is the default for a missing key
//   LangToggle       a toggle that switches to `lang` when turned on, and is on while `lang`
//                    is the current language (however it was chosen)
//   LangButton       the current language's flag and self-name, and the list of toggles
//   SlidingPanel     opens and closes the list of toggles, scrolled to the current language

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "quarn/core/settings_types.h"

namespace Quarn {

class LanguageTextKey : public engine::Component {
 public:
  std::string text_key;
  std::string defaultValue;  // empty: the label's authored text, taken on the first refresh

  void onEnable() override;
  void onDisable() override;
  void Refresh(Language any_lang);
  const char* typeName() const override { return "LanguageTextKey"; }
};

class LangToggle : public engine::Component {
 public:
  Language lang = Language::None;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  const char* typeName() const override { return "LangToggle"; }

 private:
  void OnValueChanged(bool on);
  void OnLanguage(Language current);
  engine::Ref<engine::ui::Toggle> toggle_;
};

class LangButton : public engine::Component {
 public:
  std::map<Language, int> lang_icons;  // language -> index into lang_array
  engine::Ref<engine::ui::Image> img;
  std::vector<std::shared_ptr<const engine::ui::Sprite>> lang_array;  // named after members
  engine::Ref<engine::SceneObject> parentSettings;  // hidden with one language or none
  engine::Ref<engine::SceneObject> toggles_parrent;
  engine::Ref<engine::SceneObject> toggle_template;
  engine::Ref<engine::ui::Text> language_text;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "LangButton"; }

  std::shared_ptr<const engine::ui::Sprite> GetLangSprite(Language lang) const;
  engine::ui::Image* GetButtonImage() const { return img.get(); }
  static std::string GetLangText(Language lang);
  // Rebuilds the toggles under toggles_parrent from toggle_template, one per flag.
  void SpawnToggles();
  void BuildIcons();

 private:
  void SetSprite(Language lang);
};

class SlidingPanel : public engine::Component {
 public:
  bool default_hidden = true;
  bool sliderShown = false;
  bool isMoving = false;
  engine::Ref<engine::ui::RectTransform> Slider;
  engine::Ref<engine::SceneObject> Rotator;  // an arrow turned by 180 degrees when open
  engine::Ref<engine::ui::ScrollRect> scroller;
  // Set y = 1 to slide up or y = -1 to slide down.
  engine::Vec2 slide_direction{0, 1};
  float sliderDeuration = 0.5f;  // seconds
  std::vector<engine::Ref<class LangToggle>> children;

  void onCreate() override;
  void start() override;
  virtual void Init();
  void ShowMenu();
  const char* typeName() const override { return "SlidingPanel"; }
};

// The component types above, for scene and template files.
void RegisterLocalizationTypes();

}  // namespace Quarn
