#pragma once
// Replacing a file so that a crash at any moment leaves either the old or the new content.
//
// The data goes to "<path>.tmp" in the same folder, is flushed to the disk (fsync), and only
// then renamed over the old file; the folder is synced after the rename. A leftover temporary
// file means a write was cut short: the file itself is still the previous, complete version.
// The temporary file is created afresh (never opened through a link or reused); whatever else
// stands at its name, a folder or a link, is moved aside first and the write goes on.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Returns whether the file now holds `data`; otherwise `error` (when given) says why, the old
// file is untouched and the temporary file is removed.
bool writeFileAtomically(const std::string& path, std::string_view data,
                         std::string* error = nullptr);
std::string temporaryPathFor(const std::string& path);

// Clears "<path>.tmp" left by an earlier write: a regular file is removed; anything else (a
// folder, a link, a pipe) is moved aside with moveFileAside, never followed or deleted.
// Returns false with `error` set when the name could not be cleared. `note` receives a line
// saying what was found and done, or stays empty when nothing stood there.
bool clearTemporaryPath(const std::string& path, std::string& note, std::string* error = nullptr);

// Renames an unusable file to "<path>.corrupt" (or ".corrupt.1", ".corrupt.2", ... when that
// is taken), so that nothing is deleted and the next start finds no file. Returns the new
// name, or empty with `error` set when the rename failed. Another `suffix` (".old") keeps a
// file aside for another reason the same way.
std::string moveFileAside(const std::string& path, std::string* error = nullptr,
                          const std::string& suffix = ".corrupt");

// Called between the completed, synced temporary file and the rename, with the temporary
// path. Lets a test cut the write short there (by exiting the process, or by throwing, which
// writeFileAtomically reports as a failure and leaves the temporary file behind).
void setAtomicWriteInterruptHook(std::function<void(const std::string& temporaryPath)> hook);

}  // namespace engine
