// The sliding language panel and the registration of the localization components.

#include "engine/core/scene_object.h"
#include "engine/data/registry.h"
#include "engine/ui/rect_transform.h"
#include "quarn/core/do_smooth_instruction.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/localization/language_menu.h"
#include "quarn/localization/languages.h"
#include "quarn/localization/localized_ui.h"

namespace Quarn {

// References that are already set are kept; an empty Slider falls back to this object's own
// RectTransform, and an empty scroller to a ScrollRect found among the children.
void SlidingPanel::onCreate() {
  if (!Slider)
    if (auto* rect = object().getComponent<engine::ui::RectTransform>())
      Slider = rect->ref<engine::ui::RectTransform>();
  if (!scroller)
    if (auto* scroll = object().getComponentInChildren<engine::ui::ScrollRect>(true))
      scroller = scroll->ref<engine::ui::ScrollRect>();
}

void SlidingPanel::start() {
  Init();
}

// Sets the resting state that ShowMenu toggles from, using the references filled by onCreate.
// Without scroll content it warns and leaves children empty; ShowMenu then skips the scrolling but
// can still slide.
void SlidingPanel::Init() {
  children.clear();
  engine::ui::ScrollRect* scroll = scroller.get();
  engine::ui::RectTransform* content = scroll ? scroll->content.get() : nullptr;
  if (content) {
    for (LangToggle* toggle : content->object().getComponentsInChildren<LangToggle>(false))
      children.push_back(toggle->ref<LangToggle>());
  } else {
    QuarnDebugExtensions::Warning(QuarnDebug::Localization,
                                  "SlidingPanel have no ScrollRect in childrens");
  }
  if (auto* arrow = Rotator.get()) arrow->transform().setLocalEulerAngles({0, 0, 0});
  isMoving = false;
  sliderShown = !default_hidden;
  // Zero is the hidden position that ShowMenu slides back to; a panel that starts shown keeps the
  // position it has.
  if (default_hidden)
    if (auto* rect = Slider.get()) rect->anchoredPosition = {0, 0};
}

void SlidingPanel::ShowMenu() {
  if (isMoving) stopAllRoutines();  // turns back from where it is
  sliderShown = !sliderShown;

  if (sliderShown && !children.empty()) {
    const Language current = Languages::GetLanguage();
    int k = -1;
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i] && children[i]->lang == current) k = int(i);
    if (k >= 0) {
      const float p = children.size() < 2 ? 1.0f : float(k) / float(children.size() - 1);
      NextFrameCall::Add([scroll = scroller, p] {
        engine::ui::ScrollRect* view = scroll.get();
        if (!view) return;
        engine::Vec2 position = view->normalizedPosition();
        if (view->vertical) position.y = 1 - p;
        if (view->horizontal) position.x = p;
        view->setNormalizedPosition(position);
      });
    }
  }

  // Real time: a pause panel's list moves while the game is paused.
  isMoving = true;
  const auto stopped = [self = ref<SlidingPanel>()] {
    if (SlidingPanel* panel = self.get()) panel->isMoving = false;
  };
  if (engine::SceneObject* arrow = Rotator.get()) {
    auto turn = DoSmoothInstruction::Make(arrow->transform().localEulerAngles().z,
                                          sliderShown ? 180.0f : 0.0f, sliderDeuration,
                                          [target = Rotator](float z) {
                                            if (engine::SceneObject* a = target.get())
                                              a->transform().setLocalEulerAngles({0, 0, z});
                                          });
    turn->SetUnscaleTime(true).OnComplete(stopped);
    startRoutine(RunSmooth(turn), "SlidingPanel.rotate");
  }
  if (engine::ui::RectTransform* rect = Slider.get()) {
    const engine::Vec2 size =
        rect->rect().width > 0 || rect->rect().height > 0 ? rect->rect().size() : rect->sizeDelta;
    const engine::Vec3 target =
        sliderShown ? engine::Vec3(size.x * slide_direction.x, size.y * slide_direction.y, 0)
                    : engine::Vec3(0);
    auto slide = DoSmoothInstruction::Make(engine::Vec3(rect->anchoredPosition, 0), target,
                                           sliderDeuration, [target = Slider](engine::Vec3 v) {
                                             if (engine::ui::RectTransform* r = target.get())
                                               r->anchoredPosition = {v.x, v.y};
                                           });
    slide->SetUnscaleTime(true).OnComplete(stopped);
    startRoutine(RunSmooth(slide), "SlidingPanel.slide");
  }
}

// ---- registration -------------------------------------------------------------------------------

void RegisterLocalizationTypes() {
  engine::TypeRegistry::EnumNames names;
  for (const auto& [value, name] : EnumNames<Language>::entries)
    names.emplace_back(std::string(name), int64_t(value));
  engine::TypeRegistry::instance().addEnum(typeid(Language), std::move(names));

  engine::registerComponent<LanguageTextKey>("LanguageTextKey", [](auto& t) {
    t.field("text_key", &LanguageTextKey::text_key)
        .field("defaultValue", &LanguageTextKey::defaultValue);
  });
  engine::registerComponent<LangToggle>("LangToggle",
                                        [](auto& t) { t.field("lang", &LangToggle::lang); });
  engine::registerComponent<LangButton>("LangButton", [](auto& t) {
    t.field("img", &LangButton::img)
        .field("parentSettings", &LangButton::parentSettings)
        .field("toggles_parrent", &LangButton::toggles_parrent)
        .field("toggle_template", &LangButton::toggle_template)
        .field("language_text", &LangButton::language_text);
  });
  engine::registerComponent<SlidingPanel>("SlidingPanel", [](auto& t) {
    t.field("default_hidden", &SlidingPanel::default_hidden)
        .field("Slider", &SlidingPanel::Slider)
        .field("Rotator", &SlidingPanel::Rotator)
        .field("scroller", &SlidingPanel::scroller)
        .field("slide_direction", &SlidingPanel::slide_direction)
        .field("sliderDeuration", &SlidingPanel::sliderDeuration);
  });
  engine::registerComponent<LanguageMenu>("LanguageMenu", [](auto& t) {
    t.field("flagSize", &LanguageMenu::flagSize)
        .field("nameBeside", &LanguageMenu::nameBeside)
        .field("opensUp", &LanguageMenu::opensUp);
  });
}

}  // namespace Quarn
