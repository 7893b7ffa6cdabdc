/*
 * Turns resource names into files below one process-wide assets folder and reads them. Each named
 * load goes through Resources::find, which refuses unsafe names and picks a file, so a missing
 * name ends quietly there and only later failures are logged. The free functions take a path as
 * given and do not depend on the root.
 */
#include "engine/data/resources.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/data/json_text.h"

#ifndef PETSHOP_ASSET_DIR
// A relative fallback, so it is resolved against the working directory.
#define PETSHOP_ASSET_DIR "assets"
#endif

namespace fs = std::filesystem;

namespace engine {

namespace {

// One path for the whole process. root() hands out a reference to it, so a caller holding that
// reference sees later setRoot calls.
fs::path& rootPath() {
  static fs::path root = PETSHOP_ASSET_DIR;
  return root;
}

// When several files share a name, text formats win over the rest, then alphabetical order.
int extensionRank(const fs::path& ext) {
  // The rank is the position in this list: ".json" is 0, ".bytes" 4, and other extensions share 5.
  // The comparison is case-sensitive.
  static const char* const preferred[] = {".json", ".txt", ".csv", ".xml", ".bytes"};
  for (int i = 0; i < int(std::size(preferred)); ++i)
    if (ext == preferred[i]) return i;
  return int(std::size(preferred));
}

}  // namespace

bool isSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The <= lets a trailing slash be caught: for "Sounds/" start reaches 7, the size, and the empty
  // last part is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

void Resources::setRoot(const fs::path& assetsDir) {
  rootPath() = assetsDir;
}
const fs::path& Resources::root() {
  return rootPath();
}
fs::path Resources::resourceFolder() {
  return rootPath() / "Resources";
}

std::optional<fs::path> Resources::find(std::string_view name) {
  if (!isSafeRelativePath(name)) return std::nullopt;
  const fs::path wanted = resourceFolder() / fs::path(std::string(name));
  std::error_code ec;
  // An exact file name wins before any guessing of extensions.
  if (fs::is_regular_file(wanted, ec)) return wanted;

  const fs::path dir = wanted.parent_path();
  const std::string stem = wanted.filename().string();
  std::optional<fs::path> best;
  // A folder that cannot be opened sets ec, so the loop is skipped and the result is empty. stem()
  // drops only the last extension, so "a.b" finds "a.b.json".
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.stem() != stem || !it->is_regular_file(ec)) continue;
    // Directory order is unspecified, so ties need a rule: Click.ogg and Click.wav both rank 5 and
    // the smaller path, Click.ogg, wins, while Click.txt with rank 1 beats both.
    if (!best || extensionRank(p.extension()) < extensionRank(best->extension()) ||
        (extensionRank(p.extension()) == extensionRank(best->extension()) && p < *best))
      best = p;
  }
  return best;
}

std::optional<std::string> readFileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  // Inserting an empty file sets failbit on `buffer`, not on `in`, so an empty file gives an empty
  // string and not nullopt.
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buffer).str();
}

std::optional<std::vector<uint8_t>> readFileBytes(const fs::path& file, size_t limit) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t buffer[1 << 15];
  for (size_t n; bytes.size() <= limit && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + std::min(n, limit + 1 - bytes.size()));
  // The error flag belongs to the open stream, so it is read before fclose.
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

std::optional<std::string> Resources::loadText(std::string_view name) {
  auto file = find(name);
  if (!file) return std::nullopt;
  auto text = readFileText(*file);
  if (!text) Log::error("Resources: cannot read " + file->string());
  return text;
}

std::optional<std::vector<uint8_t>> Resources::loadBytes(std::string_view name) {
  auto text = loadText(name);
  if (!text) return std::nullopt;
  // The text was read in binary mode, so these are the file's exact bytes, zeros included.
  return std::vector<uint8_t>(text->begin(), text->end());
}

std::optional<nlohmann::ordered_json> Resources::loadJson(std::string_view name) {
  // Finds the file itself instead of calling loadText, because the parse error has to name it.
  auto file = find(name);
  if (!file) return std::nullopt;
  auto text = readFileText(*file);
  if (!text) {
    Log::error("Resources: cannot read " + file->string());
    return std::nullopt;
  }
  nlohmann::ordered_json doc;
  if (std::string why; !parseJsonText(*text, doc, why)) {
    Log::error("Resources: " + file->string() + ": not valid JSON (" + why + ")");
    return std::nullopt;
  }
  return doc;
}

std::shared_ptr<const Template> Resources::loadTemplate(std::string_view name) {
  // Template::load logs a missing file, so the name is looked up first to keep that case quiet.
  // The prefix is needed because template paths start at the assets folder.
  if (!find(name)) return nullptr;
  return Template::load("Resources/" + std::string(name));
}

}  // namespace engine
