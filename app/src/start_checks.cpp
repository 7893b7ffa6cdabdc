/*
 * Checks folders and the display before a run and sets an old save aside, reporting each problem
 * as a message, with an empty string for success. The functions share no state, but two change the
 * disk: the data folder check creates the folder and a short-lived probe file, and the save step
 * renames a file.
 */
#include "app/start_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/cli.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/preferences.h"

namespace petshop {

namespace fs = std::filesystem;

std::string assetsFolderProblem(const std::string& dir) {
  std::error_code ec;
  const fs::file_status st = fs::status(dir, ec);
  if (!fs::exists(st)) return "the assets folder " + quoted(dir) + " does not exist";
  if (!fs::is_directory(st))
    return quoted(dir) + " is a file, not an assets folder (--assets names the folder)";
  if (fs::is_empty(dir, ec)) return "the assets folder " + quoted(dir) + " is empty";
  if (!fs::exists(fs::path(dir) / "build.json", ec))
    return "the assets folder " + quoted(dir) + " has no build.json (the list of its scenes)";
  return {};
}

std::string dataFolderProblem(const std::string& dir) {
  std::error_code ec;
  // A folder that already exists is not an error here, so ec reports only real failures.
  fs::create_directories(dir, ec);
  if (ec) return "cannot use the data folder " + quoted(dir) + ": " + ec.message();
  // The only sure test of writing is to write: permissions, read-only mounts and full disks
  // all show here.
  const std::string probe = (fs::path(dir) / ".petshop-write-check").string();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot write in the data folder " + quoted(dir) + ": " + std::strerror(errno);
  const bool written = ::write(fd, "x", 1) == 1;
  // Saved at once because close and unlink may overwrite errno before the message is built.
  const int writeErrno = errno;
  ::close(fd);
  ::unlink(probe.c_str());
  if (!written)
    return "cannot write in the data folder " + quoted(dir) + ": " + std::strerror(writeErrno);
  return {};
}

std::string keepOldSaveAside(const std::string& dir, std::string& keptAs) {
  keptAs.clear();
  const std::string path = (fs::path(dir) / engine::Preferences::kFileName).string();
  std::error_code ec;
  // Looks at the entry itself without following a link, so a dangling symlink still counts as a
  // save to move. With no entry, the result is success and keptAs stays empty.
  if (!fs::exists(fs::symlink_status(path, ec))) return {};  // nothing saved yet
  std::string error;
  keptAs = engine::moveFileAside(path, &error, ".old");
  if (keptAs.empty()) return "--new-game: cannot move " + quoted(path) + " aside: " + error;
  return {};
}

std::string displayProblem(const std::function<const char*(const char*)>& env) {
#ifdef __EMSCRIPTEN__
  (void)env;
  return {};  // the page's canvas
#endif
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = env(name);
    // A variable that is set but empty counts as unset; one non-empty value is enough to pass,
    // without trying to open a display.
    if (v && *v) return {};
  }
  return kNoDisplay;
}

}  // namespace petshop
