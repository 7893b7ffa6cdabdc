/*
 * Receives events from the manager's listener list, converts their parameters and passes them to
 * the current client. Subscribe puts a client in place, hooks the log handler to the manager and
 * ties the sampling draw to remote-settings updates; Reset undoes all of this. Ordinary events go
 * out under their own name, while a LogScreen event with parameters is rewritten as the client's
 * screen-view event, and only when the last draw allowed it.
 */
#include "quarn/analytics/analytics_firebase.h"

#include <exception>
#include <mutex>
#include <random>

#include "engine/core/log.h"
#include "engine/platform/remote_settings.h"
#include "quarn/analytics/analytics_events.h"
#include "quarn/analytics/analytics_manager.h"
#include "quarn/analytics/local_analytics_service.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/startup.h"

namespace Quarn {

int32_t AnalyticsFirebase::screenViewReduceFactor = 10;
bool AnalyticsFirebase::collectScreenView = true;

namespace {

struct BackEndState {
  std::mutex mutex;  // guards `service`, which a host may swap from another thread
  std::shared_ptr<AnalyticsService> service;
  AnalyticsFirebase::RandomDraw draw;
};

BackEndState& state() {
  static BackEndState s;
  return s;
}

// Remove finds a listener by equality, so the same keyed handler is returned on each call. A fresh
// lambda each time would give Subscribe and Reset nothing to match.
const AnalyticsManager::EventHandler& logHandler() {
  static const char identity = 0;
  static const auto handler = AnalyticsManager::EventHandler::keyed(
      &identity, 1, [](const std::string& event, const AnalyticsFields* fields) {
        AnalyticsFirebase::Log(event, fields);
      });
  return handler;
}

const engine::Action<void()>& refreshHandler() {
  static const char identity = 0;
  static const auto handler = engine::Action<void()>::keyed(
      &identity, 1, [] { AnalyticsFirebase::RefreshScreenViewSampling(); });
  return handler;
}

int32_t defaultDraw(int32_t factor) {
  // Not the game's generator: sampling must not shift the game's seeded sequence.
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int32_t>(1, factor)(generator);
}

// Strips ASCII blanks only, so bytes of multi-byte UTF-8 characters are left alone; a text of
// nothing but blanks becomes empty.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

void AnalyticsFirebase::Subscribe() {
  engine::Log::info("Initialize Quarn Firebase Services");
  // The client is in place before the handler is attached, because Log drops events while there is
  // none. A client set earlier by the host is kept.
  if (!Service()) SetService(LocalAnalyticsService::Create(LocalAnalyticsSettings::Load()));
  // Removing before adding keeps a single registration when Subscribe runs again; otherwise each
  // event would be sent twice.
  AnalyticsManager::OnLogEvent -= logHandler();
  AnalyticsManager::OnLogEvent += logHandler();
  RefreshScreenViewSampling();
  engine::RemoteSettings::updated().remove(refreshHandler());
  engine::RemoteSettings::updated().add(refreshHandler());
}

void AnalyticsFirebase::RefreshScreenViewSampling() {
  const int32_t factor = engine::RemoteSettings::getInt(kSamplingKey, screenViewReduceFactor);
  // Zero and negative factors also mean that screen views are always collected. Returning here
  // also keeps the draw's range valid, since a uniform distribution from 1 to factor needs factor
  // to be at least 1.
  if (factor <= 1) {
    collectScreenView = true;
    return;
  }
  const RandomDraw& draw = state().draw;
  // One outcome out of factor collects: with 10, only a draw of 1 does, a chance of one in ten.
  // Each refresh draws again, so a settings update can change the decision during a run.
  collectScreenView = (draw ? draw(factor) : defaultDraw(factor)) == 1;
}

void AnalyticsFirebase::SetRandomDraw(RandomDraw draw) {
  state().draw = std::move(draw);
}

void AnalyticsFirebase::SetService(std::shared_ptr<AnalyticsService> service) {
  std::lock_guard lock(state().mutex);
  state().service = std::move(service);
}

std::shared_ptr<AnalyticsService> AnalyticsFirebase::Service() {
  std::lock_guard lock(state().mutex);
  // Returns a shared copy, so a client swapped out meanwhile stays alive until the caller has
  // finished with it.
  return state().service;
}

AnalyticsParameter AnalyticsFirebase::GetParameter(const std::string& name,
                                                   const AnalyticsValue* value) {
  if (!value || value->absent()) return AnalyticsParameter(name, int64_t(0));
  if (value->isInteger()) return AnalyticsParameter(name, value->asInt64());
  if (value->isFloating()) return AnalyticsParameter(name, value->asDouble());
  const std::string text = value->text();
  // Trimming comes before the cut so that leading blanks don't use up the limit. Both helpers
  // return views into the local text, which is copied into the parameter before it goes out of
  // scope.
  return AnalyticsParameter(name, std::string(Utf8Prefix(trim(text), kTextLimit)));
}

void AnalyticsFirebase::Log(const std::string& event, const AnalyticsFields* fields) {
  try {
    const std::shared_ptr<AnalyticsService> service = Service();
    if (!service) return;  // no client: the event has nowhere to go
    const std::string name(Utf8Prefix(event, AnalyticsManager::event_name_limit));
    // An event without parameters leaves here under its own name, LogScreen included, so sampling
    // does not affect it.
    if (!fields || fields->empty()) {
      service->LogEvent(name);
      return;
    }
    std::vector<AnalyticsParameter> parameters;
    parameters.reserve(fields->size() + 2);
    if (name != AnalyticsManager::EventName(AnalyticsEvents::LogScreen)) {
      for (const auto& [key, value] : *fields) parameters.push_back(GetParameter(key, &value));
      service->LogEvent(name, parameters);
      return;
    }
    if (!collectScreenView) return;
    // The "message" field carries the screen name. For example, message = "Menu" and level = 3 are
    // sent as screen_class = "game.scene", screen_name = "Menu" and level = 3.
    const AnalyticsValue* screen = fields->Find(AnalyticsManager::default_field_name);
    parameters.emplace_back(AnalyticsService::kScreenClassParameter, std::string(kScreenClass));
    parameters.emplace_back(AnalyticsService::kScreenNameParameter,
                            screen ? screen->text() : std::string());
    for (const auto& [key, value] : *fields)
      if (key != AnalyticsManager::default_field_name)
        parameters.push_back(GetParameter(key, &value));
    service->LogEvent(AnalyticsService::kScreenViewEvent, parameters);
  } catch (const std::exception& e) {
    CatchedException::Log("AnalyticsFirebase.Log", e);
  } catch (...) {
    CatchedException::Log("AnalyticsFirebase.Log", std::current_exception());
  }
}

void AnalyticsFirebase::Reset() {
  AnalyticsManager::OnLogEvent -= logHandler();
  engine::RemoteSettings::updated().remove(refreshHandler());
  SetService(nullptr);
  SetRandomDraw(nullptr);
  screenViewReduceFactor = 10;
  collectScreenView = true;
}

void RegisterAnalyticsStartupRoutines() {
  // Not behind AwakeStatic::Done: the back end attaches even when start-up is switched off.
  StartupRoutines::Register(AnalyticsFirebase::kRoutineName, StartupPhase::AfterFirstScene,
                            [] { AnalyticsFirebase::Subscribe(); });
}

}  // namespace Quarn
