#pragma once
// The store fixtures (tests/framework/ads/fixtures) made into whole pages: the developer
// pages are searched only between skipped windows at both ends, so their interesting part is
// placed between filler of the right size.

#include <fstream>
#include <sstream>
#include <string>

namespace Quarn::testing {

// `size` bytes of plain markup.
inline std::string StoreFiller(size_t size) {
  static const std::string line = "<div class=\"filler\">nothing to see here</div>\n";
  std::string out;
  out.reserve(size + line.size());
  while (out.size() < size) out += line;
  out.resize(size);
  return out;
}

inline std::string StoreFixture(const std::string& folder, const std::string& name) {
  std::ifstream in(folder + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The part placed 1000 bytes inside the searched window of an Android developer page.
inline std::string AndroidDeveloperPage(const std::string& core) {
  return StoreFiller(190000 + 1000) + core + StoreFiller(20000 + 1000);
}
// The same for an iOS developer page.
inline std::string iOSDeveloperPage(const std::string& core) {
  return StoreFiller(15000 + 1000) + core + StoreFiller(85000 + 1000);
}

}  // namespace Quarn::testing
