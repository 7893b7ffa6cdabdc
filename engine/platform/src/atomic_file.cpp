#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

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
  if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot refuse to replace: check first (only this process writes here).
#endif
  std::error_code ec;
  if (std::filesystem::exists(to, ec)) {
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

bool writeFileAtomically(const std::string& path, std::string_view data, std::string* error) {
  const std::string tmp = temporaryPathFor(path);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
