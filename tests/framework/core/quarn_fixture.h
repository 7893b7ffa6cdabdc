#pragma once
// A fresh engine with the framework core's process-wide state reset before and after.

#include "engine_fixture.h"
#include "quarn/core.h"

namespace Quarn::testing {

class QuarnTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    ResetFrameworkCore();
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    ResetFrameworkCore();
  }
  // Serves "ProjectSettings" from `json` instead of the resource folder.
  static void UseSettings(std::string json) {
    Host::setResourceLoader([json](std::string_view name) -> std::optional<std::string> {
      if (name == QuarnSettings::kResourceName) return json;
      return std::nullopt;
    });
  }
};

}  // namespace Quarn::testing
