/*
 * Turns log calls into checked event names with optional fields and hands them to the subscribers
 * of OnLogEvent. The Log overloads here meet in the one that takes a pointer to the fields; it
 * prints the event in the editor and calls the handlers on mobile devices. Scene changes come in
 * through one listener on the engine, pass the handlers of OnScreenViewLog and go on to LogScreen
 * as ordinary events. The two events, the game mode and the editor override are static state,
 * which Reset clears while the engine hook stays.
 */
#include "quarn/analytics/analytics_manager.h"

#include <charconv>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/host.h"
#include "quarn/core/quarn_debug.h"

namespace Quarn {

// Subscribing counts as first use: the manager attaches to scene changes then.
AnalyticsEvent<const std::string&, const AnalyticsFields*> AnalyticsManager::OnLogEvent(
    &AnalyticsManager::EnsureAttached);
// Handlers get the screen name by mutable reference, so each can change what the later handlers
// and the final log entry see.
AnalyticsEvent<std::string&, engine::Scene*> AnalyticsManager::OnScreenViewLog(
    &AnalyticsManager::EnsureAttached);
// A value above 0 is appended to screen names; 0 or less leaves them as they are.
int32_t AnalyticsManager::game_mode = 0;

namespace {

// Empty means that the host's own answer counts, which differs from an explicit false. Being local
// to the function, the value exists whenever it is first asked for.
std::optional<bool>& editorEmulation() {
  static std::optional<bool> value;
  return value;
}

// The one scene-change listener, with a fixed identity so that each engine gets it once.
const engine::Action<void(engine::Scene*, engine::Scene*)>& sceneListener() {
  static const char identity = 0;
  static const auto listener = engine::Action<void(engine::Scene*, engine::Scene*)>::keyed(
      &identity, 1, [](engine::Scene* previous, engine::Scene* next) {
        AnalyticsManager::OnActiveSceneChanged(previous, next);
      });
  return listener;
}

// The check makes repeated calls harmless; Log and each scene-related entry come here through
// EnsureAttached again and again.
void attach(engine::Engine& engine) {
  if (!engine.onActiveSceneChanged.contains(sceneListener()))
    engine.onActiveSceneChanged.add(sceneListener());
}

// Call this from inside a catch block: the bare throw raises the current exception again to sort
// it by type, and with none being handled it would end the program.
void logListenerFailure(std::string_view context) {
  try {
    throw;
  } catch (const std::exception& e) {
    QuarnDebugExtensions::Exception(QuarnDebug::Analytics, context, e);
  } catch (...) {
    CatchedException::Log(
        QuarnDebugExtensions::GetTag(QuarnDebug::Analytics) + std::string(context),
        std::current_exception());
  }
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Pieces of `text` between separators, empty pieces left out.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // Split at ',', "a,,b" gives "a" and "b": the empty piece at 2 has end equal to start and is
  // skipped. With start at the size, find gives npos and the last round adds nothing.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Plain digits become a 32-bit integer, plain digits with one '.' a 32-bit float; anything
// else (a sign, an exponent, letters, a second '.', nothing, a number out of range) is text.
AnalyticsValue parseValue(std::string_view text) {
  size_t dots = 0;
  for (char c : text) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return AnalyticsValue(text);
    }
  }
  if (text.empty() || dots > 1) return AnalyticsValue(text);
  const char* end = text.data() + text.size();
  if (dots == 1) {
    float number = 0;
    const auto r = std::from_chars(text.data(), end, number);
    // Both checks are needed: ec catches a lone "." or a number out of range, and the pointer
    // shows that the whole text was used.
    if (r.ec == std::errc() && r.ptr == end) return AnalyticsValue(number);
    return AnalyticsValue(text);
  }
  int32_t number = 0;
  const auto r = std::from_chars(text.data(), end, number);
  // "007" becomes 7 and "2147483647" still fits, while "2147483648" is out of range and stays
  // text.
  if (r.ec == std::errc() && r.ptr == end) return AnalyticsValue(number);
  return AnalyticsValue(text);
}

}  // namespace

// ---- names ----------------------------------------------------------------------------------

