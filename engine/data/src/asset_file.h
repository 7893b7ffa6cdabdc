#pragma once
// Reading one asset file as JSON, with the messages every loader reports.

#include <filesystem>
#include <string>

#include "engine/data/registry.h"

namespace engine::detail {

// Reads and parses `file` into `doc`. On failure `error` gets one line naming the file as the
// assets folder shows it: "<file>: file not found" or "<file>: not valid JSON (...)".
bool readAssetJson(const std::filesystem::path& file, DataJson& doc, std::string& error);

}  // namespace engine::detail
