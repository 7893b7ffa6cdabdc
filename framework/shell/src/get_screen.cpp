/*
 * Converts between screen and world points and gives the edges and size of the visible world area.
 * The edge getters go through MinWorld and MaxWorld, the two sizes straight through viewOf, and
 * each path ends in the Usable check. Without a camera, points come back unconverted while edges
 * and sizes are zero.
 */
#include "quarn/shell/get_screen.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Quarn {

namespace {
bool& missingLogged() {
  static bool logged = false;
  return logged;
}
}  // namespace

// A tagged camera wins over a named one, and a named one over the first in the list; the result is
// null when the list is empty.
engine::Camera* GetScreen::FindCamera() {
  const std::vector<engine::Camera*> cameras = engine::Camera::all();
  for (engine::Camera* c : cameras)
    if (c->object().compareTag("MainCamera")) return c;
  for (engine::Camera* c : cameras)
    if (c->object().name() == "Main Camera") return c;
  return cameras.empty() ? nullptr : cameras.front();
}

bool GetScreen::Usable(const engine::Camera* cam) {
  if (cam) {
    // Finding a camera re-arms the warning, so a later loss is logged once more instead of on each
    // call.
    missingLogged() = false;
    return true;
  }
  if (!missingLogged()) {
    missingLogged() = true;
    engine::Log::warning(
        "GetScreen: the scene has no enabled camera; screen placement is skipped until one "
        "exists");
  }
  return false;
}

engine::Vec3 GetScreen::ScreenToWorldPoint(engine::Vec3 point) {
  const engine::Camera* cam = FindCamera();
  return Usable(cam) ? cam->screenToWorldPoint(point) : point;
}

engine::Vec2 GetScreen::WorldToScreenPoint(engine::Vec3 point) {
  const engine::Camera* cam = FindCamera();
  return Usable(cam) ? engine::Vec2(cam->worldToScreenPoint(point)) : engine::Vec2(point);
}

namespace {
// Half width and half height of the view, and the camera's position.
struct View {
  engine::Vec3 p{0, 0, 0};
  float halfW = 0, halfH = 0;
};
View viewOf(const engine::Camera* cam) {
  if (!GetScreen::Usable(cam)) return {};
  // A size of 5 with an aspect of 1.6 gives halfW 8 and halfH 5, so width() is 16 and height() is
  // 10.
  return {cam->transform().position(), cam->orthographicSize * cam->aspect(),
          cam->orthographicSize};
}
}  // namespace

float GetScreen::left() {
  return MinWorld(FindCamera()).x;
}
float GetScreen::right() {
  return MaxWorld(FindCamera()).x;
}
float GetScreen::bottom() {
  return MinWorld(FindCamera()).y;
}
float GetScreen::top() {
  return MaxWorld(FindCamera()).y;
}
float GetScreen::width() {
  return 2 * viewOf(FindCamera()).halfW;
}
float GetScreen::height() {
  return 2 * viewOf(FindCamera()).halfH;
}

engine::Vec3 GetScreen::MinWorld(const engine::Camera* cam) {
  const View v = viewOf(cam);
  return {v.p.x - v.halfW, v.p.y - v.halfH, v.p.z};
}
engine::Vec3 GetScreen::MaxWorld(const engine::Camera* cam) {
  const View v = viewOf(cam);
  return {v.p.x + v.halfW, v.p.y + v.halfH, v.p.z};
}

}  // namespace Quarn
