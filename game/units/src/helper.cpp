/*
 * Small tools shared by the unit code: a timed routine, random draws, strict number parsing and
 * scene lookups. The draws advance the engine's common game generator, while timeSeededGenerator
 * makes a separate one from the clock. Lookups return null when nothing matches, but SetParent
 * creates the parent it cannot find.
 */
#include "game/units/helper.h"

#include <chrono>
#include <cmath>

#include "game/units/scene_object_helper.h"

namespace petshop {

// Calls func with the progress once per frame and ends on exactly 1, however the frames fall. With
// time 1 and frames of 0.4 it gets 0, 0.4, 0.8 and 1. A time of zero or less gives a single call
// with 1.
engine::Routine Helper::Crt(float time, std::function<void(float)> func) {
  if (time <= 0) {
    func(1.0f);
    co_return;
  }
  float elapsed = 0;
  while (elapsed < time) {
    func(elapsed / time);
    co_await engine::nextFrame();
    elapsed += engine::gameTime().deltaTime;
  }
  func(1.0f);
}

// The weights need not add up to 1. For weights 1 and 3, a draw of 2.5 passes the first, becomes
// 1.5 and lands on index 1. An empty or all-zero list gives 0.
int Helper::GetRandomIndexByWeight(const std::vector<float>& prob) {
  float sum = 0;
  for (float p : prob) sum += p;
  float r = engine::gameRandom().range(0.0f, sum);
  // A draw equal to the sum would pass the last weight and wrongly end up as index 0.
  if (r >= sum) r = std::nextafter(sum, 0.0f);  // [0, sum)
  for (size_t i = 0; i < prob.size(); ++i) {
    if (r < prob[i]) return int(i);
    r -= prob[i];
  }
  return 0;
}

// Keeps the fraction on average: 2.3 becomes 3 in about 30% of calls and 2 otherwise.
int Helper::RoundRandom(float value) {
  const float f = std::floor(value);
  return int(f) + (engine::gameRandom().value() < value - f ? 1 : 0);
}

int Helper::ToInt(std::string_view s, int defaultValue) {
  // One optional sign, then digits only: from_chars alone would also take a sign after '+'.
  const std::string_view digits = !s.empty() && (s[0] == '+' || s[0] == '-') ? s.substr(1) : s;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return defaultValue;
  // from_chars reads a minus but not a plus, so only the plus is skipped.
  const char* begin = s[0] == '+' ? digits.data() : s.data();
  int v = 0;
  auto [p, ec] = std::from_chars(begin, s.data() + s.size(), v);
  // Digits that do not fit an int end up here and give the default.
  if (ec != std::errc() || p != s.data() + s.size()) return defaultValue;
  return v;
}

engine::Transform& Helper::Clear(engine::Transform& t) {
  for (engine::SceneObject* c : t.object().children()) engine::Engine::get().destroy(c);
  return t;
}

// True only for cells that share a side: a diagonal step sums to 2, and the same cell to 0.
bool Helper::IsNear(glm::ivec2 p1, glm::ivec2 p2) {
  return std::abs(p1.x - p2.x) + std::abs(p1.y - p2.y) == 1;
}

std::string Helper::GetPathInScene(const engine::SceneObject& obj) {
  return "/" + obj.path();
}

engine::SceneObject* Helper::GetSceneObjectByPathIsScene(std::string_view s, std::string_view tag) {
  auto& eng = engine::Engine::get();
  // With a tag, only tagged objects are compared; there is no fall back to the full search.
  if (!tag.empty()) {
    for (engine::SceneObject* o : eng.findWithTag(tag))
      if (GetPathInScene(*o) == s) return o;
    return nullptr;
  }
  engine::SceneObject* found = nullptr;
  std::vector<engine::Scene*> scenes = eng.scenes();
  scenes.push_back(&eng.persistentScene());
  for (engine::Scene* scene : scenes) {
    scene->forEachObject([&](engine::SceneObject& o) {
      // The walk goes on after a match, so the found check keeps the first one.
      if (!found && !o.destroying() && GetPathInScene(o) == s) found = &o;
    });
    if (found) break;
  }
  return found;
}

std::mt19937 Helper::timeSeededGenerator() {
  const auto now = engine::Engine::get().clock().now().time_since_epoch();
  return std::mt19937(uint32_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// ---- SceneObjectHelper ------------------------------------------------------------------

engine::SceneObject* SceneObjectHelper::FindDeepChild(engine::SceneObject& aParent,
                                                      std::string_view aName) {
  // Direct children are tried before going deeper, so a near match wins over one nested in an
  // earlier branch. The parent itself is not compared.
  if (engine::SceneObject* direct = aParent.findChild(aName)) return direct;
  for (engine::SceneObject* c : aParent.children())
    if (engine::SceneObject* found = FindDeepChild(*c, aName)) return found;
  return nullptr;
}

void SceneObjectHelper::SetParent(engine::SceneObject& obj, std::string_view parentName) {
  if (parentName.empty()) return;
  auto& eng = engine::Engine::get();
  engine::SceneObject* parent = eng.find(parentName);
  if (!parent) parent = eng.activeScene().createObject(std::string(parentName));
  obj.setParent(parent, false);
}

}  // namespace petshop
