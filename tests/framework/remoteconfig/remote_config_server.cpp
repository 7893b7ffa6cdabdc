// A loopback server for the game's remote values, for the test that runs the game against it.
//
//   remote_config_server VALUES.json PORT_FILE [SECONDS]
//
// Serves VALUES.json at GET /values on 127.0.0.1, on a free port that it writes to PORT_FILE
// once it listens, and stops after SECONDS (default 60) or at SIGTERM.

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
  g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: remote_config_server VALUES.json PORT_FILE [SECONDS]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "remote_config_server: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream body;
  body << in.rdbuf();
  const double seconds = argc > 3 ? std::stod(argv[3]) : 60.0;
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);

  httplib::Server server;
  const std::string values = body.str();
  server.Get("/values", [&values](const httplib::Request&, httplib::Response& res) {
    res.set_content(values, "application/json");
  });
  server.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "remote_config_server: cannot listen on the loopback interface\n");
    return 1;
  }
  std::thread listener([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  {
    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::ofstream(tmp) << port << '\n';
    std::rename(tmp.c_str(), argv[2]);  // the port file appears whole
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!g_stop && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  server.stop();
  listener.join();
  return 0;
}
