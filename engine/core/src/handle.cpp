/*
 * Gives each live object a numbered slot, so it can be referred to by slot and generation instead
 * of by address. Constructors take the slot most recently freed, or grow the table; the destructor
 * clears the pointer and moves the generation on.
 */
#include "engine/core/handle.h"

#include <atomic>
#include <stdexcept>

#include "engine/core/action.h"

namespace engine {
namespace detail {
namespace {
std::vector<uint32_t>& freeSlots() {
  static std::vector<uint32_t> f;
  return f;
}
}  // namespace

std::vector<HandleSlot>& handleSlots() {
  // Slot 0 is never handed out, so a zeroed Ref is always null.
  static std::vector<HandleSlot> slots(1);
  return slots;
}

uint32_t acquireSlot(Object* object) {
  auto& slots = handleSlots();
  auto& free = freeSlots();
  if (!free.empty()) {
    uint32_t index = free.back();
    free.pop_back();
    slots[index].ptr = object;
    return index;
  }
  slots.push_back({object, 1});
  return uint32_t(slots.size() - 1);
}

void releaseSlot(uint32_t index) {
  auto& slot = handleSlots()[index];
  slot.ptr = nullptr;
  // A reference that remembered generation 1 no longer matches once this makes it 2, even after
  // another object takes the slot.
  if (++slot.generation == 0) slot.generation = 1;  // 0 means "never set"
  freeSlots().push_back(index);
}

uint64_t nextActionId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace detail

namespace {
uint32_t acquireOnEngineThread(Object* object) {
  if (!detail::onEngineThread("creating an object or component"))
    throw std::logic_error("objects and components can only be created on the engine's thread");
  return detail::acquireSlot(object);
}
}  // namespace

Object::Object() : slot_(acquireOnEngineThread(this)) {}
// A copy is an object of its own with a new slot, and assignment leaves the target's slot as it
// is.
Object::Object(const Object&) : slot_(acquireOnEngineThread(this)) {}
Object& Object::operator=(const Object&) {
  return *this;
}
Object::~Object() {
  detail::releaseSlot(slot_);
}

}  // namespace engine
