#pragma once
// Key/value preferences: ints, floats and strings kept in one JSON file.
//
//   auto& prefs = Preferences::shared();           // <persistent data>/prefs.json
//   prefs.setInt("vibroEnabled", 0);
//   float volume = prefs.getFloat("musicVolume", 1.0f);
//   prefs.save();                                   // also done on pause, focus loss and quit
//   prefs.saveInBackground();                       // during play: the disk write off-thread
//
// A key holds one value of one kind; setting another kind replaces it, and reading it as the
// wrong kind answers the default. Saving replaces the file atomically (see atomic_file.h), so
// a crash during a save leaves the previous file readable. A file that cannot be parsed is
// moved aside as "<file>.corrupt", or "<file>.corrupt.N" with the first free N: an aside copy
// is never overwritten or deleted. A warning names both files, and the store starts empty.
// So is a file larger than `PreferencesOptions::maxFileBytes` (16 MB), unread: nothing the
// game stores comes near it, and every save would have to carry it. Warnings quote at most
// a short excerpt of what they found.
// Numbers are written in the invariant format; floats read back bit for bit.
// Safe to call from any thread (one lock), though the game uses it from the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

struct PreferencesOptions {
  // A file longer than this is moved aside unread and the store starts empty.
  uint64_t maxFileBytes = 16ull << 20;
  // Starts the background writer; may throw (std::system_error) when no thread can be had,
  // and the save is then written on the calling thread. Empty: a std::thread.
  std::function<std::thread(std::function<void()>)> startThread;
};

class Preferences {
 public:
  // Opens (reads) the file now; a missing file is an empty store.
  explicit Preferences(std::string filePath, PreferencesOptions options = {});
  ~Preferences();  // waits for a background write still under way
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // The game's store, in the persistent data folder, opened on first use.
  static Preferences& shared();
  static bool sharedOpen();  // whether shared() was opened (quit saves only then)
  // Forgets the shared store without saving, so the next shared() reopens it (tests, or a
  // change of data folder before anything was read).
  static void closeShared();
  static constexpr const char* kFileName = "prefs.json";

  int getInt(const std::string& key, int defaultValue = 0) const;
  float getFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);
  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  void deleteAll();

  // Writes the file when something changed since it was read or last saved. Returns false
  // (and logs an error naming the file) when the write failed; the values stay in memory
  // and the next save tries again.
  bool save();
  // The same save with the disk work (write, flush, rename) on a writer thread: the caller pays
  // only for turning the values into text (a flush to the disk takes milliseconds, a frame
  // cannot afford it). Writes happen in order; a newer text waiting replaces an older one that
  // has not started. A failed write is logged by the next save or flush() and leaves the store
  // unsaved, so the next save tries again. save() waits for the writer first. When the writer
  // thread cannot be started, this save is written on the calling thread (and the next one
  // tries to start it again).
  void saveInBackground();
  // Waits until the writer is idle; false when its last write failed.
  bool flush();
  bool unsaved() const;
  const std::string& path() const { return path_; }
  std::vector<std::string> keys() const;

 private:
  using Value = std::variant<int, float, std::string>;
  struct Writer;
  void load();
  void moveAside(const std::string& reason);
  std::string fileText() const;  // under mutex_
  void writerLoop(Writer& w);

  std::string path_;
  PreferencesOptions options_;
  mutable std::mutex mutex_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
  std::unique_ptr<Writer> writer_;  // started by the first saveInBackground
};

// Saves the shared preferences when the application is paused, loses focus or quits, after
// every component's callback has run (so what they stored there is on disk too).
class PreferencesSystem : public System {
 public:
  void onPause(bool paused) override;
  void onFocus(bool focused) override;
  void onQuit() override;
};

}  // namespace engine
