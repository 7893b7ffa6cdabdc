/*
 * Runs a loadable's instruction as a routine and decides when that happens: at once, with the next
 * transition, or only ahead of the scenes that need it. The flags loadPrepared, isDone_ and
 * failed_ tie the calls together, so a second request during a run waits instead of loading again.
 * Waiting for a scene goes through the scene loader: the object is either put straight into its
 * waiting list or registered as an offer, whose TryShow adds it when a matching transition starts.
 */
#include "quarn/scenes/loadable_object.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <regex>

#include "engine/core/engine.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/routine_handler.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/scenes/transition_handler.h"

namespace Quarn {

namespace {
constexpr QuarnDebug kChannel = QuarnDebug::SceneLoader;

// The shortest decimal text of a value already rounded to 2 decimals, in the C locale.
std::string shortest(double value) {
  std::array<char, 64> buf{};
  auto [end, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  // Fixed notation of a huge value can need more than the 64 characters; the text is then "0".
  if (ec != std::errc()) return "0";
  return std::string(buf.data(), end);
}

double round2(double value) {
  return std::nearbyint(value * 100.0) / 100.0;  // the default mode rounds halves to even
}
}  // namespace

// One run of the default loader. It ends as finished, or the loadable is marked failed: its
// step threw, or its routine was stopped and the suspended loader destroyed.
struct LoadableObject::Attempt {
  LoadableObject& owner;
  bool finished = false;
  ~Attempt() {
    if (finished) return;
    owner.loadPrepared = false;
    owner.failed_ = true;
  }
};

namespace {
// Hands the steps of `inner` to the driver and marks the attempt as failed when one throws.
class Watched final : public IEnumerator {
 public:
  Watched(EnumeratorPtr inner, bool& threw) : inner_(std::move(inner)), threw_(threw) {}
  bool MoveNext() override {
    if (!inner_) return false;
    try {
      return inner_->MoveNext();
    } catch (...) {
      // The exception still reaches the driver; the flag tells DefaultLoader, which cannot catch
      // it, that the instruction did not end normally.
      threw_ = true;
      throw;
    }
  }
  const YieldValue& Current() const override { return inner_->Current(); }
  void Reset() override {
    if (inner_) inner_->Reset();
  }

