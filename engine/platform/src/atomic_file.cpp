#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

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

std::string moveFileAside(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string aside = path + ".corrupt";
  for (int i = 1; fs::exists(aside, ec) && i < 1000; ++i)
    aside = path + ".corrupt." + std::to_string(i);
  fs::rename(path, aside, ec);
  if (!ec) return aside;
  if (error) *error = ec.message();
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
