#pragma once
// Localization on a fresh engine: the test's own settings, text tables in its resource
// folder, the device language set per case, and every static of the subsystem reset.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/native_bridge.h"
#include "engine/platform/preferences.h"
#include "engine/platform/web_request.h"
#include "quarn/localization/languages.h"
#include "quarn/localization/loadable_lang_text.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/scenes/scene_hooks.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn_fixture.h"

namespace Quarn::testing {

// An https server on the loopback interface with a certificate made for the test: each path
// answers with a status and a body; a path marked held waits until it is released.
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
        ++hits[req.path];
        a = answers.count(req.path) ? answers[req.path] : Answer{404, "not here"};
      }
      const auto start = std::chrono::steady_clock::now();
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
    return hits[path];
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
  std::atomic<bool> released{false};
};

class LocalizationTest : public QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    ResetLocalization();
  }
  void TearDown() override {
    ResetLocalization();
    QuarnTest::TearDown();
  }
  static void ResetLocalization() {
    LocalizationManager::Reset();
    SceneLoaderBase::Reset();
    SceneHooks::Reset();
    LoadableLangText::SetTrustedCertificates("");
    engine::NativeBridge::clear();
  }

  // Settings with these languages and a JSON text path (prefix + lower-case name).
  void Project(const std::vector<Language>& languages,
               TextFormat format = TextFormat::JsonSingleRoot,
               const std::string& prefix = "LanguageText/Text") {
    std::string list;
    for (Language l : languages) list += (list.empty() ? "\"" : ", \"") + EnumName(l) + "\"";
    UseSettings("{\"available_languages\": [" + list + "], \"locale_text_format\": \"" +
                EnumName(format) + "\", \"localized_text_path\": {\"prefix\": \"" + prefix +
                "\", \"postfix\": \"\"}}");
  }
  // A JSON table of one entry per (key, text) pair in the resource folder.
  void Table(const std::string& lowerName,
             const std::vector<std::pair<std::string, std::string>>& entries) {
    std::filesystem::create_directories(dir() / "assets" / "Resources" / "LanguageText");
    std::ofstream(dir() / "assets" / "Resources" / "LanguageText" / ("Text" + lowerName + ".json"))
        << Json(entries);
  }
  static std::string Json(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string data;
    for (const auto& [k, t] : entries)
      data += (data.empty() ? "" : ", ") + ("{\"key\": \"" + k + "\", \"text\": \"" + t + "\"}");
    return "{\"data\": [" + data + "]}";
  }
  static void Device(int language) {
    engine::Application::setDeviceLanguage(engine::DeviceLanguage(language));
  }
  // Steps frames, with a little real time between them, until `done` (false after `seconds`).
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
  static int SavedChoice() {
    return engine::Preferences::shared().getInt(Languages::settings_lang_pref, -1);
  }
};

// The same with a web client on the engine and an https server to download from.
class LocalizationWebTest : public LocalizationTest {
 protected:
  void SetUp() override {
    LocalizationTest::SetUp();
    client = std::make_unique<engine::WebClient>();
    engine().addSystem(client.get());
    server = std::make_unique<TlsServer>(dir());
    ASSERT_TRUE(server->ok) << "the openssl command could not make a certificate";
    LoadableLangText::SetTrustedCertificates(server->cert);
  }
  void TearDown() override {
    server.reset();
    engine().removeSystem(client.get());
    client.reset();
    LocalizationTest::TearDown();
  }
  std::unique_ptr<engine::WebClient> client;
  std::unique_ptr<TlsServer> server;
};

}  // namespace Quarn::testing