 private:
  EnumeratorPtr inner_;
  bool& threw_;
};
}  // namespace

LoadableObject::LoadableObject(std::string identifier) : identifier_(std::move(identifier)) {}
LoadableObject::~LoadableObject() = default;

std::shared_ptr<LoadableObject> LoadableObject::self() {
  return shared_from_this();  // loadable objects are made with std::make_shared
}

Enumerator LoadableObject::DefaultLoader(std::shared_ptr<LoadableObject> keep) {
  // `keep` lives in the coroutine frame and is destroyed after this local, so the owner still
  // exists when a stopped routine's frame goes and ~Attempt writes to it.
  Attempt attempt{*keep};
  bool threw = false;
  isDone_ = false;
  failed_ = false;
  loadPrepared = true;
  co_yield EnumeratorPtr(std::make_shared<Watched>(GetInstruction(), threw));
  if (threw) co_return;  // the attempt fails
  // When loadPrepared was cleared while the instruction ran, this run marks the object neither
  // done nor failed.
  if (loadPrepared) isDone_ = true;
  attempt.finished = true;
}

EnumeratorPtr LoadableObject::GetEnumerator() {
  loadMode = modeLoadForNextScene;
  // loadPrepared stays set during and after a successful run, so a later caller only waits for
  // that run. A failed run clears it, and the next call starts afresh.
  if (!loadPrepared) return DefaultLoader(self()).Share();
  return std::make_shared<WaitUntilDone>(self());
}

std::string LoadableObject::GetProgressBytesString() const {
  // A zero length means there is no size to show. Half of 2097152 bytes gives "1/2 Mb".
  if (content_length == 0) return {};
  return BytesToString(double(progress()) * double(content_length), double(content_length));
}

LoadableObject& LoadableObject::LoadAsync() {
  if (isDone_ || loadPrepared) return *this;
  loadMode = modeLoadAsync;
  RoutineHandler::Start(RunEnumerator(DefaultLoader(self()).Share(), "Loadable"));
  return *this;
}

bool LoadableObject::RefusedAsDone(const char* call) const {
  if (!isDone_) return false;
  QuarnDebugExtensions::Error(
      kChannel, std::string("LoadableObject already loaded, but you try call ") + call + "().");
  return true;
}

LoadableObject& LoadableObject::LoadForNextScene() {
  if (RefusedAsDone("LoadForNextScene")) return *this;
  SceneLoaderBase::AddLoadable(self());
  return *this;
}

LoadableObject& LoadableObject::LoadOnZeroScene() {
  if (RefusedAsDone("LoadOnZeroScene")) return *this;
  // Outside the zero scene the load starts right away, and the entry added below then only waits
  // for it. In the zero scene it is just queued.
  if (!loadPrepared && SceneLoaderBase::GetCurrentSceneName() != SceneLoaderBase::zero_scene)
    LoadAsync();
  SceneLoaderBase::AddLoadable(self());
  return *this;
}

bool LoadableObject::Covers(const std::vector<std::string>& scenes,
                            const std::string& scene) const {
  // An empty list means every scene.
  return scenes.empty() || std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

LoadableObject& LoadableObject::SetNecessaryFor(std::vector<std::string> necessary_for_scenes) {
  if (isDone_) return *this;
  TransitionPtr transition = SceneLoaderBase::GetTransitionHandler();
  // A transition already heading for a covered scene may have asked its offers before now, so the
  // object is queued directly and its offer dropped. Otherwise it becomes an offer, once, and
  // TryShow queues it later.
  if (transition && Covers(necessary_for_scenes, transition->target_scene)) {
    SceneLoaderBase::AddLoadable(self());
    SceneLoaderBase::RemoveOffer(this);
  } else if (!SceneLoaderBase::HasOffer(this)) {
    SceneLoaderBase::AddOffer(self());
  }
  // Moved last, because Covers above still reads the list.
  dependent_scenes = std::move(necessary_for_scenes);
  return *this;
}

// Takes the object out of both the offers and the waiting list, whichever SetNecessaryFor had
// chosen. A load already running is not stopped.
LoadableObject& LoadableObject::ClearNecessaryAll() {
  if (isDone_) return *this;
  SceneLoaderBase::RemoveOffer(this);
  auto& list = SceneLoaderBase::loaddable_list();
  list.remove_if([this](const LoadablePtr& l) { return l.get() == this; });
  dependent_scenes.reset();
  return *this;
}

OfferReply LoadableObject::TryShow(const std::string& current_scene,
                                   const std::string& target_scene) {
  // Reloading the same scene does not queue the object. The reply is always Skipped, since the
  // offer only adds work to the transition and shows nothing.
  if (current_scene != target_scene && dependent_scenes && Covers(*dependent_scenes, target_scene))
    SceneLoaderBase::AddLoadable(self());
  return OfferReply::Skipped;
}

std::vector<std::string> LoadableObject::ScenesList() const {
  // An unset list and one that covers every scene both come back empty, so callers cannot tell
  // them apart here.
  return dependent_scenes.value_or(std::vector<std::string>{});
}

bool LoadableObject::IsValidURL() const {
  try {
    // Built on the first call and reused. The scheme matches in either case, and what follows the
    // host and port must start with a slash, so a query directly after the host is refused.
    static const std::regex https(R"(^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[^\s]*)?$)",
                                  std::regex::icase);
    return std::regex_match(identifier_, https);
  } catch (...) {
    return false;
  }
}

std::string LoadableObject::BytesToString(double current, double total) {
  // The unit by whole divisions, so exact powers of 1024 land on their own unit.
  int unit = 0;
  // The total alone picks the unit, and both numbers are scaled by it: 1536 of 3072 leaves rest 3
  // at unit 1, giving "1.5/3 Kb". A total of zero or less stays in bytes.
  int64_t rest = total > 0 ? int64_t(total) : 0;
  while (rest >= 1024) {
    rest /= 1024;
    ++unit;
  }
  const double scale = std::pow(1024.0, unit);
  static constexpr const char* kUnits[] = {"b", "Kb", "Mb", "Gb"};
  const char* name = unit <= 3 ? kUnits[unit] : "b";
  return shortest(round2(current / scale)) + "/" + shortest(round2(total / scale)) + " " + name;
}

float LoadableObject::LoadableEnumerator::progress() const {
  engine::Engine* eng = engine::Engine::current();
  // Not a measured value: it climbs from 0 to 1 and starts over as game time passes. At time 5 the
  // product is 1.5 and the result 0.5; without an engine it stays 0.
  const double t = eng ? double(eng->time().time) * 0.3 : 0;
  return std::clamp(float(t - std::floor(t)), 0.0f, 1.0f);
}

}  // namespace Quarn
