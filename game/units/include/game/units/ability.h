#pragma once
// The ability contract. An `AbilityData` is an authored, shared description (a data asset);
// each unit turns it into a live `Ability` that holds the per-run state.

#include <chrono>
#include <memory>

#include "engine/core.h"
#include "engine/data/data_asset.h"

namespace petshop {

class Unit;
class Ability;

class AbilityData : public engine::DataAsset {
 public:
  float cooldownTime = 0;   // seconds; read only by IsReadyToUse
  float animationTime = 0;  // seconds the base IsPlay reports running after Play
  // A new live ability of this data's kind, described by `data` and owned by `u`.
  virtual std::unique_ptr<Ability> CreateImplementation(std::shared_ptr<const AbilityData> data,
                                                        Unit& u) const = 0;
};

using AbilityDataPtr = std::shared_ptr<const AbilityData>;

class Ability {
 public:
  using Clock = std::chrono::system_clock;  // the engine's wall clock

  Ability(AbilityDataPtr data, Unit& u) : unit(&u), data_(std::move(data)) {}
  virtual ~Ability() = default;

  virtual void Update(float /*dt*/) {}
  virtual bool IsAvail() = 0;
  // Default: running for animationTime seconds (wall clock) after Play.
  virtual bool IsPlay();
  virtual void Prepare() {}
  // Default: remembers the wall-clock time of the call.
  virtual void Play();
  virtual void Stop() {}

  // More than cooldownTime seconds (wall clock) since the last Play.
  bool IsReadyToUse() const;

  const AbilityData& data() const { return *data_; }
  const AbilityDataPtr& dataPtr() const { return data_; }

  // The earliest time, so that a fresh ability is neither running nor cooling down.
  Clock::time_point lastUseTime = Clock::time_point::min();
  Unit* unit;

 protected:
  // Seconds of wall clock since lastUseTime (huge for a fresh ability).
  double secondsSinceUse() const;

 private:
  AbilityDataPtr data_;
};

// The concrete ability class `A` for data type `D`: `dataExt` is the description typed.
template <class D>
class AbilityOf : public Ability {
 public:
  AbilityOf(AbilityDataPtr data, Unit& u)
      : Ability(data, u), dataExt(std::dynamic_pointer_cast<const D>(data)) {}
  std::shared_ptr<const D> dataExt;
};

}  // namespace petshop
