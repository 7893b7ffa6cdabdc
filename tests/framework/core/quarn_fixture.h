#pragma once
// A fresh engine with the framework core's process-wide state reset before and after, the
// platform back to a desktop player, and the data folder and resource folder in a temporary
// folder of the test's own.

#include <filesystem>
#include <fstream>

#include "engine/data/resources.h"
#include "engine_fixture.h"
#include "quarn/core.h"

namespace Quarn::testing {

class QuarnTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() / (std::string("quarn-core-") + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "assets" / "Resources");
    previousRoot_ = engine::Resources::root();
    engine::Resources::setRoot(dir_ / "assets");
    engine::Application::reset();
    engine::Folders::setDataDir((dir_ / "home").string());
    engine::Preferences::closeShared();
    ResetFrameworkCore();
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    ResetFrameworkCore();
    engine::Preferences::closeShared();
    engine::Folders::reset();
    engine::Application::reset();
    engine::Resources::setRoot(previousRoot_);
    std::filesystem::remove_all(dir_);
  }
  // Writes the test's "ProjectSettings" resource.
  void UseSettings(const std::string& json) {
    std::ofstream(dir_ / "assets" / "Resources" / "ProjectSettings.json") << json;
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previousRoot_;
};

}  // namespace Quarn::testing
