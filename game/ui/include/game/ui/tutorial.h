#pragma once
// The opening tutorial: a fixed list of steps, each with a completion condition polled once
// per frame, scene callbacks fired when it begins and ends, and a target marker in the level.
// While the target is off screen the pointer arrow over the hero turns toward it. Progress is
// saved under "Tutor.isDone" and "Tutor.step"; a finished tutorial never runs again.
// Each step also names one short line of the text tables (`hintKey`) that the play screen
// shows while the step runs.
//
// The six step kinds, in the order of the game's opening:
//   TutorStep1  the first aviary is paid off
//   TutorStep2  the tomato bed is built (the second aviary is held closed meanwhile)
//   TutorStep3  the hero carries a tomato
//   TutorStep4  a pet follows the hero (a marker hangs over every tameable pet)
//   TutorStep5  the hero has delivered every follower
//   TutorStep6  the hero has collected money (the marker shows while coins lie on the desk)

#include <string>
#include <vector>

#include "engine/core.h"
#include "game/save/isaveable.h"

namespace petshop {

class Aviary;
class TomatoHub;

// One callback authored in the scene: shows or hides an object.
struct SceneCall {
  engine::Ref<engine::SceneObject> target;
  bool active = true;
};

// Callbacks fired together: the authored ones first, then those added from code.
class SceneEventList {
 public:
  std::vector<SceneCall> calls;
  engine::Event<> runtime;
  void Invoke() const;
};

class TutorStep : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> arrow;  // the target marker, shown while the step runs
  SceneEventList OnSetup;
  SceneEventList OnComplete;
  std::string hintKey;  // the table key of the line shown while the step runs

  // The step's line in the player's language; "" while no table is in or the key has none.
  std::string HintText() const;

  virtual bool IsComplete() = 0;
  // The target is off the main camera's view, so the hero's pointer is needed.
  virtual bool IsArrowVisible();
  virtual void OnUpdate() {}
  // The target on the ground (y = 0).
  virtual engine::Vec3 GetArrowPos();
  virtual void Setup();
  virtual void Complete();

  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "TutorStep"; }

 protected:
  // True when no main camera sees the point.
  static bool OffScreen(const engine::Vec3& world);
};

class TutorStep1 : public TutorStep {
 public:
  engine::Ref<Aviary> aviary;
  bool IsComplete() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "TutorStep1"; }
};

class TutorStep2 : public TutorStep {
 public:
  engine::Ref<TomatoHub> hub;
  engine::Ref<Aviary> second;  // held closed until the bed is built
  bool IsComplete() override;
  void Setup() override;
  void Complete() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "TutorStep2"; }
};

class TutorStep3 : public TutorStep {
 public:
  bool IsComplete() override;
  const char* typeName() const override { return "TutorStep3"; }
};

class TutorStep4 : public TutorStep {
 public:
  engine::Ref<engine::SceneObject> arrowTemplate;  // copied over every tameable pet
  std::vector<engine::Ref<engine::SceneObject>> arrowList;

  bool IsComplete() override;
  bool IsArrowVisible() override;
  // The mean of the markers' positions; with no marker, the step's own arrow (or the origin).
  engine::Vec3 GetArrowPos() override;
  void Setup() override;
  void Complete() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "TutorStep4"; }
};

class TutorStep5 : public TutorStep {
 public:
  bool IsComplete() override;
  const char* typeName() const override { return "TutorStep5"; }
};

class TutorStep6 : public TutorStep {
 public:
  bool IsComplete() override;
  void OnUpdate() override;
  const char* typeName() const override { return "TutorStep6"; }
};

class TutorialController : public engine::Component, public ISaveable {
 public:
  static constexpr const char* kDoneKey = "Tutor.isDone";
  static constexpr const char* kStepKey = "Tutor.step";

  std::vector<engine::Ref<TutorStep>> steps;  // in order
  bool isDone = false;
  engine::Ref<TutorStep> currentStep;

  // Whether the opening tutorial is over: the state of the controller in the level, or the
  // saved one while no controller has restored itself (nothing saved: not over).
  static bool Finished();
  // The controller that restored itself last, while it lives.
  static TutorialController* Live();

  // The running step's line for the play screen ("" when done or none runs).
  std::string HintLine() const;
  // Where the running step points, on the ground (false when done or none runs).
  bool TargetPosition(engine::Vec3& out) const;
  // The first step of the list is running: the player has not found his feet yet.
  bool AtFirstStep() const;

  // The running step's object name ("" when none runs).
  std::string Step() const;
  // The first step of that name, or the first step when none matches; then its Setup().
  void SetStep(const std::string& name);

  void StoreData() override;
  void RestoreData() override;

  void start() override { RestoreData(); }
  void update() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "TutorialController"; }

 private:
  void HideMarkers();
  bool restored_ = false;
};

}  // namespace petshop
