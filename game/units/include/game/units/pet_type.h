#pragma once
// The pet kinds. The numbers are stored in saves and data, so they never change.

#include <cstdint>
#include <optional>
#include <string_view>

namespace petshop {

enum class PetType : int32_t {
  Hamster = 0,
  Cat = 1,
  penguin = 2,
  dog = 3,
  piggy = 4,
  panda = 5,
  Parrot = 6,
  Kangaroo = 7,
};

inline constexpr int kPetTypeCount = 8;

// The member name as written above ("Hamster", "penguin", ...).
constexpr std::string_view PetTypeName(PetType t) {
  switch (t) {
    case PetType::Hamster:
      return "Hamster";
    case PetType::Cat:
      return "Cat";
    case PetType::penguin:
      return "penguin";
    case PetType::dog:
      return "dog";
    case PetType::piggy:
      return "piggy";
    case PetType::panda:
      return "panda";
    case PetType::Parrot:
      return "Parrot";
    case PetType::Kangaroo:
      return "Kangaroo";
  }
  return {};
}

// The kind whose member name is `name`; nothing for an unknown name.
constexpr std::optional<PetType> PetTypeFromName(std::string_view name) {
  for (int i = 0; i < kPetTypeCount; ++i)
    if (PetTypeName(PetType(i)) == name) return PetType(i);
  return std::nullopt;
}

}  // namespace petshop
