#pragma once
// Localization on a fresh engine: the test's own settings, text tables in its resource
// folder, the device language set per case, and every static of the subsystem reset.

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
#include "tls_test_server.h"

namespace Quarn::testing {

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
