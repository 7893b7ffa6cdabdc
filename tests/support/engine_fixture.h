#pragma once
// A test fixture with a fresh engine: build a small scene in code, step frames, inspect.
//
//   TEST_F(EngineTest, Example) {
//     auto* o = create("Hero");
//     auto* c = o->addComponent<Mover>();
//     step(10);
//     EXPECT_GT(o->transform().position().x, 0);
//   }

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core.h"

namespace engine::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Layers::reset();
    engine_ = std::make_unique<Engine>(EngineConfig{seed(), true});
    runner_ = std::make_unique<HeadlessRunner>(*engine_, dt());
  }
  void TearDown() override {
    runner_.reset();
    engine_.reset();
  }
  virtual uint64_t seed() const { return 1; }
  virtual float dt() const { return 1.0f / 60.0f; }

  Engine& engine() { return *engine_; }
  SceneObject* create(std::string name, SceneObject* parent = nullptr) {
    return engine_->createObject(std::move(name), parent);
  }
  void step(uint64_t frames = 1) { runner_->run(frames); }
  void stepSeconds(double seconds) { runner_->runSeconds(seconds); }
  HeadlessRunner& runner() { return *runner_; }
  // Steps frames, with a little real time between them, until `done` (false after `seconds` of
  // real time): for work that finishes on other threads, such as web requests and plug-ins.
  template <class F>
  bool StepUntil(F done, double seconds = 10) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds))
        return false;
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<HeadlessRunner> runner_;
};

}  // namespace engine::testing
