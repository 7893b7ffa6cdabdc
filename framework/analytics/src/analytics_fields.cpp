/*
 * Reads typed event values back as numbers or text, and keeps named parameters in the order they
 * were added. Names stay unique because both ways of adding one scan the list first, so each
 * lookup costs time linear in its length.
 */
#include "quarn/analytics/analytics_fields.h"

#include <charconv>

#include "quarn/core/catched_exception.h"

namespace Quarn {

namespace {
template <class F>
std::string shortest(F number) {
  char buffer[64];
  // Without a format argument std::to_chars writes the shortest text that reads back as the same
  // number, whatever the locale. Formatting in the value's own type matters: 0.1f gives "0.1", but
  // widened to double first it would give "0.10000000149011612".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, result.ptr);
}
}  // namespace

int64_t AnalyticsValue::asInt64() const {
  switch (kind()) {
    case Kind::Int32:
      return std::get<int32_t>(value_);
    case Kind::Int64:
      return std::get<int64_t>(value_);
    default:
      return 0;
  }
}

double AnalyticsValue::asDouble() const {
  switch (kind()) {
    case Kind::Float:
      return std::get<float>(value_);
    case Kind::Double:
      return std::get<double>(value_);
    case Kind::Int32:
    case Kind::Int64:
      return double(asInt64());
    default:
      return 0;
  }
}

std::string AnalyticsValue::text() const {
  switch (kind()) {
    case Kind::Absent:
      return {};
    case Kind::Text:
      return std::get<std::string>(value_);
    case Kind::Int32:
      return std::to_string(std::get<int32_t>(value_));
    case Kind::Int64:
      return std::to_string(std::get<int64_t>(value_));
    case Kind::Float:
      return shortest(std::get<float>(value_));
    case Kind::Double:
      return shortest(std::get<double>(value_));
    case Kind::Object:
      return std::get<Object>(value_).text;
  }
  return {};
}

AnalyticsFields::AnalyticsFields(std::initializer_list<Entry> entries) {
  for (const auto& e : entries) Add(e.first, e.second);
}

void AnalyticsFields::Add(std::string name, AnalyticsValue value) {
  // Checked before the append, so a throw leaves the list as it was.
  if (Contains(name))
    throw ArgumentException("An item with the same key has already been added. Key: " + name,
                            "name");
  entries_.emplace_back(std::move(name), std::move(value));
}

void AnalyticsFields::Set(std::string name, AnalyticsValue value) {
  for (auto& e : entries_)
    if (e.first == name) {
      e.second = std::move(value);
      return;
    }
  entries_.emplace_back(std::move(name), std::move(value));
}

const AnalyticsValue* AnalyticsFields::Find(std::string_view name) const {
  // The result points into the vector, so a later Add, or a Set that appends, may reallocate and
  // leave it dangling.
  for (const auto& e : entries_)
    if (e.first == name) return &e.second;
  return nullptr;
}

}  // namespace Quarn
