#include "engine/platform/preferences.h"

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "browser.h"
#include "engine/core/log.h"
#include "engine/core/threading.h"
#include "engine/data/json_excerpt.h"
#include "engine/data/json_text.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/folders.h"
#include "engine/platform/stored_file.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormat = 1;
// The file is three levels deep ({"values": {key: {kind: value}}}); anything much deeper is
// not ours and is refused before it is built.
constexpr size_t kMaxDepth = 16;

std::unique_ptr<Preferences>& sharedSlot() {
  static std::unique_ptr<Preferences> slot;
  return slot;
}
// Guards the slot itself, that is opening, testing and closing the shared store. The values inside
// have their own mutex.
std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

// JSON has no NaN or infinities; they are kept as words.
json floatToJson(float f) {
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  return double(f);  // exact: every float is a double, and doubles are written round-trip
}

bool floatFromJson(const json& j, float& out) {
  if (j.is_number()) {
    const double d = j.get<double>();
    // Rejects numbers beyond float range, such as 1e39, since the largest float is about 3.4e38.
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
    // Gives back the saved float exactly: 0.1f is written as 0.10000000149011612 and narrows to
    // 0.1f again.
    out = float(d);
    return true;
  }
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "nan") return out = std::numeric_limits<float>::quiet_NaN(), true;
    if (s == "inf") return out = std::numeric_limits<float>::infinity(), true;
    if (s == "-inf") return out = -std::numeric_limits<float>::infinity(), true;
  }
  return false;
}

}  // namespace

// ---- shared store ---------------------------------------------------------------------------

Preferences& Preferences::shared() {
  std::lock_guard lock(sharedMutex());
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_unique<Preferences>(Folders::persistentData() + "/" + kFileName);
  return *slot;
}

bool Preferences::sharedOpen() {
  std::lock_guard lock(sharedMutex());
  return sharedSlot() != nullptr;
}

// References obtained from shared() dangle after this. The destructor finishes a queued background
// write but does not save other changes, so call save() first if they matter. The next shared()
// opens a new store from the folder then in force.
void Preferences::closeShared() {
  std::lock_guard lock(sharedMutex());
  sharedSlot().reset();
}

void PreferencesSystem::onPause(bool paused) {
  // The sharedOpen() test keeps a pause from opening a store, and reading its file, just to save
  // nothing. save() blocks, so the write has ended when the handler returns.
  if (paused && Preferences::sharedOpen()) Preferences::shared().save();
}

void PreferencesSystem::onFocus(bool focused) {
  if (!focused && Preferences::sharedOpen()) Preferences::shared().save();
}

void PreferencesSystem::onQuit() {
  if (Preferences::sharedOpen()) Preferences::shared().save();
}

// ---- reading the file -----------------------------------------------------------------------

struct Preferences::Writer {
  // Guards the fields below except the thread handle.
  std::mutex mutex;
  // Used in both directions: it wakes the thread for new text or a stop, and wakes flush() when a
  // write has ended.
  std::condition_variable changed;
  std::optional<std::string> pending;  // the newest text not yet taken by the thread
  bool busy = false;                   // a write is under way
  bool stop = false;
  bool failed = false;              // the last write failed (the values are unsaved again)
  std::vector<std::string> errors;  // logged on the caller's thread
  std::thread thread;
};

Preferences::Preferences(std::string filePath, PreferencesOptions options)
    : path_(std::move(filePath)), options_(std::move(options)) {
  load();
}

Preferences::~Preferences() {
  if (!writer_) return;
  {
    std::lock_guard lock(writer_->mutex);
    writer_->stop = true;  // the thread still writes what is pending, then ends
  }
  writer_->changed.notify_all();
  // Once the thread has ended, nothing else touches the errors, so they are read without the lock.
  writer_->thread.join();
  // The shared store goes at process exit, possibly after the log's own statics: say it on
  // standard error, which is still there.
  for (const std::string& e : writer_->errors) std::fprintf(stderr, "[error] %s\n", e.c_str());
}

