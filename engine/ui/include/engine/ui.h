#pragma once
// The canvas: rectangles, canvases, graphics, text, controls, events and the joystick.
//
//   using namespace engine::ui;
//   engine.createObject("EventSystem")->addComponent<EventSystem>();   // pointer events
//   SceneObject* hud = engine.createObject("Hud");
//   hud->addComponent<Canvas>();                                       // covers the screen
//   auto* scaler = hud->addComponent<CanvasScaler>();
//   scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
//   scaler->referenceResolution = {1280, 720};
//   hud->addComponent<GraphicRaycaster>();                             // takes the pointer
//
//   SceneObject* label = engine.createObject("Balance", hud);
//   RectTransform* rt = rectOf(*label);
//   rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};                // top-right corner
//   rt->anchoredPosition = {-20, -20};
//   rt->sizeDelta = {300, 60};
//   auto* text = label->addComponent<Text>();
//   text->text = "125<sprite index=0>";                               // the coin icon
//   text->alignment = TextAnchor::MiddleRight;
//
//   Joystick* stick = Joystick::build(*hud);                           // drag anywhere, or WASD
//   Vec2 move = stick->direction();
//
// Each frame the runtime sends the pointer events after the platform events and, before the
// renderer draws, fills DrawQueue::lists() with one list per canvas and world label.
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/events.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/image_decoder.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/portrait_placement.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/world_label.h"
