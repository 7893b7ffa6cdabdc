#pragma once
// A fresh engine with a 1280 x 720 screen, an event system and the input frames started at
// the end of every frame; helpers build canvas trees and drive the pointer.

#include "engine_fixture.h"

#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/ui.h"

namespace engine::ui::testing {

class UiTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::reset();
    Screen::setSize(1280, 720);
    Input::reset();
    engine().addSystem(&input_);
    events = create("EventSystem")->addComponent<EventSystem>();
  }
  void TearDown() override {
    engine().removeSystem(&input_);
    Input::reset();
    EngineTest::TearDown();
  }

  // An overlay canvas with a ray caster (no scaler: one canvas unit per pixel).
  Canvas* makeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    SceneObject* o = create(name);
    auto* c = o->addComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    o->addComponent<GraphicRaycaster>();
    return c;
  }
  // A rectangle placed by its bottom-left corner and size, anchored at the parent's
  // bottom-left corner.
  RectTransform* place(SceneObject* o, Vec2 min, Vec2 size) {
    auto* rt = rectOf(*o);
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = min;
    rt->sizeDelta = size;
    return rt;
  }
  ui::Image* makeImage(SceneObject* parent, const std::string& name, Vec2 min, Vec2 size) {
    SceneObject* o = create(name, parent);
    place(o, min, size);
    return o->addComponent<ui::Image>();
  }
  SceneObject* objectOf(Component* c) { return &c->object(); }

  // ---- pointer ----
  void press(Vec2 p, int id = 0) {
    Input::setPointer(id, p, true);
    step();
  }
  void moveTo(Vec2 p, int id = 0) {
    Input::setPointer(id, p, true);
    step();
  }
  void release(Vec2 p, int id = 0) {
    Input::setPointer(id, p, false);
    step();
  }
  void tap(Vec2 p, int id = 0) {
    press(p, id);
    release(p, id);
  }

  EventSystem* events = nullptr;

 private:
  InputSystem input_;
};

}  // namespace engine::ui::testing
