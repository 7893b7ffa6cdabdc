#pragma once
// Interactive controls: the selectable base with colour states, buttons, toggles and
// toggle groups.

#include <vector>

#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

struct ColorBlock {
  Color normal = Color::white();
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color selected{0.96f, 0.96f, 0.96f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
};

class Selectable : public Component,
                   public PointerDownListener,
                   public PointerUpListener,
                   public PointerEnterListener,
                   public PointerExitListener,
                   public SelectListener {
 public:
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };
  enum class Transition { None, ColorTint };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // set to the object's graphic on creation when empty

  // Its own flag and every canvas group above it.
  bool isInteractable() const;
  State state() const;
  // Applies the colour of the present state to the target graphic.
  void refreshVisual();

  void onPointerDown(PointerEventData& e) override;
  void onPointerUp(PointerEventData& e) override;
  void onPointerEnter(PointerEventData& e) override;
  void onPointerExit(PointerEventData& e) override;
  void onSelect() override {
    selected_ = true;
    refreshVisual();
  }
  void onDeselect() override {
    selected_ = false;
    refreshVisual();
  }

  void onCreate() override;
  void onDisable() override;
  void lateUpdate() override { refreshVisual(); }
  void remapReferences(const CloneMap& map) override { targetGraphic = map.map(targetGraphic); }
  const char* typeName() const override { return "Selectable"; }

 protected:
  bool pressed_ = false;
  bool hovered_ = false;
  bool selected_ = false;
};

class Button : public Selectable, public PointerClickListener {
 public:
  Event<> onClick;
  // Clicks as the pointer would (only when interactable).
  void click();
  void onPointerClick(PointerEventData& e) override;
  const char* typeName() const override { return "Button"; }
};

class Toggle;

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  void registerToggle(Toggle* t);
  void unregisterToggle(Toggle* t);
  // Turns the others off after `t` went on.
  void notifyOn(Toggle* t);
  bool anyOn() const;
  std::vector<Toggle*> activeToggles() const;
  const char* typeName() const override { return "ToggleGroup"; }

 private:
  std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public PointerClickListener {
 public:
  Ref<Graphic> graphic;  // the check mark: enabled only while on
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);  // raises onValueChanged when it changes
  void setIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.get(); }
  void setGroup(ToggleGroup* group);

  void onPointerClick(PointerEventData& e) override;
  void onEnable() override;
  void onDisable() override;
  void remapReferences(const CloneMap& map) override {
    Selectable::remapReferences(map);
    graphic = map.map(graphic);
    group_ = map.map(group_);
  }
  const char* typeName() const override { return "Toggle"; }

 private:
  void apply(bool on, bool notify);
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace engine::ui
