/*
 * Parses JSON text into a document whose root must be an object, and turns it into a
 * RemoteDictionary on request. ParseRemoteValues reports a failure as an empty result plus an
 * error text; ParseRemoteDictionary builds on it and keeps only the empty result. The depth limit
 * applied while parsing also bounds the recursion of the conversion.
 */
#include "quarn/remoteconfig/remote_values.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "quarn/remoteconfig/remote_config.h"

namespace Quarn {

using nlohmann::json;

namespace {

struct TooDeep {};

RemoteValue toRemoteValue(const json& v) {
  switch (v.type()) {
    case json::value_t::boolean:
      return {v.get<bool>()};
    case json::value_t::number_integer:
      return {v.get<int64_t>()};
    case json::value_t::number_unsigned: {
      const uint64_t u = v.get<uint64_t>();
      // 9223372036854775807 still fits and stays an integer; 9223372036854775808 goes on as a
      // double.
      if (u <= uint64_t(std::numeric_limits<int64_t>::max())) return {int64_t(u)};
      return {double(u)};  // beyond a 64-bit integer: the nearest double
    }
    case json::value_t::number_float:
      return {v.get<double>()};
    case json::value_t::string:
      return {v.get<std::string>()};
    case json::value_t::array: {
      RemoteValue::List list;
      list.reserve(v.size());
      for (const json& item : v) list.push_back(toRemoteValue(item));
      return {std::move(list)};
    }
    case json::value_t::object: {
      RemoteDictionary dict;
      for (auto it = v.begin(); it != v.end(); ++it) dict.emplace(it.key(), toRemoteValue(*it));
      return {std::move(dict)};
    }
    default:
      return {nullptr};
  }
}

}  // namespace

std::optional<json> ParseRemoteValues(std::string_view bytes, std::string& error) {
  // Too deep a text is refused while it is read, before any deep value is built.
  const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
    // The root has depth 0, so a limit of 3 would accept three nested levels and refuse the
    // fourth, which starts at depth 3.
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        size_t(depth) >= kMaxRemoteValuesDepth)
      throw TooDeep{};
    return true;
  };
  try {
    json doc = json::parse(bytes, limitDepth);
    if (!doc.is_object()) {
      error = "not a JSON object";
      return std::nullopt;
    }
    return doc;
  } catch (const TooDeep&) {
    error = "nested deeper than " + std::to_string(kMaxRemoteValuesDepth) + " levels";
  } catch (const json::parse_error& e) {
    // The library's message quotes the text; only the position is kept.
    error = bytes.empty() ? "empty" : "not valid JSON (at byte " + std::to_string(e.byte) + ")";
  } catch (const json::out_of_range&) {
    // Reached by a number such as 1e999. This handler and the parse_error one must precede
    // std::exception, their base, or it would take their cases.
    error = "a number beyond the range of a double";
  } catch (const std::exception&) {
    error = "not valid JSON";
  }
  return std::nullopt;
}

std::optional<RemoteDictionary> ParseRemoteDictionary(std::string_view text) {
  std::string error;
  const std::optional<json> doc = ParseRemoteValues(text, error);
  if (!doc) return std::nullopt;
  // The root is known to be an object here, so the conversion yields a RemoteDictionary and
  // std::get finds it.
  return std::get<RemoteDictionary>(toRemoteValue(*doc).value);
}

}  // namespace Quarn
