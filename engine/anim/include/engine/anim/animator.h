#pragma once
// A small state machine standing in for skeletal animation: per layer a set of named
// states, one current; float/int/bool/trigger parameters; transitions on parameter
// conditions or at an exit time; play by state name. Each state may carry a motion
// callback that moves the model procedurally while the state is current.
//
//   auto* a = pet->addComponent<Animator>();
//   a->addParameter("Walk", Animator::ParamType::Bool);
//   a->addState(0, "Idle");
//   a->addState(0, "Walk").motion = [](SceneObject& o, float t, float) { bob(o, t); };
//   a->addTransition(0, "Idle", "Walk", {{"Walk", Animator::Op::If}});
//   a->setBool("Walk", true);  // the next update enters "Walk"

#include <functional>
#include <string>
#include <vector>

#include "engine/core.h"

namespace engine {

class Animator : public Component {
 public:
  enum class ParamType { Float, Int, Bool, Trigger };
  enum class UpdateMode { Normal, UnscaledTime };
  enum class Op { If, IfNot, Greater, Less, Equals, NotEqual };

  struct Condition {
    std::string parameter;
    Op op = Op::If;
    float threshold = 0;
  };
  struct Transition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<Condition> conditions;
    float exitTime = -1;  // normalised time of `from` to wait for; < 0: none
  };
  struct State {
    std::string name;
    float length = 1;  // seconds of one run at speed 1, > 0
    float speed = 1;
    bool loop = true;
    // Called each update while the state is current: (object, normalised time, delta).
    std::function<void(SceneObject&, float, float)> motion;
  };

  UpdateMode updateMode = UpdateMode::Normal;
  float speed = 1;
  // (layer index, state name) after a state was entered.
  Event<int, const std::string&> onStateEntered;

  // ---- building ----
  // Layer 0 ("Base Layer") exists from the start.
  int addLayer(const std::string& name);
  int layerIndex(const std::string& name) const;  // -1 when absent
  size_t layerCount() const { return layers_.size(); }
  // The first state added to a layer is its default state.
  State& addState(int layer, const std::string& name, float length = 1, bool loop = true);
  void setDefaultState(int layer, const std::string& name);
  void addTransition(int layer, const std::string& from, const std::string& to,
                     std::vector<Condition> conditions, float exitTime = -1);
  void addParameter(const std::string& name, ParamType type, float defaultValue = 0);

  // ---- parameters (unknown names log a warning and do nothing) ----
  bool hasParameter(const std::string& name) const;
  void setFloat(const std::string& name, float v);
  float getFloat(const std::string& name) const;
  void setInt(const std::string& name, int v);
  int getInt(const std::string& name) const;
  void setBool(const std::string& name, bool v);
  bool getBool(const std::string& name) const;
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);

  // ---- states ----
  // Enters a state now; layer -1 searches every layer. False (and a warning) when unknown.
  bool play(const std::string& state, int layer = -1, float normalizedTime = 0);
  std::string currentState(int layer = 0) const;  // empty before the first state
  bool isInState(const std::string& state, int layer = 0) const;
  float normalizedTime(int layer = 0) const;

  // Advances by a delta: evaluates the transitions, then the motions.
  void tick(float dt);

  void start() override;
  void update() override;
  const char* typeName() const override { return "Animator"; }

 private:
  struct Parameter {
    std::string name;
    ParamType type = ParamType::Float;
    float value = 0;
  };
  struct Layer {
    std::string name;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = 0;
    int current = -1;
    float time = 0;  // normalised
  };
  Parameter* find(const std::string& name, ParamType type, const char* op);
  const Parameter* find(const std::string& name) const;
  int stateIndex(const Layer& l, const std::string& name) const;
  void enter(int layer, int state, float normalizedTime);
  bool conditionsHold(const Transition& t) const;
  void consumeTriggers(const Transition& t);

  std::vector<Layer> layers_{Layer{"Base Layer", {}, {}, 0, -1, 0}};
  std::vector<Parameter> parameters_;
};

}  // namespace engine
