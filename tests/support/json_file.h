#pragma once
// JSON that a test reads back (a run report, a saved file, a body a loopback server received, a
// shipped table) goes through the game's own guarded reader; a text that does not parse fails
// the test with the reader's message and gives null.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/data/json_text.h"

namespace testing {

inline nlohmann::json parseJson(std::string_view text, const std::string& what = "text") {
  nlohmann::json doc;
  std::string why;
  if (!engine::parseJsonText(text, doc, why)) {
    ADD_FAILURE() << what << ": not valid JSON (" << why << ")";
    return nullptr;
  }
  return doc;
}

inline nlohmann::json readJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << file << ": cannot be read";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseJson(text.str(), file.string());
}

}  // namespace testing
