/*
 * Works out where the program keeps its data, its cache and its read-only assets. An explicit data
 * folder takes precedence; otherwise the XDG variables apply, then the home folder. One
 * mutex-guarded state holds the overrides, and paths are computed anew on each request, so a
 * changed override takes effect at the next call. Data and cache folders are created on request,
 * asset folders are not.
 */
#include "engine/platform/folders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct FolderState {
  std::mutex mutex;
  std::string dataDir;
  std::string assetsDir;
  std::set<std::string> reported;  // folders whose creation failed (logged once)
};

FolderState& state() {
  static FolderState s;
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// XDG says relative values are to be ignored.
std::string xdgBase(const char* variable, const char* homeFallback) {
  std::string v = env(variable);
  if (!v.empty() && fs::path(v).is_absolute()) return v;
  std::string home = env("HOME");
  // Without HOME the system's temporary folder stands in, so a path can still be formed.
  if (home.empty()) home = fs::temp_directory_path().string();
  return (fs::path(home) / homeFallback).string();
}

// Makes the path absolute and normalised without a trailing slash, so that callers can append
// "/name". "/srv/game/../x/" becomes "/srv/x", while the root "/" keeps its slash.
std::string absolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) p = path;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Creates the folder when it is missing (also when something removed it during the run);
// a failure is logged once per folder.
std::string ensured(FolderState& s, std::string path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return path;
  fs::create_directories(path, ec);
  // insert() reports true for a path the first time only, which limits the log to one line per
  // folder. The path is returned even on failure, and the caller's own file access then fails.
  if (ec && s.reported.insert(path).second)
    Log::error("Folders: cannot create '" + path + "': " + ec.message() +
               " (check the permissions or pass another --data-dir)");
  return path;
}

}  // namespace

std::string Folders::persistentData() {
  FolderState& s = state();
  std::lock_guard lock(s.mutex);
  // With the data folder set to "/srv/x" the result is "/srv/x/data", next to the cache in
  // "/srv/x/cache".
  std::string dir = s.dataDir.empty() ? xdgBase("XDG_DATA_HOME", ".local/share") + "/petshop"
                                      : s.dataDir + "/data";
  return ensured(s, absolute(dir));
}

std::string Folders::temporaryCache() {
  FolderState& s = state();
  std::lock_guard lock(s.mutex);
  std::string dir =
      s.dataDir.empty() ? xdgBase("XDG_CACHE_HOME", ".cache") + "/petshop" : s.dataDir + "/cache";
  return ensured(s, absolute(dir));
}

std::string Folders::streamingAssets() {
  FolderState& s = state();
  std::lock_guard lock(s.mutex);
  // Read-only content: never created here.
  return absolute((s.assetsDir.empty() ? std::string("assets") : s.assetsDir) + "/StreamingAssets");
}

void Folders::setDataDir(std::string dir) {
  FolderState& s = state();
  std::lock_guard lock(s.mutex);
  // Stored as absolute, so a later change of the working directory does not move the folder. An
  // empty string restores the XDG default.
  s.dataDir = dir.empty() ? std::string() : absolute(dir);
}

const std::string& Folders::dataDir() {
  return state().dataDir;
}

void Folders::setAssetsDir(std::string dir) {
  FolderState& s = state();
  std::lock_guard lock(s.mutex);
  s.assetsDir = dir.empty() ? std::string() : absolute(dir);
}

const std::string& Folders::assetsDir() {
  return state().assetsDir;
}

void Folders::reset() {
  FolderState& s = state();
  std::lock_guard lock(s.mutex);
  s.dataDir.clear();
  s.assetsDir.clear();
  // After this a folder that still cannot be created is logged again.
  s.reported.clear();
}

}  // namespace engine
