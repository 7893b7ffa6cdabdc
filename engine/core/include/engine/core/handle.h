#pragma once
// Weak handles. Every scene object and component has a slot in one process-wide table; a
// Ref<T> holds (slot, generation) and reads as null as soon as the target is destroyed.
// The table is not synchronised: objects are made and destroyed on the engine's thread only,
// and making one elsewhere throws std::logic_error.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct HandleSlot {
  Object* ptr = nullptr;
  uint32_t generation = 1;
};
// The table never shrinks, so a handle stays safe to test even after the engine is gone.
std::vector<HandleSlot>& handleSlots();
uint32_t acquireSlot(Object* object);
void releaseSlot(uint32_t index);
// Objects, components and this table belong to the thread of the current engine. False, with
// an error naming `call` logged, anywhere else; true when no engine exists.
bool onEngineThread(const char* call);
}  // namespace detail

// Base of everything a Ref can point to.
class Object {
 public:
  Object();
  Object(const Object&);             // a copy is a new object with its own slot
  Object& operator=(const Object&);  // keeps this object's own slot
  virtual ~Object();

  uint32_t handleIndex() const { return slot_; }
  uint32_t handleGeneration() const { return detail::handleSlots()[slot_].generation; }
  // A unique, never reused id (slot and generation), handy as a map key.
  uint64_t instanceId() const { return (uint64_t(handleGeneration()) << 32) | slot_; }

 private:
  uint32_t slot_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT(google-explicit-constructor): a pointer is a natural handle
    static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs T derived from engine::Object");
    if (object) {
      index_ = object->handleIndex();
      generation_ = object->handleGeneration();
      ptr_ = object;
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other)
      : ptr_(other.ptr_), index_(other.index_), generation_(other.generation_) {}

  // Null when never set or when the target was destroyed. The typed pointer is kept beside
  // the slot, so reading works where T is only declared.
  T* get() const {
    if (generation_ == 0) return nullptr;
    return detail::handleSlots()[index_].generation == generation_ ? ptr_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }

  // Down-cast; null when the target is not a U.
  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  void reset() { ptr_ = nullptr, index_ = 0, generation_ = 0; }
  // Same target (or both never set); a destroyed target still compares by identity.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return index_ == other.index_ && generation_ == other.generation_;
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  uint64_t key() const { return (uint64_t(generation_) << 32) | index_; }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0: never set
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  size_t operator()(const engine::Ref<T>& r) const noexcept {
    return std::hash<uint64_t>()(r.key());
  }
};
