/*
 * Runs a loadable's own steps once, either in the background or when a transition reaches it, and
 * records whether the run ended as done or failed. The state lives in three flags: loadPrepared is
 * set while a run is under way and stays set after success, while a failure clears it so that a
 * later call can try again. The object also acts as a scene offer: when asked about a covered
 * target scene it queues itself for loading. The rest checks https addresses by syntax alone and
 * formats byte counts.
 */
#include "quarn/scenes/loadable_object.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>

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
  // Without a precision, to_chars writes as many digits as the value needs and no exponent; a
  // number too long for the buffer becomes "0".
  if (ec != std::errc()) return "0";
  return std::string(buf.data(), end);
}

double round2(double value) {
  // For example 2.125 becomes 212.5, then 212, and gives 2.12.
  return std::nearbyint(value * 100.0) / 100.0;  // the default mode rounds halves to even
}

// ---- absolute https addresses, by the generic URI syntax ----

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
  return c != '\0' && std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Every character is unreserved, a sub-delimiter, one of `extra`, or part of a %XX escape.
bool validPart(std::string_view part, std::string_view extra) {
  for (size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '%') {
      // Both hex digits must lie inside the part: in "a%41" the escape at 1 ends at 3, the last
      // index, while "%4" is refused.
      if (i + 2 >= part.size() || !isHex(part[i + 1]) || !isHex(part[i + 2])) return false;
      i += 2;
    } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool validIpLiteral(std::string_view inside) {
  if (!inside.empty() && (inside[0] == 'v' || inside[0] == 'V')) {  // a future address form
    const size_t dot = inside.find('.');
    // At least one hex digit must stand between the "v" and the dot, and something must follow it:
    // "v1.a" has its dot at 2 and passes, "v.a" does not.
    if (dot == std::string_view::npos || dot < 2 || dot + 1 == inside.size()) return false;
    for (char c : inside.substr(1, dot - 1))
      if (!isHex(c)) return false;
    for (char c : inside.substr(dot + 1))
      if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
    return true;
  }
  // Only the characters of an address: the system's reader stops at a NUL.
  for (char c : inside)
    if (!isHex(c) && c != ':' && c != '.') return false;
  in6_addr address{};
  // inet_pton needs a terminated string, so the view is copied; it returns 1 just for a
  // well-formed address.
  return inside.size() < INET6_ADDRSTRLEN &&
         inet_pton(AF_INET6, std::string(inside).c_str(), &address) == 1;
}

// [userinfo "@"] host [":" port], with a host that is not empty.
bool validAuthority(std::string_view authority) {
  // The split is at the first "@"; a second one stays in the host or port, where no check accepts
  // it.
  if (const size_t at = authority.find('@'); at != std::string_view::npos) {
    if (!validPart(authority.substr(0, at), ":")) return false;
    authority.remove_prefix(at + 1);
  }
  std::string_view port;
  if (!authority.empty() && authority[0] == '[') {
    // An address in brackets has colons of its own, so the port is looked for only behind the
    // closing bracket.
    const size_t close = authority.find(']');
    if (close == std::string_view::npos || !validIpLiteral(authority.substr(1, close - 1)))
      return false;
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after[0] != ':') return false;
    if (!after.empty()) port = after.substr(1);
  } else {
    const size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty() || !validPart(host, "")) return false;
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  // The length limit comes before std::stoi, so the number cannot overflow an int. A colon with
  // nothing after it is accepted; 65536 is not.
  if (port.size() > 5) return false;
  for (char c : port)
    if (!isDigit(c)) return false;
  return port.empty() || std::stoi(std::string(port)) <= 65535;
}

bool isHttpsUri(std::string_view uri) {
  constexpr std::string_view scheme = "https://";
  if (uri.size() < scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (char(std::tolower(static_cast<unsigned char>(uri[i]))) != scheme[i]) return false;
  uri.remove_prefix(scheme.size());
  // A missing delimiter gives npos, which std::min turns into the end of the text; the same trick
  // is used for "#" and "?" below.
  const size_t end = std::min(uri.find_first_of("/?#"), uri.size());
  if (!validAuthority(uri.substr(0, end))) return false;
  uri.remove_prefix(end);
  // The fragment is cut off before the query is looked for, because a fragment may itself contain
  // "?": in "/a#b?c" there is no query.
  const size_t hash = std::min(uri.find('#'), uri.size());
  const std::string_view fragment = hash < uri.size() ? uri.substr(hash + 1) : "";
  uri = uri.substr(0, hash);
  const size_t question = std::min(uri.find('?'), uri.size());
  const std::string_view query = question < uri.size() ? uri.substr(question + 1) : "";
  return validPart(uri.substr(0, question), ":@/") && validPart(query, ":@/?") &&
         validPart(fragment, ":@/?");
}
}  // namespace

