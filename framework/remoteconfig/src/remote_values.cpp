/*
 * Outside JSON text is checked and reduced to one object, which can then be converted into a tree
 * of RemoteValue. The dictionary form goes through the same check, so both accept the same texts,
 * but it drops the reason for a refusal.
 */
#include "quarn/remoteconfig/remote_values.h"

#include <cstdint>
#include <limits>

#include "engine/data/json_text.h"
#include "quarn/remoteconfig/remote_config.h"

namespace Quarn {

using nlohmann::json;

namespace {

// Calls itself once per nesting level; the depth limit applied while parsing bounds the recursion.
RemoteValue toRemoteValue(const json& v) {
  switch (v.type()) {
    case json::value_t::boolean:
      return {v.get<bool>()};
    case json::value_t::number_integer:
      return {v.get<int64_t>()};
    // nlohmann's parser stores non-negative integers as unsigned, so a plain 250 arrives here and
    // must become int64_t. 9223372036854775807 still fits; one more turns into a double.
    case json::value_t::number_unsigned: {
      const uint64_t u = v.get<uint64_t>();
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

// `error` is written only on failure.
std::optional<json> ParseRemoteValues(std::string_view bytes, std::string& error) {
  if (bytes.empty()) {
    error = "empty";
    return std::nullopt;
  }
  json doc;
  std::string why;
  if (!engine::parseJsonText(bytes, doc, why, kMaxRemoteValuesDepth)) {
    // The reader's message may quote the text, which can hold a secret: keep the position,
    // and say so when the text is too deep.
    const std::string position = why.substr(0, why.find(':'));
    // The depth case is recognised by the reader's own wording, so this phrase must stay in step
    // with parseJsonText's message.
    error = why.find("nested deeper than") != std::string::npos
                ? "nested deeper than " + std::to_string(kMaxRemoteValuesDepth) + " levels (" +
                      position + ")"
                : "not valid JSON (at " + position + ")";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  return doc;
}

std::optional<RemoteDictionary> ParseRemoteDictionary(std::string_view text) {
  std::string error;
  const std::optional<json> doc = ParseRemoteValues(text, error);
  if (!doc) return std::nullopt;
  // std::get cannot throw here, because only objects pass the check and they convert to a
  // Dictionary. The text {} gives an empty dictionary, not nothing.
  return std::get<RemoteDictionary>(toRemoteValue(*doc).value);
}

}  // namespace Quarn
