#pragma once
// Reading one asset file as JSON, with the messages every loader reports.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/data/registry.h"

namespace engine::detail {

// Parses the text of the file shown as `shown`. On failure `error` gets one line:
// "<shown>: not valid JSON (line L, column C: ...)", also for numbers too large for a double
// and for nesting beyond kMaxJsonDepth.
bool parseAssetJson(std::string_view text, const std::string& shown, DataJson& doc,
                    std::string& error);

// Reads and parses `file` into `doc`. On failure `error` gets one line naming the file as the
// assets folder shows it: "<file>: file not found" or "<file>: not valid JSON (...)".
bool readAssetJson(const std::filesystem::path& file, DataJson& doc, std::string& error);

}  // namespace engine::detail
