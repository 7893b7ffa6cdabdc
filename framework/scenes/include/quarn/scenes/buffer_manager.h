#pragma once
// A process-wide key-value store for handing objects from one scene to the next.
//
//   BufferManager::SetVar("reward", 250);
//   int reward = BufferManager::GetVar<int>("reward", 0);  // 0 when absent or not an int

#include <any>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quarn {

class BufferManager {
 public:
  static void SetVar(const std::string& key, std::any value) {
    if (!buffer) buffer = std::make_unique<std::unordered_map<std::string, std::any>>();
    (*buffer)[key] = std::move(value);
  }
  // The stored value when present and of type T; otherwise `defVar`.
  template <class T>
  static T GetVar(const std::string& key, T defVar = T{}) {
    if (!buffer) return defVar;
    auto it = buffer->find(key);
    if (it == buffer->end()) return defVar;
    if (const T* value = std::any_cast<T>(&it->second)) return *value;
    return defVar;
  }
  // The table is dropped once empty (and made again by the next SetVar).
  static void RemoveVar(const std::string& key) {
    if (!buffer) return;
    buffer->erase(key);
    if (buffer->empty()) buffer.reset();
  }

  // Null when empty.
  static inline std::unique_ptr<std::unordered_map<std::string, std::any>> buffer;
};

}  // namespace Quarn
