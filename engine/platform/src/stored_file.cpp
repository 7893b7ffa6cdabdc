#include "engine/platform/stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// What a path that is not a regular file is, for messages.
std::string kindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "it is a symbolic link";
  if (S_ISDIR(mode)) return "it is a folder";
  return "it is not a regular file";
}

std::string errnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

StoredRead readStoredFile(const std::string& path, uint64_t maxBytes, std::string& text,
                          std::string& why) {
  text.clear();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return StoredRead::Missing;
    why = errnoText("cannot look at it");
    return StoredRead::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    why = kindOf(st.st_mode);
    return StoredRead::NotAFile;
  }
  // O_NOFOLLOW and O_NONBLOCK: a link or a pipe put there since the look is refused, not
  // followed or waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) {
      why = "it is a symbolic link";
      return StoredRead::NotAFile;
    }
    why = errnoText("cannot open it");
    return StoredRead::Unreadable;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
    ::close(fd);
    return StoredRead::NotAFile;
  }
  if (uint64_t(st.st_size) > maxBytes) {
    why = "it holds " + std::to_string(uint64_t(st.st_size)) + " bytes, more than the limit of " +
          std::to_string(maxBytes);
    ::close(fd);
    return StoredRead::TooLarge;
  }
  text.resize(size_t(st.st_size));
  size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      // The file may have grown since fstat; read what is there, within the limit.
      if (text.size() >= maxBytes) break;
      text.resize(std::min<uint64_t>(maxBytes, text.size() + 65536));
    }
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = errnoText("cannot read it");
      ::close(fd);
      text.clear();
      return StoredRead::Unreadable;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  ::close(fd);
  text.resize(done);
  return StoredRead::Ok;
}

std::FILE* openStoredFileForAppend(const std::string& path, bool truncate, std::string& why,
                                   uint64_t* size) {
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                    (truncate ? O_TRUNC : 0);
  struct stat st {};
  // Looked at first, so that O_TRUNC never empties something that is not ours to empty.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why = kindOf(st.st_mode);
    return nullptr;
  }
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    why = errno == ELOOP ? "it is a symbolic link" : errnoText("cannot open it");
    return nullptr;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
    ::close(fd);
    return nullptr;
  }
  // Back to blocking writes: O_NONBLOCK was only there to refuse a pipe without waiting.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "ab");
  if (!f) {
    why = errnoText("cannot open it");
    ::close(fd);
    return nullptr;
  }
  if (size) *size = uint64_t(st.st_size);
  return f;
}

}  // namespace engine
