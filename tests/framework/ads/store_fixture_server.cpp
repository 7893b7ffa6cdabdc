// A loopback server standing in for the Android store, for the test that runs the game
// against it.
//
//   store_fixture_server FIXTURES_DIR PORT_FILE [SECONDS]
//
// Serves on 127.0.0.1, on a free port that it writes to PORT_FILE once it listens: the
// developer page (GET /store/apps/dev) and the app page (GET /store/apps/details) made from
// the fixtures; stops after SECONDS (default 60) or at SIGTERM.

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "store_fixture_pages.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
  g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: store_fixture_server FIXTURES_DIR PORT_FILE [SECONDS]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string developer = Quarn::testing::AndroidDeveloperPage(
      Quarn::testing::StoreFixture(folder, "android_developer_page.html"));
  const std::string app = Quarn::testing::StoreFixture(folder, "android_app_page.html");
  if (app.empty()) {
    std::fprintf(stderr, "store_fixture_server: no fixtures in %s\n", argv[1]);
    return 1;
  }
  const double seconds = argc > 3 ? std::stod(argv[3]) : 60.0;
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);

  httplib::Server server;
  server.Get("/store/apps/dev", [&developer](const httplib::Request&, httplib::Response& res) {
    res.set_content(developer, "text/html");
  });
  server.Get("/store/apps/details", [&app](const httplib::Request&, httplib::Response& res) {
    res.set_content(app, "text/html");
  });
  server.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "store_fixture_server: cannot listen on 127.0.0.1\n");
    return 1;
  }
  std::thread thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::ofstream(argv[2]) << port << "\n";
  const auto start = std::chrono::steady_clock::now();
  while (!g_stop &&
         std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  server.stop();
  thread.join();
  return 0;
}