void Preferences::load() {
  // A save cut short before its rename leaves its temporary file; the file itself is the last
  // complete one. Something else at that name is moved out of the way of every later save.
  std::string note, error;
  if (!clearTemporaryPath(path_, note, &error))
    Log::warning("Preferences: " + error + "; saves will fail until it is removed");
  else if (!note.empty())
    Log::warning("Preferences: " + note);

  std::string text, why;
  switch (readStoredFile(path_, options_.maxFileBytes, text, why)) {
    case StoredRead::Missing:
      return;
    case StoredRead::Ok:
      break;
    default:
      return moveAside(why);
  }

  json doc;
  if (!parseJsonText(text, doc, why, kMaxDepth))
    return moveAside("it is not valid JSON: " + textExcerpt(why, 160));
  text.clear();
  text.shrink_to_fit();
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object())
    return moveAside("it has no \"values\" object");
  if (doc.contains("format") && doc["format"] != kFormat)
    return moveAside("its format " + jsonExcerpt(doc["format"]) + " is not " +
                     std::to_string(kFormat));

  // One bad entry costs only that entry.
  for (auto& [key, entry] : doc["values"].items()) {
    auto skip = [&, &key = key](const std::string& why) {
      Log::warning("Preferences: '" + path_ + "': key '" + textExcerpt(key) + "' skipped: " + why);
    };
    if (!entry.is_object() || entry.size() != 1) {
      skip("expected {\"int\"|\"float\"|\"string\": value}");
      continue;
    }
    const auto first = entry.cbegin();
    const std::string& kind = first.key();
    const json& value = first.value();
    if (kind == "int") {
      if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int>::min() ||
          value.get<int64_t>() > std::numeric_limits<int>::max()) {
        skip("\"int\" needs a 32-bit integer, got " + jsonExcerpt(value));
        continue;
      }
      values_[key] = value.get<int>();
    } else if (kind == "float") {
      float f = 0;
      if (!floatFromJson(value, f)) {
        skip("\"float\" needs a number, got " + jsonExcerpt(value));
        continue;
      }
      values_[key] = f;
    } else if (kind == "string") {
      if (!value.is_string()) {
        skip("\"string\" needs a string, got " + jsonExcerpt(value));
        continue;
      }
      values_[key] = value.get<std::string>();
    } else {
      skip("unknown kind \"" + textExcerpt(kind) + "\"");
    }
  }
}

namespace {

bool writeStore(const std::string& path, const std::string& text, std::string* error) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const bool ok = writeFileAtomically(path, text, error);
  if (ok) browser::persistFiles();
  return ok;
}

std::string saveFailure(const std::string& error) {
  return "Preferences: saving failed, " + error + "; values are kept for the next save";
}

}  // namespace

void Preferences::moveAside(const std::string& reason) {
  values_.clear();
  // The first free name: earlier copies are the player's to keep and are never replaced.
  std::string error;
  const std::string aside = moveFileAside(path_, &error);
  if (aside.empty()) {
    Log::warning("Preferences: '" + path_ + "' is unusable (" + reason +
                 ") and could not be moved aside (" + error + "); starting with empty preferences");
    return;
  }
  Log::warning("Preferences: '" + path_ + "' is unusable (" + reason + "); moved to '" + aside +
               "' and starting with empty preferences");
}

// ---- values ---------------------------------------------------------------------------------

int Preferences::getInt(const std::string& key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if gives null when the key holds another type. Values are not converted, so a key set with
  // setFloat() reads as the default here.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float Preferences::getFloat(const std::string& key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string Preferences::getString(const std::string& key, const std::string& defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

void Preferences::setInt(const std::string& key, int value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
  // Set even when the new value equals the old one, so the next save writes the file again.
  dirty_ = true;
}

void Preferences::setFloat(const std::string& key, float value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
  dirty_ = true;
}

void Preferences::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
  dirty_ = true;
}

bool Preferences::hasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.count(key) != 0;
}

void Preferences::deleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  // erase() returns the number removed, so deleting an absent key causes no write.
  if (values_.erase(key)) dirty_ = true;
}

void Preferences::deleteAll() {
  std::lock_guard lock(mutex_);
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

std::vector<std::string> Preferences::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& [k, v] : values_) out.push_back(k);
  return out;
}