size_t Utf8Length(std::string_view text) {
  // Counts the bytes that start a character. Continuation bytes have the form 10xxxxxx, so a
  // two-byte letter C3 A9 counts once: C3 masks to C0, A9 to 80.
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// Cuts just before the start byte of the first character too many, so no character is split. With
// count 1, the bytes C3 A9 61 give C3 A9; a text with no more than count characters comes back
// whole.
std::string_view Utf8Prefix(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

// The limit is in characters, not bytes, and an empty name fails.
bool AnalyticsManager::CheckNameLength(std::string_view event_name) {
  const size_t length = Utf8Length(event_name);
  if (length >= 1 && length <= event_name_limit) return true;
  QuarnDebugExtensions::Error(QuarnDebug::Analytics,
                              "Invalid parameter name: Param names can be 1.." +
                                  std::to_string(event_name_limit) + " characters long!");
  return false;
}

// Looks for a space, ':' or '.'; length is CheckNameLength's matter, so an empty name passes here.
bool AnalyticsManager::CheckNameCharacters(std::string_view name) {
  if (name.find_first_of(" :.") == std::string_view::npos) return true;
  QuarnDebugExtensions::Error(
      QuarnDebug::Analytics,
      "Invalid parameter name: Param names may only contain alphanumeric characters and "
      "underscores '_', and must start with an alphabetic character.\nName: " +
          std::string(name));
  return false;
}

void AnalyticsManager::EmulateEditor(std::optional<bool> editor) {
  editorEmulation() = editor;
}

// An override wins in both directions: false makes an editor host behave like a build.
bool AnalyticsManager::InEditor() {
  return editorEmulation().value_or(Host::isEditor);
}

// ---- logging --------------------------------------------------------------------------------

void AnalyticsManager::Log(std::string_view event_name, const AnalyticsFields* fields) {
  EnsureAttached();
  if (!CheckNameLength(event_name)) return;

  const bool editor = InEditor();
  if (editor) {
    if (QuarnDebugExtensions::IsEnabled(QuarnDebug::Analytics))
      QuarnDebugExtensions::Log(QuarnDebug::Analytics,
                                std::string(event_name) + " " + ConvertFieldsToString(fields));
    // Device builds only check the length; names are held to the service's character rule
    // while the game is developed.
    if (!CheckNameCharacters(event_name)) return;
    if (fields)
      for (const auto& [name, value] : *fields)
        if (!CheckNameCharacters(name)) return;
  }
  // In the editor the event ends here, even if the host also reports a mobile platform; other
  // platforms stop here too.
  if (editor || !Host::isMobilePlatform()) return;

  const std::string name(event_name);
  const auto handlers = OnLogEvent.Snapshot();
  for (const auto& handler : *handlers) {
    // The try sits inside the loop so that one throwing handler neither stops the others nor
    // reaches the caller of Log.
    try {
      handler(name, fields);
    } catch (...) {
      logListenerFailure("Log Event");
    }
  }
}

void AnalyticsManager::Log(std::string_view event_name, const AnalyticsValue& value) {
  // An absent value or an empty text or object counts as no value, and the event goes out without
  // fields. A number 0 is a value and is logged.
  const bool empty = value.absent() || ((value.kind() == AnalyticsValue::Kind::Text ||
                                         value.kind() == AnalyticsValue::Kind::Object) &&
                                        value.text().empty());
  if (empty) return Log(event_name, nullptr);
  AnalyticsFields fields;
  fields.Add(default_field_name, value);
  Log(event_name, &fields);
}

void AnalyticsManager::Log(std::string_view event_name, std::string_view field_name,
                           const AnalyticsValue& value) {
  AnalyticsFields fields;
  fields.Add(std::string(field_name), value);
  Log(event_name, &fields);
}

void AnalyticsManager::LogEvent(std::string_view event, std::string_view message) {
  // No message means a null pointer, while a message made of separators alone still passes a set
  // of fields, an empty one.
  if (message.empty()) return Log(event, nullptr);
  const AnalyticsFields fields = ConvertStringToFieldss(message);
  Log(event, &fields);
}

// ---- the text form --------------------------------------------------------------------------

AnalyticsFields AnalyticsManager::ConvertStringToFieldss(std::string_view message) {
  AnalyticsFields fields;
  for (std::string_view piece : split(message, field_separator)) {
    const auto parts = split(piece, value_separator);
    // A piece made of value separators alone has no parts, and parts[0] would not exist.
    if (parts.empty()) continue;
    if (parts.size() == 1) {
      // A part without a name stays text, even if it is all digits; parseValue is for named
      // values.
      fields.Add(default_field_name, AnalyticsValue(parts[0]));
      continue;
    }
    fields.Add(std::string(parts[0]), parseValue(trim(parts[1])));
  }
  return fields;
}

std::string AnalyticsManager::ConvertFieldsToString(const AnalyticsFields* fields) {
  std::string out;
  if (!fields) return out;
  bool first = true;
  for (const auto& [name, value] : *fields) {
    if (!first) out += field_separator;
    first = false;
    out += name;
    out += value_separator;
    out += value.text();
  }
  return out;
}

// ---- screen views ---------------------------------------------------------------------------

void AnalyticsManager::EnsureAttached() {
  // Listeners may be added on any thread; the engine's event and its hooks are main-thread
  // state.
  if (engine::Engine* engine = engine::Engine::current(); engine && !engine->isEngineThread())
    return;
  // The hook is installed once per process and covers engines created later.
  static bool hookInstalled = false;
  if (!hookInstalled) {
    hookInstalled = true;
    engine::Engine::addCreationHook([](engine::Engine& engine) { attach(engine); });
  }
  // An engine that was already running when the hook was installed is caught here.
  if (engine::Engine* engine = engine::Engine::current()) attach(*engine);
}

void AnalyticsManager::OnActiveSceneChanged(engine::Scene* /*previous*/, engine::Scene* next) {
  if (!next) return;
  std::string name = next->name();
  if (name == "None") return;
  // With game_mode 2, a scene "Level" is reported as "Level_2".
  if (game_mode > 0) name += "_" + std::to_string(game_mode);

  const auto handlers = OnScreenViewLog.Snapshot();
  for (const auto& handler : *handlers) {
    try {
      handler(name, next);
    } catch (...) {
      logListenerFailure("OnScreenViewLog");
    }
  }
  // This is the name as the handlers left it; one that empties it keeps the screen from being
  // logged.
  LogScreen(name);
}

void AnalyticsManager::LogScreen(std::string_view screen_name) {
  if (screen_name.empty()) return;
  AnalyticsFields fields;
  fields.Add(default_field_name, AnalyticsValue(std::string(screen_name)));
  Log(AnalyticsEvents::LogScreen, fields);
}

// The engine hook and the scene listener stay in place, so subscribers added afterwards still hear
// of scene changes.
void AnalyticsManager::Reset() {
  OnLogEvent.Clear();
  OnScreenViewLog.Clear();
  game_mode = 0;
  editorEmulation().reset();
}

}  // namespace Quarn
