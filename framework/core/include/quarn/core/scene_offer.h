#pragma once
// The contract of a scene offer: something that gets a say whenever the screen is covered
// between two scenes. The loader asks every registered offer, highest priority first.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quarn {

enum class OfferReply : uint8_t {
  Skipped = 0,      // the offer passed; the next one is asked
  ShownNoAds = 1,   // the transition was redirected to the offer's own scene
  ShowWithAds = 2,  // a full-screen advert was started
};

class ISceneOffer {
 public:
  virtual ~ISceneOffer() = default;
  // Nothing to do in this application; such offers are never registered.
  virtual bool IsEmpty() const = 0;
  // Still applies; an invalid offer is dropped when next met.
  virtual bool IsValid() const = 0;
  // Larger values are asked first.
  virtual int32_t priority() const = 0;
  // The decision for one transition; asked once per transition.
  virtual OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) = 0;
  virtual std::vector<std::string> ScenesList() const = 0;
  virtual std::optional<std::string> OfferScene() const = 0;
};

}  // namespace Quarn
