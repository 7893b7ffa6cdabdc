#pragma once
// The save map: string keys to string values, kept in the order keys were first written
// (keys read from a previous save first, in their stored order). Keys are never removed.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace petshop {

class VarStorage {
 public:
  // The stored value, or "" when the key is absent.
  const std::string& operator[](std::string_view key) const;
  const std::string& Get(std::string_view key) const { return (*this)[key]; }
  // Adds or replaces the value.
  void Set(std::string_view key, std::string value);
  bool Contains(std::string_view key) const;
  size_t size() const { return keys_.size(); }

  // Serialised lists: filled from the map before writing; the map is rebuilt from them after
  // reading. Only the pairs present in both lists are kept; a repeated key keeps its first
  // position and its last value.
  std::vector<std::string> _keys;
  std::vector<std::string> _values;
  void BeforeSerialize();
  void AfterDeserialize();

 private:
  std::vector<std::string> keys_;  // insertion order
  std::unordered_map<std::string, std::string> data_;
};

}  // namespace petshop