// One run of the default loader. It ends as finished, or the loadable is marked failed: its
// step threw, or its routine was stopped and the suspended loader destroyed.
struct LoadableObject::Attempt {
  LoadableObject& owner;
  bool finished = false;
  // Runs on a normal end, on an early co_return and when the suspended coroutine is destroyed, so
  // no exit can leave loadPrepared set by a run that did not finish.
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
    // A loadable without an instruction counts as one with no steps, so its run ends as done.
    if (!inner_) return false;
    try {
      return inner_->MoveNext();
    } catch (...) {
      // The flag is set for DefaultLoader, and the exception still travels on to whoever drives
      // the steps.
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
  // The attempt holds a plain reference; `keep` is a coroutine parameter and so outlives this
  // local.
  Attempt attempt{*keep};
  bool threw = false;
  isDone_ = false;
  failed_ = false;
  loadPrepared = true;
  co_yield EnumeratorPtr(std::make_shared<Watched>(GetInstruction(), threw));
  if (threw) co_return;  // the attempt fails
  // If the steps cleared loadPrepared meanwhile, the run ends neither done nor failed.
  if (loadPrepared) isDone_ = true;
  attempt.finished = true;
}

EnumeratorPtr LoadableObject::GetEnumerator() {
  loadMode = modeLoadForNextScene;
  // A run already started is not repeated: the caller gets an enumerator that waits for it
  // instead.
  if (!loadPrepared) return DefaultLoader(self()).Share();
  return std::make_shared<WaitUntilDone>(self());
}

std::string LoadableObject::GetProgressBytesString() const {
  // The empty text tells LoadResources::HandleMessage to hide the download message.
  if (content_length == 0) return {};
  return BytesToString(double(progress()) * double(content_length), double(content_length));
}

LoadableObject& LoadableObject::LoadAsync() {
  // After a failure both flags are false, so calling this again starts a new attempt.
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
  // Outside the zero scene loading begins at once; in the zero scene it waits for a transition to
  // pick the loadable up. Either way it joins the list.
  if (!loadPrepared && SceneLoaderBase::GetCurrentSceneName() != SceneLoaderBase::zero_scene)
    LoadAsync();
  SceneLoaderBase::AddLoadable(self());
  return *this;
}

bool LoadableObject::Covers(const std::vector<std::string>& scenes,
                            const std::string& scene) const {
  // An empty list means every scene, unlike an unset dependent_scenes, which TryShow takes as no
  // scene.
  return scenes.empty() || std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

LoadableObject& LoadableObject::SetNecessaryFor(std::vector<std::string> necessary_for_scenes) {
  if (isDone_) return *this;
  TransitionPtr transition = SceneLoaderBase::GetTransitionHandler();
  // A transition already heading for a covered scene may have asked its offers before, so the
  // loadable joins its list directly. Otherwise it registers as an offer and waits for TryShow.
  if (transition && Covers(necessary_for_scenes, transition->target_scene)) {
    SceneLoaderBase::AddLoadable(self());
    SceneLoaderBase::RemoveOffer(this);
  } else if (!SceneLoaderBase::HasOffer(this)) {
    SceneLoaderBase::AddOffer(self());
  }
  dependent_scenes = std::move(necessary_for_scenes);
  return *this;
}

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
  if (current_scene != target_scene && dependent_scenes && Covers(*dependent_scenes, target_scene))
    SceneLoaderBase::AddLoadable(self());
  // Skipped lets CheckAllOffers go on to the next offer: queuing a load never redirects the
  // transition.
  return OfferReply::Skipped;
}

std::vector<std::string> LoadableObject::ScenesList() const {
  return dependent_scenes.value_or(std::vector<std::string>{});
}

bool LoadableObject::IsValidURL() const {
  try {
    return isHttpsUri(identifier_);
  } catch (...) {
    return false;
  }
}

std::string LoadableObject::BytesToString(double current, double total) {
  // The unit by whole divisions, so exact powers of 1024 land on their own unit.
  int unit = 0;
  // The larger number picks the unit for both: 524288 of 1572864 bytes is divided twice (1536,
  // then 1), which gives "0.5/1.5 Mb".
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
  // The fraction of time * 0.3 runs from 0 to 1 about every 3.3 seconds, whatever the real state
  // of the load: at 5 seconds it is 0.5.
  const double t = eng ? double(eng->time().time) * 0.3 : 0;
  return std::clamp(float(t - std::floor(t)), 0.0f, 1.0f);
}

}  // namespace Quarn
