#pragma once
// The single entry point for analytics events. Callers hand it an event name and optional
// named parameters; it checks the name and, on phones, passes the event to every back end
// subscribed to OnLogEvent. It also reports a "LogScreen" event whenever the active scene
// changes, and offers a compact text form for parameters: "name:value;name:value".
//
//   AnalyticsManager::Log("Aviary Buy_Cat");
//   AnalyticsManager::Log(AnalyticsEvents::LevelComplete, "level", 3);
//   AnalyticsManager::Log("Session", AnalyticsFields{{"length", 12.5}, {"mode", "solo"}});
//
// All state is static and lives for the run. Main thread only; listeners may be added and
// removed from any thread (the list is replaced as a whole, never changed in place).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/action.h"
#include "quarn/analytics/analytics_events.h"
#include "quarn/analytics/analytics_fields.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace Quarn {

// A listener list that is swapped as a whole on every change, so an invocation walks a
// snapshot and a listener added meanwhile waits for the next one.
template <class... Args>
class AnalyticsEvent {
 public:
  using Handler = engine::Action<void(Args...)>;

  // `onAdd` runs after each successful Add (outside the lock).
  explicit AnalyticsEvent(void (*onAdd)() = nullptr) : onAdd_(onAdd) {}

  void Add(Handler handler) {
    if (!handler) return;
    {
      std::lock_guard lock(mutex_);
      auto next = std::make_shared<std::vector<Handler>>(list_ ? *list_ : std::vector<Handler>{});
      next->push_back(std::move(handler));
      list_ = std::move(next);
    }
    if (onAdd_) onAdd_();
  }
  // Removes the last equal handler.
  void Remove(const Handler& handler) {
    std::lock_guard lock(mutex_);
    if (!list_) return;
    auto next = std::make_shared<std::vector<Handler>>(*list_);
    for (auto it = next->rbegin(); it != next->rend(); ++it)
      if (*it == handler) {
        next->erase(std::next(it).base());
        break;
      }
    list_ = std::move(next);
  }
  AnalyticsEvent& operator+=(Handler h) {
    Add(std::move(h));
    return *this;
  }
  AnalyticsEvent& operator-=(const Handler& h) {
    Remove(h);
    return *this;
  }
  size_t Count() const { return Snapshot()->size(); }
  void Clear() {
    std::lock_guard lock(mutex_);
    list_.reset();
  }
  std::shared_ptr<const std::vector<Handler>> Snapshot() const {
    std::lock_guard lock(mutex_);
    static const auto empty = std::make_shared<const std::vector<Handler>>();
    return list_ ? list_ : empty;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const std::vector<Handler>> list_;
  void (*onAdd_)() = nullptr;
};

class AnalyticsManager {
 public:
  static constexpr char field_separator = ';';
  static constexpr char value_separator = ':';
  static constexpr size_t event_name_limit = 40;  // characters
  static constexpr const char* default_field_name = "message";
  // Editor preference that turns the Analytics channel on inside the editor.
  static constexpr const char* debug_mode_editor_prefs = "analyticsdebugmodeeditro";

  // (event name, parameters or null)
  using EventHandler = engine::Action<void(const std::string&, const AnalyticsFields*)>;
  // (screen name, which a listener may rewrite or clear; the new active scene)
  using ScreenViewHandler = engine::Action<void(std::string&, engine::Scene*)>;

  static AnalyticsEvent<const std::string&, const AnalyticsFields*> OnLogEvent;
  static AnalyticsEvent<std::string&, engine::Scene*> OnScreenViewLog;

  // When positive, appended to screen names as "_" + the number.
  static int32_t game_mode;

  // ---- logging ----
  // The core operation: checks the name and hands the event to the back ends (phones only).
  static void Log(std::string_view event_name, const AnalyticsFields* fields);
  static void Log(std::string_view event_name, const AnalyticsFields& fields) {
    Log(event_name, &fields);
  }
  static void Log(std::string_view event_name) { Log(event_name, nullptr); }
  // No parameters for an absent or empty value, else the single parameter "message".
  static void Log(std::string_view event_name, const AnalyticsValue& value);
  static void Log(std::string_view event_name, std::string_view field_name,
                  const AnalyticsValue& value);

  static void Log(AnalyticsEvents event) { Log(EventName(event), nullptr); }
  static void Log(AnalyticsEvents event, const AnalyticsFields& fields) {
    Log(EventName(event), &fields);
  }
  static void Log(AnalyticsEvents event, const AnalyticsValue& value) {
    Log(EventName(event), value);
  }
  static void Log(AnalyticsEvents event, std::string_view field_name, const AnalyticsValue& value) {
    Log(EventName(event), field_name, value);
  }

  // Older form: the parameters come from the text form of `message`. Prefer Log.
  static void LogEvent(std::string_view event, std::string_view message = {});
  static void LogEvent(AnalyticsEvents event, std::string_view message = {}) {
    LogEvent(EventName(event), message);
  }

  // ---- the text form ----
  // "score:10;time:1.5;label:abc;x" gives score = 10 (32-bit integer), time = 1.5 (32-bit
  // float), label = "abc" and message = "x". Only plain digits with at most one '.' become
  // numbers. A repeated name throws ArgumentException.
  static AnalyticsFields ConvertStringToFieldss(std::string_view message);
  // name:value pairs joined by ';' in order; the empty text for null.
  static std::string ConvertFieldsToString(const AnalyticsFields* fields);
  static std::string ConvertFieldsToString(const AnalyticsFields& fields) {
    return ConvertFieldsToString(&fields);
  }

  static std::string EventName(AnalyticsEvents event) { return EnumName(event); }

  // ---- screen views ----
  // Called on every change of the active scene (the manager subscribes itself on first use).
  static void OnActiveSceneChanged(engine::Scene* previous, engine::Scene* next);
  // A screen view under that name (nothing for an empty name); scene transitions that only
  // pretend to change the scene report theirs this way.
  static void LogScreen(std::string_view screen_name);
  // Subscribes to the current engine's scene changes, and to those of every later engine.
  // Every public operation does this, and so does subscribing to OnLogEvent or
  // OnScreenViewLog (a host that only subscribes a back end still reports screen views);
  // it is exposed for hosts that want it early. Off the engine's thread it does nothing: the
  // next use on that thread attaches.
  static void EnsureAttached();

  // The editor-only name rules run when this process counts as the editor. Builds never
  // run inside one; tests emulate it. Nothing: follow the build.
  static void EmulateEditor(std::optional<bool> editor);
  static bool InEditor();

  // Listeners, game mode and emulation back to the start (tests).
  static void Reset();

 private:
  static bool CheckNameLength(std::string_view event_name);
  static bool CheckNameCharacters(std::string_view name);
};

// The number of characters (code points) of a UTF-8 text.
size_t Utf8Length(std::string_view text);
// The first `count` characters of a UTF-8 text, never cutting a character in two.
std::string_view Utf8Prefix(std::string_view text, size_t count);

}  // namespace Quarn
