#pragma once
// What pets ask of the world around them: the hero, the level's aviaries and buyers. The game
// answers from its scene components; tests install a small world of their own.

#include "engine/core.h"
#include "game/units/pet_type.h"

namespace petshop {

class AIZone;
class Aviary;
class Buyer;
class Pet;

class PetWorld {
 public:
  virtual ~PetWorld() = default;

  // ---- the hero ----
  virtual bool HeroExists() const = 0;
  virtual engine::Vec3 HeroPosition() const = 0;
  // He carries a tomato and has room for another follower.
  virtual bool CanTame() const = 0;
  // As CanTame, and he is not firing already.
  virtual bool CanFireTomato() const = 0;
  virtual void FireStart() = 0;
  virtual void FireStop() = 0;
  virtual void FireTomato(Pet& pet) = 0;
  // The pet's place in the hero's following line, or -1.
  virtual int FollowIndex(const Pet& pet) const = 0;
  // The following pet at index i; null when out of range.
  virtual Pet* FollowPet(int i) const = 0;
  // The points of the aviary the hero last entered; null when none.
  virtual const AIZone* NearAviaryZone() const = 0;

  // ---- the level and its aviaries ----
  // List index of the first aviary of kind t, or -1.
  virtual int FirstAviaryIndex(PetType t) const = 0;
  virtual bool HasOpenAviary(PetType t) const = 0;
  virtual engine::Vec3 AviaryPosition(Aviary& av) const = 0;
  virtual void RemoveFromAviary(Aviary& av, Pet& pet) = 0;

  // ---- buyers ----
  virtual Aviary* BuyerAviary(Buyer& b) const = 0;
  virtual engine::SceneObject* BuyerPetHolder(Buyer& b) const = 0;
  virtual engine::Vec3 BuyerPosition(Buyer& b) const = 0;

  // The installed world, else the game's own.
  static PetWorld& Current();
  // Installs `w` (kept by the caller); null goes back to the game's own.
  static void Install(PetWorld* w);
};

}  // namespace petshop
