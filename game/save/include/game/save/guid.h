#pragma once
// The save key of an object that exists several times in a level (aviaries, tomato beds,
// collection displays). Each `_guid` is authored in the level and must be unique and stable.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core.h"

namespace petshop {

class GUID : public engine::Component {
 public:
  std::string _guid;
  const std::string& guid() const { return _guid; }

  // Every GUID component alive (added on creation, removed when destroyed).
  static std::vector<GUID*>& dic();
  // The object of the first registered component with this key, or null.
  static engine::SceneObject* Get(std::string_view guid);

  void onCreate() override;
  void onDestroy() override;
  const char* typeName() const override { return "GUID"; }
};

}  // namespace petshop
