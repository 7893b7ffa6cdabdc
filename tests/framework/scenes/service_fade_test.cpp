#include "quarn/scenes/service_fade.h"

#include <gtest/gtest.h>

#include "quarn_fixture.h"

namespace Quarn {
namespace {

class ServiceFadeTest : public testing::QuarnTest {};

TEST_F(ServiceFadeTest, MissingTemplateStillCallsBack) {
  bool called = false;
  ServiceFade::FadeScreen(1, 0.5f, [&] { called = true; });
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace Quarn
