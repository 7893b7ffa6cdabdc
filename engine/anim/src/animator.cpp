/*
 * Runs layered state machines whose transitions are driven by named parameters shared across all
 * layers. Set-up calls add layers, states, transitions and parameters; game code then sets
 * parameters or calls play, and update passes the frame's delta to tick. For each layer tick
 * advances the current state's time, takes at most one transition, then calls the motion of
 * whichever state is now current. State changes go through enter, which also fires onStateEntered.
 * Names are looked up by linear search and the first match counts.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
const char* typeText(Animator::ParamType t) {
  switch (t) {
    case Animator::ParamType::Float:
      return "float";
    case Animator::ParamType::Int:
      return "int";
    case Animator::ParamType::Bool:
      return "bool";
    case Animator::ParamType::Trigger:
      return "trigger";
  }
  return "?";
}
}  // namespace

int Animator::addLayer(const std::string& name) {
  // A repeated name answers the existing layer's index, so asking for a layer twice doesn't
  // duplicate it.
  if (int i = layerIndex(name); i >= 0) return i;
  // The -1 marks a layer that has entered no state yet; start and tick look for it to know when
  // the default state is due.
  layers_.push_back(Layer{name, {}, {}, 0, -1, 0});
  return int(layers_.size()) - 1;
}

int Animator::layerIndex(const std::string& name) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].name == name) return int(i);
  return -1;
}

// Asking for a name the layer already has returns that state unchanged, ignoring the length and
// loop given. The reference points into the layer's own storage, so don't keep it across later
// addState calls.
Animator::State& Animator::addState(int layer, const std::string& name, float length, bool loop) {
  if (layer < 0) layer = 0;
  while (size_t(layer) >= layers_.size()) addLayer("Layer " + std::to_string(layers_.size()));
  Layer& l = layers_[size_t(layer)];
  if (int i = stateIndex(l, name); i >= 0) return l.states[size_t(i)];
  State s;
  s.name = name;
  // tick divides by the length, so zero, negative or NaN lengths become 1 second.
  s.length = length > 0 ? length : 1;
  s.loop = loop;
  l.states.push_back(std::move(s));
  return l.states.back();
}

// The state must already exist: an unknown name or layer leaves the default as it was, without a
// warning.
void Animator::setDefaultState(int layer, const std::string& name) {
  if (layer < 0 || size_t(layer) >= layers_.size()) return;
  if (int i = stateIndex(layers_[size_t(layer)], name); i >= 0)
    layers_[size_t(layer)].defaultState = i;
}

// States are kept by name and resolved in tick, so a transition may be added before its states.
// Order matters, since the earliest added transition that qualifies wins. An empty `from` means
// any state, and a negative exitTime means no exit time.
void Animator::addTransition(int layer, const std::string& from, const std::string& to,
                             std::vector<Condition> conditions, float exitTime) {
  if (layer < 0 || size_t(layer) >= layers_.size()) return;
  layers_[size_t(layer)].transitions.push_back({from, to, std::move(conditions), exitTime});
}

void Animator::addParameter(const std::string& name, ParamType type, float defaultValue) {
  for (Parameter& p : parameters_)
    if (p.name == name) {
      p.type = type;
      p.value = defaultValue;
      return;
    }
  parameters_.push_back({name, type, type == ParamType::Trigger ? 0.0f : defaultValue});
}

bool Animator::hasParameter(const std::string& name) const {
  return find(name) != nullptr;
}

// Quiet lookup for the getters and conditions: a missing parameter gives null without a log entry,
// and the type isn't checked.
const Animator::Parameter* Animator::find(const std::string& name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

// Lookup for the setters: a missing name or a wrong type is logged with the calling operation and
// gives null, so the setter changes nothing.
Animator::Parameter* Animator::find(const std::string& name, ParamType type, const char* op) {
  for (Parameter& p : parameters_)
    if (p.name == name) {
      if (p.type == type) return &p;
      Log::warning(std::string("Animator on '") + (object().name()) + "': parameter '" + name +
                   "' is a " + typeText(p.type) + ", not a " + typeText(type) + " (" + op + ")");
      return nullptr;
    }
  Log::warning("Animator on '" + object().name() + "': parameter '" + name + "' does not exist (" +
               op + ")");
  return nullptr;
}

void Animator::setFloat(const std::string& n, float v) {
  if (Parameter* p = find(n, ParamType::Float, "setFloat")) p->value = v;
}
float Animator::getFloat(const std::string& n) const {
  const Parameter* p = find(n);
  return p ? p->value : 0.0f;
}
void Animator::setInt(const std::string& n, int v) {
  // Every parameter type shares one float, so integers are exact only up to 16777216 in magnitude;
  // 16777217 would be stored as 16777216.
  if (Parameter* p = find(n, ParamType::Int, "setInt")) p->value = float(v);
}
int Animator::getInt(const std::string& n) const {
  const Parameter* p = find(n);
  // Rounds to nearest with halves away from zero, so a float parameter of 2.5 reads as 3 here.
  return p ? int(std::lround(p->value)) : 0;
}
void Animator::setBool(const std::string& n, bool v) {
  if (Parameter* p = find(n, ParamType::Bool, "setBool")) p->value = v ? 1.0f : 0.0f;
}
bool Animator::getBool(const std::string& n) const {
  const Parameter* p = find(n);
  return p && p->value != 0;
}
void Animator::setTrigger(const std::string& n) {
  // The trigger stays set across frames until a transition naming it is taken or resetTrigger
  // clears it.
  if (Parameter* p = find(n, ParamType::Trigger, "setTrigger")) p->value = 1;
}
void Animator::resetTrigger(const std::string& n) {
  if (Parameter* p = find(n, ParamType::Trigger, "resetTrigger")) p->value = 0;
}

int Animator::stateIndex(const Layer& l, const std::string& name) const {
  for (size_t i = 0; i < l.states.size(); ++i)
    if (l.states[i].name == name) return int(i);
  return -1;
}

// A negative layer searches all layers and plays on the first that has the state. Playing the
// state that is already current restarts it and fires onStateEntered again.
bool Animator::play(const std::string& state, int layer, float normalizedTime) {
  for (size_t i = 0; i < layers_.size(); ++i) {
    if (layer >= 0 && size_t(layer) != i) continue;
    if (int s = stateIndex(layers_[i], state); s >= 0) {
      enter(int(i), s, normalizedTime);
      return true;
    }
  }
  Log::warning("Animator on '" + object().name() + "': no state '" + state + "'" +
               (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
  return false;
}

std::string Animator::currentState(int layer) const {
  if (layer < 0 || size_t(layer) >= layers_.size()) return {};
  const Layer& l = layers_[size_t(layer)];
  return l.current >= 0 ? l.states[size_t(l.current)].name : std::string();
}

bool Animator::isInState(const std::string& state, int layer) const {
  // currentState answers an empty string for a bad layer or one with no state yet; the empty check
  // keeps that from counting as a match.
  return !state.empty() && currentState(layer) == state;
}

float Animator::normalizedTime(int layer) const {
  if (layer < 0 || size_t(layer) >= layers_.size()) return 0;
  return layers_[size_t(layer)].time;
}

// Callers must pass valid indices. Both fields are set before the event fires, so a handler that
// asks for currentState sees the new state. Handlers run inside the call, which may be in the
// middle of tick.
void Animator::enter(int layer, int state, float normalizedTime) {
  Layer& l = layers_[size_t(layer)];
  l.current = state;
  l.time = std::max(0.0f, normalizedTime);
  onStateEntered.invoke(layer, l.states[size_t(state)].name);
}

// All conditions must hold, so an empty list holds too, which lets a transition depend on exit
// time alone.
bool Animator::conditionsHold(const Transition& t) const {
  for (const Condition& c : t.conditions) {
    const Parameter* p = find(c.parameter);
    // A missing parameter fails the transition whatever the operator, even for IfNot and NotEqual.
    if (!p) return false;
    switch (c.op) {
      case Op::If:
        if (p->value == 0) return false;
        break;
      case Op::IfNot:
        if (p->value != 0) return false;
        break;
      case Op::Greater:
        if (!(p->value > c.threshold)) return false;
        break;
      case Op::Less:
        if (!(p->value < c.threshold)) return false;
        break;
      case Op::Equals:
        if (p->value != c.threshold) return false;
        break;
      case Op::NotEqual:
        if (p->value == c.threshold) return false;
        break;
    }
  }
  return true;
}

// Clears each trigger the transition mentions, whatever operator was used on it; parameters of
// other types keep their values.
void Animator::consumeTriggers(const Transition& t) {
  for (const Condition& c : t.conditions)
    for (Parameter& p : parameters_)
      if (p.name == c.parameter && p.type == ParamType::Trigger) p.value = 0;
}

// Layers already entered through play keep their state. Layers without states are passed over,
// which also keeps the clamp's upper bound from dropping below zero.
void Animator::start() {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].current < 0 && !layers_[i].states.empty())
      enter(int(i), std::clamp(layers_[i].defaultState, 0, int(layers_[i].states.size()) - 1), 0);
}

void Animator::update() {
  const Time& t = Engine::get().time();
  tick(updateMode == UpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void Animator::tick(float dt) {
  // Negative deltas and speeds count as zero, so time doesn't run backwards from here; transitions
  // are still checked when the result is 0.
  dt = std::max(0.0f, dt) * std::max(0.0f, speed);
  for (size_t li = 0; li < layers_.size(); ++li) {
    Layer& l = layers_[li];
    if (l.states.empty()) continue;
    // Catches layers that got their first state after start had run.
    if (l.current < 0) enter(int(li), std::clamp(l.defaultState, 0, int(l.states.size()) - 1), 0);
    // Advance the present state.
    {
      State& s = l.states[size_t(l.current)];
      // Time is counted in lengths of the state, not seconds: 0.5 s at state speed 2 over a length
      // of 4 adds 0.25. A looping state keeps counting past 1, so an exitTime of 2.5 waits for two
      // and a half passes; a non-looping one stops at 1 and can't reach an exitTime above that.
      l.time += dt * s.speed / s.length;
      if (!s.loop) l.time = std::min(l.time, 1.0f);
    }
    // The first transition whose conditions hold (and whose exit time has come) is taken.
    const std::string current = l.states[size_t(l.current)].name;
    for (const Transition& tr : l.transitions) {
      if (!tr.from.empty() && tr.from != current) continue;
      // An any-state transition doesn't re-enter its own target, which would otherwise restart it
      // on every tick while the conditions hold.
      if (tr.from.empty() && tr.to == current) continue;
      if (tr.exitTime >= 0 && l.time < tr.exitTime) continue;
      // With neither conditions nor an exit time there is nothing to wait for, so such a
      // transition is not taken.
      if (tr.conditions.empty() && tr.exitTime < 0) continue;
      if (!conditionsHold(tr)) continue;
      const int target = stateIndex(l, tr.to);
      if (target < 0) continue;
      // Triggers are used up only once the target is known to exist. Parameters are shared, so a
      // trigger consumed here is already cleared when later layers are checked in the same tick.
      consumeTriggers(tr);
      enter(int(li), target, 0);
      break;
    }
    // Looked up again because a transition may have changed the current state; the new state's
    // motion then runs in this same tick, from time 0.
    State& s = l.states[size_t(l.current)];
    if (s.motion) {
      // Looping time is wrapped, so 2.25 gives 0.25, while a finished non-looping state holds at
      // 1. The dt handed on includes the animator's speed but not the state's.
      const float nt = s.loop ? l.time - std::floor(l.time) : std::min(l.time, 1.0f);
      s.motion(object(), nt, dt);
    }
  }
}

}  // namespace engine
