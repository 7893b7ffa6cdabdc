#pragma once
// What a vision cone asks of the objects it sees. Implemented by components (tomatoes, pets);
// the cone finds it on the scene object of a collider it touches.

namespace petshop {

class ConeVision;

class IVisionCheck {
 public:
  virtual ~IVisionCheck() = default;
  // The target has entered cone v.
  virtual void OnVisionEnter(ConeVision& v) = 0;
  // The target has left cone v.
  virtual void OnVisionLeave(ConeVision& v) = 0;
  // Whether the target counts as seen by cone v at all; asked every frame.
  virtual bool IsVisible(ConeVision& v) = 0;
};

}  // namespace petshop