// False while a background write is still under way, because saveInBackground() clears the flag
// when it takes its snapshot. It turns true again if that write fails.
bool Preferences::unsaved() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

// ---- saving ---------------------------------------------------------------------------------

std::string Preferences::fileText() const {
  // The caller must hold mutex_, as save() and saveInBackground() do, since values_ is read here
  // without locking.
  json values = json::object();
  for (auto& [key, value] : values_) {
    if (auto* i = std::get_if<int>(&value))
      values[key] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&value))
      values[key] = {{"float", floatToJson(*f)}};
    else
      values[key] = {{"string", std::get<std::string>(value)}};
  }
  const json doc = {{"format", kFormat}, {"values", std::move(values)}};
  // Invalid UTF-8 in a string is replaced rather than failing the whole save.
  return doc.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

bool Preferences::save() {
  // It also settles dirty_: if a background write failed, the thread has set the flag again by the
  // time flush() returns, and those values are written below.
  flush();  // in order: a background write must not land after this one
  std::lock_guard lock(mutex_);
  if (!dirty_) return true;
  std::string error;
  // mutex_ stays held during the write, so no setter can slip in a change that clearing dirty_
  // would then lose. Getters and setters on other threads wait meanwhile.
  if (!writeStore(path_, fileText(), &error)) {
    Log::error(saveFailure(error));
    return false;
  }
  dirty_ = false;
  return true;
}

void Preferences::saveInBackground() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    if (!dirty_) return;
    text = fileText();
    dirty_ = false;  // set again if the write fails
  }
  // Without a writer thread the write is done here; a failed one leaves the store dirty.
  auto writeHere = [&] {
    std::string error;
    if (writeStore(path_, text, &error)) return;
    {
      std::lock_guard lock(mutex_);
      dirty_ = true;
    }
    Log::error(saveFailure(error));
  };
  if (!writer_ && !kThreadsAvailable) {  // no threads in this build
    writeHere();
    return;
  }
  if (!writer_) {
    auto writer = std::make_unique<Writer>();
    Writer* w = writer.get();
    try {
      auto loop = [this, w] { writerLoop(*w); };
      writer->thread = options_.startThread ? options_.startThread(loop) : std::thread(loop);
    } catch (const std::exception& e) {
      // No thread to be had (the process is at its limit): this save costs the caller the
      // disk write rather than being lost.
      Log::warning(std::string("Preferences: cannot start the writer thread (") + e.what() +
                   "); saving on this thread");
      writeHere();
      return;
    }
    writer_ = std::move(writer);
  }
  std::vector<std::string> errors;
  {
    std::lock_guard lock(writer_->mutex);
    writer_->pending = std::move(text);
    errors.swap(writer_->errors);
  }
  writer_->changed.notify_all();
  for (const std::string& e : errors) Log::error(e);
}

// Waits for queued background writes and returns whether the latest one succeeded. It does not
// write changes that were never handed to saveInBackground(); save() does that.
bool Preferences::flush() {
  if (!writer_) return true;
  std::vector<std::string> errors;
  bool ok = true;
  {
    std::unique_lock lock(writer_->mutex);
    writer_->changed.wait(lock, [&] { return !writer_->pending && !writer_->busy; });
    errors.swap(writer_->errors);
    ok = !writer_->failed;
  }
  for (const std::string& e : errors) Log::error(e);
  return ok;
}

void Preferences::writerLoop(Writer& w) {
  std::unique_lock lock(w.mutex);
  for (;;) {
    w.changed.wait(lock, [&] { return w.pending || w.stop; });
    if (!w.pending) return;
    const std::string text = std::move(*w.pending);
    w.pending.reset();
    w.busy = true;
    lock.unlock();
    std::string error;
    const bool ok = writeStore(path_, text, &error);
    if (!ok) {
      std::lock_guard values(mutex_);
      dirty_ = true;
    }
    lock.lock();
    w.busy = false;
    w.failed = !ok;
    if (!ok) w.errors.push_back(saveFailure(error));
    w.changed.notify_all();
  }
}

}  // namespace engine
