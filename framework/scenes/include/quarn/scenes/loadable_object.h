#pragma once
// The base of loadable resources (a language table, a content package, an update check): a
// loadable that the scene loader waits for, and a scene offer, so that it can be waited for
// only in transitions into the scenes that need it.
//
//   auto table = std::make_shared<TextTable>("https://host/texts.json");
//   table->LoadForNextScene();          // the next transition waits for it
//   table->SetNecessaryFor({"Shop"});   // or: only transitions into Shop wait for it
//
// Loading runs once at a time: a second request while it runs hands out a waiter instead of a
// second loading. When the loading step throws or its routine is stopped, the object is
// marked failed (not loaded), every waiter stops waiting, and the next request loads again.
// Always create loadable objects with std::make_shared.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/core/loadable.h"
#include "quarn/core/scene_offer.h"

namespace Quarn {

class LoadableObject : public ILoadable,
                       public ISceneOffer,
                       public std::enable_shared_from_this<LoadableObject> {
 public:
  static constexpr uint8_t modeNotLoad = 0;
  static constexpr uint8_t modeLoadAsync = 1;
  static constexpr uint8_t modeLoadForNextScene = 2;

  explicit LoadableObject(std::string identifier);
  ~LoadableObject() override;

  // ---- ILoadable ----
  std::string identifier() const override { return identifier_; }
  bool isDone() const override { return isDone_; }
  bool isFailed() const override { return failed_; }
  std::string GetProgressBytesString() const override;
  // Switches to modeLoadForNextScene; the loading itself when it has not started, else a
  // waiter for the loading under way.
  EnumeratorPtr GetEnumerator() override;
  // Done without loading (the scene loader disposes what it removes).
  void Dispose() override { isDone_ = true; }

  // ---- ISceneOffer: passes always, but registers itself as a loadable on the way ----
  bool IsEmpty() const override { return false; }
  bool IsValid() const override { return !isDone_ && dependent_scenes.has_value(); }
  int32_t priority() const override { return 40; }
  OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
  std::vector<std::string> ScenesList() const override;
  std::optional<std::string> OfferScene() const override { return std::nullopt; }

  // ---- registration ----
  // Starts loading now on the persistent routine handler (it survives scene changes).
  LoadableObject& LoadAsync();
  // The next transition waits for it (and loads it when it has not started).
  LoadableObject& LoadForNextScene();
  LoadableObject& Preload() { return LoadForNextScene(); }
  LoadableObject& SetNecessaryAll() { return LoadForNextScene(); }
  // In "InitScene": registered only, the first transition loads it. Elsewhere: starts now
  // and the next transition waits for it.
  LoadableObject& LoadOnZeroScene();
  // Needed only for transitions into these scenes (every scene for an empty list).
  LoadableObject& SetNecessaryFor(std::vector<std::string> necessary_for_scenes);
  LoadableObject& ClearNecessaryAll();

  // The identifier is an absolute, well-formed https address (user, port, query and fragment
  // allowed; every character in its place or %-escaped); never throws.
  bool IsValidURL() const;
  // "<current>/<total> <unit>": both scaled to the unit of `total` (b, Kb, Mb, Gb) and
  // rounded to 2 decimals, halves to even; "512/1000 b", "1.5/3.25 Mb".
  static std::string BytesToString(double current, double total);

  uint8_t loadMode = modeNotLoad;
  bool loadPrepared = false;  // the loading routine is under way
  std::optional<std::vector<std::string>> dependent_scenes;
  int64_t content_length = 0;  // bytes; 0 when unknown

  // A loadable over a given enumerator, with an indeterminate progress that climbs from 0
  // to 1 every 3⅓ seconds.
  class LoadableEnumerator;
  // Steps while the loadable is neither done nor failed.
  class WaitUntilDone;

 protected:
  // The steps that do the actual loading.
  virtual EnumeratorPtr GetInstruction() = 0;

 private:
  struct Attempt;
  Enumerator DefaultLoader(std::shared_ptr<LoadableObject> self);
  std::shared_ptr<LoadableObject> self();
  bool Covers(const std::vector<std::string>& scenes, const std::string& scene) const;
  // Done: logs that `call` came too late.
  bool RefusedAsDone(const char* call) const;

  std::string identifier_;
  bool isDone_ = false;
  bool failed_ = false;
};

class LoadableObject::LoadableEnumerator final : public LoadableObject {
 public:
  LoadableEnumerator(EnumeratorPtr instruction, std::string identifier)
      : LoadableObject(std::move(identifier)), instruction(std::move(instruction)) {}
  float progress() const override;
  EnumeratorPtr instruction;

 protected:
  EnumeratorPtr GetInstruction() override { return instruction; }
};

class LoadableObject::WaitUntilDone final : public IEnumerator {
 public:
  explicit WaitUntilDone(std::shared_ptr<ILoadable> loadable) : loadable(std::move(loadable)) {}
  bool MoveNext() override { return loadable && !loadable->isDone() && !loadable->isFailed(); }
  const YieldValue& Current() const override { return current_; }
  void Reset() override {}
  std::shared_ptr<ILoadable> loadable;

 private:
  YieldValue current_;
};

}  // namespace Quarn
