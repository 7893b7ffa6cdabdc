#pragma once
// The store services on a fresh engine: a web client, an https server on the loopback
// interface standing in for the stores (its certificate made for the test), store settings
// that point every store address at it, and every static of the store code reset.

#include <string>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/web_request.h"
#include "quarn/ads/application_info.h"
#include "quarn/ads/last_page_ad.h"
#include "quarn/ads/store_pages.h"
#include "quarn/ads/store_requests.h"
#include "quarn/core/store_settings.h"
#include "quarn_fixture.h"
#include "store_fixture_pages.h"
#include "tls_test_server.h"

namespace Quarn::testing {

inline std::string Fixture(const std::string& name) {
  return StoreFixture(PETSHOP_SOURCE_DIR "/tests/framework/ads/fixtures", name);
}

class StoreTest : public QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    ResetStore();
    engine::Application::setBundleIdentifier("com.petshop.game");
    engine::Application::setDeviceLanguage(engine::DeviceLanguage::English);
    client = std::make_unique<engine::WebClient>();
    engine().addSystem(client.get());
    server = std::make_unique<TlsServer>(dir());
    ASSERT_TRUE(server->ok) << "the openssl command could not make a certificate";
    StoreSettings s;
    const std::string root = server->Root();  // ends in '/'
    s.android_store_url = root;
    s.ios_store_url = root.substr(0, root.size() - 1);
    s.ios_lookup_url = s.ios_store_url;
    s.ca_file = server->cert;
    StoreSettings::Set(s);
  }
  void TearDown() override {
    server.reset();
    engine().removeSystem(client.get());
    client.reset();
    ResetStore();
    QuarnTest::TearDown();
  }
  static void ResetStore() {
    ApplicationInfo::Reset();
    LastPageAd::Reset();
    StoreSettings::Reset();
  }
  // The shipped record of the running application for `platform`, as a resource.
  void Resource(const std::string& name, const std::string& json) {
    std::ofstream(dir() / "assets" / "Resources" / (name + ".json")) << json;
  }
  // Steps frames, with a little real time between them, until `done` (false after 10 s).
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
  // Steps until the web client has nothing in flight.
  bool StepUntilIdle() {
    return StepUntil([&] { return client->pendingCount() == 0; });
  }

  std::unique_ptr<engine::WebClient> client;
  std::unique_ptr<TlsServer> server;
};

}  // namespace Quarn::testing
