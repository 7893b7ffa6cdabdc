#pragma once
// Reading remote values from outside text: a fetched answer, the stored file, a value that
// holds a JSON object. Never throws; a problem is said without quoting the text, which may
// hold anything the configuration holds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Quarn {

constexpr size_t kMaxRemoteValuesDepth = 256;  // levels of nested arrays and objects

// The JSON object in `bytes`. Nothing when the bytes are not one JSON value, hold a number
// beyond a double, nest deeper than kMaxRemoteValuesDepth or are not an object; `error` then
// says which, with the byte offset where the text goes wrong.
std::optional<nlohmann::json> ParseRemoteValues(std::string_view bytes, std::string& error);

}  // namespace Quarn
