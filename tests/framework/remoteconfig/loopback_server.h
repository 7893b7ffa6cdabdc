/*
 * Runs an httplib server on its own thread and lets the test set the answer while it runs. The
 * constructor registers the handlers, binds a free port and returns once the server is running, so
 * url() is usable at once. answer() and the /values handler share status and body under one mutex,
 * because requests arrive on the server's threads.
 */
#pragma once
// A server on the loopback interface, plain or TLS: GET /values answers the status and body
// set last; GET /silent answers nothing until the server stops.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Quarn::testing {

struct LoopbackServer {
  explicit LoopbackServer(std::unique_ptr<httplib::Server> s) : server(std::move(s)) {
    server->Get("/values", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.status = status;
      res.set_content(body, "application/json");
    });
    server->Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      res.set_content("{}", "application/json");
    });
    server->set_keep_alive_max_count(1);
    port = server->bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // Set before stop(): a /silent handler leaves its loop only on this flag, and join() would
    // otherwise wait for it forever.
    release = true;
    server->stop();
    thread.join();
  }
  void answer(int code, std::string text) {
    std::lock_guard lock(mutex);
    status = code;
    body = std::move(text);
  }
  std::string url(const std::string& path, const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
  }

  std::unique_ptr<httplib::Server> server;
  std::mutex mutex;
  int status = 200;
  std::string body;
  std::atomic<bool> release{false};
  int port = 0;
  std::thread thread;
};

}  // namespace Quarn::testing
