// The guarded reader of outside JSON: each failure is one message naming the line and column
// of the offending token, and nesting is capped before anything deep is built.

#include "engine/data/json_text.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonTextTest, AFailureNamesWhereItWentWrong) {
  // Lines and columns count from 1. In the last case the outer bracket, the quoted string, the
  // comma and the space fill columns 1 to 8. Brackets inside the string add no depth, so the 256th
  // of the 300 inner brackets opens level 257, at column 8 + 256 = 264.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"data\": [\n  {\"key\": }]}", "line 2, column 11: syntax error while parsing value"},
      {"{\"sampling\": ", "line 1, column 14: syntax error while parsing value - unexpected end"},
      {"[1, 2 3]", "line 1, column 7: syntax error while parsing array - unexpected number"},
      {"{\"a\": 1 \"b\"}",
       "line 1, column 9: syntax error while parsing object - unexpected string"},
      {"{\"volume\": 1e400}", "line 1, column 12: number overflow parsing '1e400'"},
      {"[tru]", "line 1, column 5: syntax error while parsing value - invalid literal"},
      {"[\"a\\qb\"]", "line 1, column 5: syntax error while parsing value - invalid string"},
      {"", "line 1, column 1: syntax error while parsing value - unexpected end of input"},
      {"[\"[[[\", " + std::string(300, '[') + std::string(300, ']') + "]",
       "line 1, column 264: nested deeper than 256 levels"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text.substr(0, 30));
    nlohmann::json doc;
    std::string why;
    EXPECT_FALSE(engine::parseJsonText(text, doc, why));
    // With position 0, rfind can match only at the start, so this is a prefix test and the wording
    // after the listed part may vary.
    EXPECT_EQ(why.rfind(message, 0), 0u) << why;
    EXPECT_TRUE(doc.is_null()) << "no partial document is kept";
  }
}

TEST(JsonTextTest, ReadsUpToTheLimitKeepingMemberOrderWhereAsked) {
  // Exactly 256 levels must still be read; the table above covers one level more.
  const std::string deepest = std::string(256, '[') + std::string(256, ']');
  nlohmann::json doc;
  std::string why;
  EXPECT_TRUE(engine::parseJsonText(deepest, doc, why)) << why;
  nlohmann::ordered_json ordered;
  ASSERT_TRUE(engine::parseJsonText(R"({"b": [1, {"c": null}], "a": "]]", "b": 2})", ordered, why))
      << why;
  // The second b replaces the array but keeps the first one's place, so b still comes before a.
  EXPECT_EQ(ordered.dump(), R"({"b":2,"a":"]]"})") << "a repeated key keeps its last value";
}

}  // namespace
