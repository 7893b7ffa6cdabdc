#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace {

std::function<void(const std::string&)>& interruptHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

std::string errnoText(const char* what, const std::string& path) {
  return std::string(what) + " '" + path + "': " + std::strerror(errno);
}

// A bare file name such as "a.json" has no parent path, so the current folder is synced instead.
void syncFolderOf(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) parent = ".";
  const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);  // best effort: the rename is durable once the folder entry is on disk
  ::close(dir);
}

}  // namespace

// Renames `from` to `to` unless `to` exists; false with errno EEXIST when it does.
static bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL and ENOSYS mean the flag or the call is unsupported here. Other errors, EEXIST
  // included, go to the caller as they are.
  if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot refuse to replace: check first (only this process writes here).
#endif
  std::error_code ec;
  if (std::filesystem::exists(to, ec)) {
    // Set by hand so that moveFileAside() sees the same errno as from renameat2 and tries the next
    // name.
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string moveFileAside(const std::string& path, std::string* error, const std::string& suffix) {
  // The first free name: earlier copies are never replaced.
  std::string aside = path + suffix;
  for (uint64_t i = 1;; ++i) {
    if (renameNoReplace(path, aside)) return aside;
    if (errno != EEXIST) break;
    aside = path + suffix + "." + std::to_string(i);
  }
  if (error) *error = std::strerror(errno);
  return {};
}

std::string temporaryPathFor(const std::string& path) {
  return path + ".tmp";
}

void setAtomicWriteInterruptHook(std::function<void(const std::string&)> hook) {
  interruptHook() = std::move(hook);
}

bool clearTemporaryPath(const std::string& path, std::string& note, std::string* error) {
  note.clear();
  const std::string tmp = temporaryPathFor(path);
  struct stat st {};
  if (::lstat(tmp.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    return fail(error, errnoText("cannot look at", tmp));
  }
  if (S_ISREG(st.st_mode)) {
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT)
      return fail(error, errnoText("cannot remove", tmp));
    note = "removed '" + tmp + "' left by an interrupted save; '" + path +
           "' holds the last complete save";
    return true;
  }
  // Not something a save of ours leaves: kept for whoever put it there, out of the way.
  std::string why;
  const std::string aside = moveFileAside(tmp, &why);
  if (aside.empty()) return fail(error, "'" + tmp + "' is in the way and cannot be moved: " + why);
  note = "'" + tmp + "' was not a regular file; moved it to '" + aside + "'";
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view data, std::string* error) {
  const std::string tmp = temporaryPathFor(path);
  // A regular leftover is an earlier cut-off write of ours and goes quietly; anything else
  // standing there is worth a line.
  struct stat st {};
  const bool foreign = ::lstat(tmp.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  std::string note;
  if (!clearTemporaryPath(path, note, error)) return false;
  if (foreign) Log::warning("Saving '" + path + "': " + note);
  // Created afresh: O_EXCL never opens an existing file or a link planted at the name.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail(error, errnoText("cannot create", tmp));

  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string msg = errnoText("cannot write", tmp);
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail(error, msg);
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0) {
    std::string msg = errnoText("cannot flush", tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(error, msg);
  }
  if (::close(fd) != 0) {
    std::string msg = errnoText("cannot close", tmp);
    ::unlink(tmp.c_str());
    return fail(error, msg);
  }

  if (auto& hook = interruptHook()) {
    try {
      hook(tmp);
    } catch (const std::exception& e) {
      return fail(error, std::string("write of '") + path + "' interrupted: " + e.what());
    }
  }

  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string msg = errnoText("cannot replace", path);
    ::unlink(tmp.c_str());
    return fail(error, msg);
  }
  syncFolderOf(path);
  return true;
}

}  // namespace engine
