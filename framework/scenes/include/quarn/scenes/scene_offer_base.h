#pragma once
// Scene offers: the base of offers with their own offer scene, the offer that keeps the
// device awake in chosen scenes, the call an offer makes when the user is done with it, and
// the table of offer types created when the offer registry is first used.
//
//   class RateMeOffer : public SceneOfferBase { ... OfferScene() -> "RateMeScene" ... };
//   InitializeSceneOfferAttribute::Register<RateMeOffer>("RateMeOffer");  // at start-up
//
// Flow with an offer scene: leaving A for B, the offer redirects the transition to its scene
// O and B is remembered as the suspended scene; when the user is done, OnComplete switches to
// B (the offers are asked again, with O as the scene being left).

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/core/scene_offer.h"

namespace Quarn {

class SceneOfferBase : public ISceneOffer {
 public:
  static constexpr float default_interval = 65;  // game seconds between two appearances

  float last_show_time = std::numeric_limits<float>::lowest();  // game seconds, last completion
  bool allowOnSameScene = false;

  // ---- ISceneOffer ----
  OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
  bool IsValid() const override { return true; }
  // No scenes to appear after, or an offer scene that is not in the build.
  bool IsEmpty() const override;

  static bool IsInvalidScenesList(const std::vector<std::string>& scenes_list) {
    return scenes_list.empty();
  }
  static bool IsInvalidOfferScene(const std::optional<std::string>& scene_name);
  static bool SceneExistInBuild(const std::string& scene_name);

  // Online, and current_scene is one of ScenesList().
  virtual bool CanBeShown(const std::string& current_scene) const;
  virtual float Interval(const std::string& /*current_scene*/) const { return default_interval; }
  bool IsDelayShowPassed(const std::string& current_scene) const;
  // ShownNoAds in the base; Skipped declines. A subclass may prepare its scene here.
  virtual OfferReply OnShow(const std::string& /*current_scene*/) { return OfferReply::ShownNoAds; }
  // The user is done: restarts the interval and continues to the suspended scene.
  virtual void OnComplete();
  virtual bool OnClose() { return false; }

  // The loader's target scene.
  static std::string target_scene();
};

class SleeplessSceneBaseOffer : public ISceneOffer {
 public:
  static constexpr int sleep_timeout = 60;  // seconds, outside the listed scenes

  // True when the device never sleeps anyway (and then it is made so), or no scenes.
  bool IsEmpty() const override;
  // No scenes: the time-out returns to 60 s and the registry drops the offer.
  bool IsValid() const override;
  int32_t priority() const override { return 80; }
  // Sets the sleep time-out for the target scene; always passes.
  OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
  std::optional<std::string> OfferScene() const override { return std::nullopt; }

  virtual bool IsNeverSleepScreen() const { return false; }
  bool IsNotSleep(const std::string& target_scene) const;

  static void SetNeverSleep(bool neverSleep);
  static void SetSleepTimeout(bool neverSleep) { SetNeverSleep(neverSleep); }
};

struct SceneOfferExtension {
  // Within a transition: handed to it. Otherwise: switches to the suspended scene.
  static void CompleteOffer(ISceneOffer& offer);
};

// The offer types to create, once each, when the offer registry is first used.
class InitializeSceneOfferAttribute {
 public:
  // Null from a factory means the type is not an offer (logged).
  using Factory = std::function<std::shared_ptr<ISceneOffer>()>;
  struct Entry {
    std::string typeName;
    Factory create;
  };

  // Adds a type; a name already in the table is refused (false).
  static bool Register(std::string typeName, Factory create);
  template <class T>
  static bool Register(std::string typeName) {
    return Register(std::move(typeName), [] { return std::make_shared<T>(); });
  }
  static const std::vector<Entry>& Entries();
  static void Reset();
};

}  // namespace Quarn
