#pragma once
// Small stateless helpers the game code shares: the timed 0-to-1 routine behind every scripted
// motion, random picks, conversions and scene lookups.

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core.h"

namespace engine {
class Camera;
struct Image;
namespace ui {
class Canvas;
class Image;
}  // namespace ui
}  // namespace engine

namespace petshop {

class Helper {
 public:
  // A routine that calls func(elapsed / time) once per frame while elapsed < time (starting
  // at 0, adding the frame's scaled delta after each call), then func(1) once. A time of 0
  // or less calls func(1) at once. Start it on a component: c->startRoutine(Helper::Crt(...)).
  static engine::Routine Crt(float time, std::function<void(float)> func);

  // A uniformly random element; nothing for an empty sequence.
  template <class Seq>
  static auto Random(const Seq& seq) -> std::optional<typename Seq::value_type> {
    if (seq.empty()) return std::nullopt;
    auto it = seq.begin();
    std::advance(it, engine::gameRandom().range(0, int(seq.size())));
    return *it;
  }

  // Index drawn with probability proportional to its weight; 0 when the walk finds nothing.
  static int GetRandomIndexByWeight(const std::vector<float>& prob);
  // floor(value), plus one with a probability equal to the fractional part.
  static int RoundRandom(float value);
  // The integer in `s`; `defaultValue` for empty text or text that is not a decimal integer.
  static int ToInt(std::string_view s, int defaultValue);

  // Whether the origin of `go` lies inside (or on) all six frustum planes of `c` (the main
  // camera when null). False without any camera.
  static bool IsVisible(const engine::SceneObject& go, const engine::Camera* c = nullptr);
  // A world point on a screen-space canvas, in canvas units from its centre, through `camera`
  // (the main camera when null).
  static engine::Vec2 WorldToCanvas(const engine::ui::Canvas& canvas,
                                    const engine::Vec3& worldPosition,
                                    const engine::Camera* camera = nullptr);
  // Shows the whole texture in the image as a new sprite pivoted at its centre.
  static void SetTexture(engine::ui::Image& img, std::shared_ptr<const engine::Image> tex);
  // The first T on `go` or its ancestors, nearest first.
  template <class T>
  static T* GetComponentInParentRecursive(engine::SceneObject* go) {
    return go ? go->getComponentInParent<T>() : nullptr;
  }
  // Destroys every child of `t` (at the end of the frame) and returns `t`.
  static engine::Transform& Clear(engine::Transform& t);
  // 4-neighbours on an integer grid.
  static bool IsNear(glm::ivec2 p1, glm::ivec2 p2);
  // "/" + the names from the hierarchy root down to `obj`.
  static std::string GetPathInScene(const engine::SceneObject& obj);
  // The first object whose GetPathInScene is `s`: among the active objects tagged `tag`, or
  // among every object (inactive too) when `tag` is empty.
  static engine::SceneObject* GetSceneObjectByPathIsScene(std::string_view s,
                                                          std::string_view tag = {});
  // The elements in a random order (each paired with a random key from a generator seeded
  // with the current time, then sorted by that key).
  template <class T>
  static std::vector<T> Shuffle(std::vector<T> list) {
    std::vector<std::pair<uint32_t, size_t>> keys;
    auto gen = timeSeededGenerator();
    for (size_t i = 0; i < list.size(); ++i) keys.push_back({uint32_t(gen()), i});
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<T> out;
    out.reserve(list.size());
    for (auto& k : keys) out.push_back(std::move(list[k.second]));
    return out;
  }
  // The components of `obj` that implement the interface I.
  template <class I>
  static std::vector<I*> GetInterfaces(const engine::SceneObject& obj) {
    return obj.getComponents<I>();
  }

 private:
  static std::mt19937 timeSeededGenerator();
};

}  // namespace petshop
