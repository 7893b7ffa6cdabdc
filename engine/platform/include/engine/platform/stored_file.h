#pragma once
// Reading back and appending to the files the game keeps (preferences, the analytics log and
// outbox), none of which it ever reads or writes through a symbolic link.
//
//   std::string text, why;
//   switch (readStoredFile(path, 16u << 20, text, why)) {
//     case StoredRead::Missing: break;                 // nothing kept yet
//     case StoredRead::Ok: use(text); break;
//     case StoredRead::TooLarge:                       // moved aside unread, see atomic_file.h
//     default: Log::warning(path + ": " + why);        // a link, a folder, no permission...
//   }
//
// Writing a whole file goes through writeFileAtomically (atomic_file.h).

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

enum class StoredRead {
  Ok,          // `text` holds the whole file
  Missing,     // no such file
  TooLarge,    // a regular file longer than the limit; nothing was read
  NotAFile,    // a symbolic link, a folder, a pipe or a device: never opened
  Unreadable,  // a regular file that cannot be opened or read (permissions, I/O error)
};

// Reads the regular file at `path` (not through a link) when it holds at most `maxBytes`.
// On anything but Ok and Missing, `why` says what was found ("it is a symbolic link",
// "it holds 104857600 bytes, more than 16777216", "cannot open it: Permission denied").
StoredRead readStoredFile(const std::string& path, uint64_t maxBytes, std::string& text,
                          std::string& why);

// Opens `path` for appending (created when absent, emptied first when `truncate`), refusing a
// symbolic link or anything but a regular file. Null with `why` set when refused or failed;
// `size`, when given, receives the file's length after opening.
std::FILE* openStoredFileForAppend(const std::string& path, bool truncate, std::string& why,
                                   uint64_t* size = nullptr);

}  // namespace engine
