/*
 * Makes a self-signed certificate, binds a free loopback port and serves GET requests from a
 * background thread until destruction. Handlers run on the server's threads while the test sets
 * answers and reads counts from its own, so the three maps share one mutex. Check ok before using
 * Root: if openssl fails, no server is created and port stays 0.
 */
#pragma once
// An https server on the loopback interface with a certificate made for the test (by the
// openssl command): each path answers with a status and a body; a path marked held waits
// until it is released. Link cpp-httplib and OpenSSL to use it.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Quarn::testing {

struct TlsServer {
  struct Answer {
    int status = 200;
    std::string body;
    bool held = false;
  };
  explicit TlsServer(const std::filesystem::path& folder)
      : cert((folder / "cert.pem").string()), key((folder / "key.pem").string()) {
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    ok = std::system(cmd.c_str()) == 0;
    if (!ok) return;
    server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      Answer a;
      {
        std::lock_guard lock(mutex);
        // Counted before the wait, so a test can see that a held request has arrived.
        ++hits[req.path];
        userAgents[req.path] = req.get_header_value("User-Agent");
        // Copied so that the wait below runs without the mutex; a held request would otherwise
        // block Set, Hits and the other paths.
        a = answers.count(req.path) ? answers[req.path] : Answer{404, "not here"};
      }
      const auto start = std::chrono::steady_clock::now();
      // A later Set can't free this request, since it reads its own copy; only released or the 5
      // second limit does.
      while (a.held && !released &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      res.status = a.status;
      res.set_content(a.body, "application/json");
    });
    server->set_keep_alive_max_count(1);
    port = server->bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TlsServer() {
    // Must come before stop and join, or join could wait out a held request's 5 seconds.
    released = true;
    if (!server) return;
    server->stop();
    thread.join();
  }
  void Set(const std::string& path, Answer a) {
    std::lock_guard lock(mutex);
    answers[path] = std::move(a);
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(mutex);
    // Inserts a zero for a path not yet requested, so even this read needs the lock.
    return hits[path];
  }
  std::string UserAgent(const std::string& path) {
    std::lock_guard lock(mutex);
    return userAgents[path];
  }
  std::string Root() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

  std::string cert, key;
  bool ok = false;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::map<std::string, Answer> answers;
  std::map<std::string, int> hits;
  std::map<std::string, std::string> userAgents;  // the last one seen per path
  // Frees all held paths at once; atomic because handlers poll it without the mutex.
  std::atomic<bool> released{false};
};

}  // namespace Quarn::testing
