#pragma once
// What an object with something to keep implements: it writes its values into the save map
// when asked and reads them back on its own first frame.

namespace petshop {

class ISaveable {
 public:
  virtual ~ISaveable() = default;
  virtual void StoreData() = 0;
  virtual void RestoreData() = 0;
};

}  // namespace petshop
