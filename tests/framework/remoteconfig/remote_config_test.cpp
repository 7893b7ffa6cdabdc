// Remote configuration through its static entry: when the callbacks run, which service a
// platform gets, the typed reads with their defaults and failures, the wait of a scene load,
// and the values reaching the engine's remote settings.

#include <fstream>

#include "engine/core/log.h"
#include "quarn/analytics/analytics_firebase.h"
#include "remote_config_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::ManualClient;
using testing::RemoteConfigTest;

// ---- when callbacks run -------------------------------------------------------------------

class RemoteConfigUpdateTest : public RemoteConfigTest {
 protected:
  // UsePhoneWith() comes after the base SetUp(), whose reset would otherwise drop the factory set
  // here.
  void SetUp() override {
    RemoteConfigTest::SetUp();
    UsePhoneWith(client);
  }
  // onMainThread can only turn from true to false, so one call on a wrong thread is remembered.
  // ManualClient completes on a thread of its own, which would show here if the service ran its
  // listeners directly from the completion.
  RemoteConfig::Callback counting() {
    return RemoteConfig::Callback([this] {
      ++runs;
      onMainThread = onMainThread && NextFrameCall::IsMainThread();
    });
  }
  std::shared_ptr<ManualClient> client = std::make_shared<ManualClient>();
  int runs = 0;
  bool onMainThread = true;
};

TEST_F(RemoteConfigUpdateTest, BeforeCompletionRunsOnceOnTheMainThreadAtTheFrameAfter) {
  RemoteConfig::Update(counting());
  ASSERT_EQ(client->waiting(), 1u);  // activation started with the service
  client->releaseOne();              // activated; fetching now
  // Two frames with the activation done and the fetch still held: activation alone does not
  // complete the update.
  step(2);
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(RemoteConfig::IsUpdated());
  client->releaseOne(/*success=*/false);  // a failed fetch still completes the update
  EXPECT_TRUE(RemoteConfig::IsUpdated());
  EXPECT_EQ(runs, 0) << "the worker only hands the listeners on";
  step();
  EXPECT_EQ(runs, 1);
  step(3);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(onMainThread);
}

TEST_F(RemoteConfigUpdateTest, AfterCompletionRunsAtOnce) {
  RemoteConfig::Update();
  // The first release ends the activation, which starts the fetch; the second ends the fetch and
  // with it the update.
  client->releaseOne();
  client->releaseOne();
  RemoteConfig::Update(counting());
  // No step() in between: once the update is complete, Update() calls the listener itself.
  EXPECT_EQ(runs, 1);
  step(2);
  EXPECT_EQ(runs, 1);
}

TEST_F(RemoteConfigUpdateTest, ARemovedListenerDoesNotRun) {
  const RemoteConfig::Callback listener = counting();
  RemoteConfig::Update(listener);
  RemoteConfig::Update(counting());
  // Removal is by the Callback that was added, hence the named variable. Both listeners raise one
  // counter, so a failed removal would show as 2.
  RemoteConfig::GetService()->RemoveOnUpdated(listener);
  client->releaseOne();
  client->releaseOne();
  step();
  EXPECT_EQ(runs, 1);
}

TEST_F(RemoteConfigUpdateTest, ASceneLoadWaitsUntilTheValuesAreReady) {
  RemoteConfig::UpdateWhileSceneLoading();
  EXPECT_TRUE(SceneLoaderBase::IsResourcesAreWaiting());
  const EnumeratorPtr wait = RemoteConfig::GetService()->GetEnumerator();
  ASSERT_TRUE(wait);
  // MoveNext() stays true while there is something to wait for and turns false once both
  // completions are released, just as progress goes from 0 to 1 and the scene loader stops
  // waiting.
  EXPECT_TRUE(wait->MoveNext());
  EXPECT_EQ(RemoteConfig::GetService()->progress(), 0.0f);
  client->releaseOne();
  client->releaseOne();
  EXPECT_FALSE(wait->MoveNext());
  EXPECT_EQ(RemoteConfig::GetService()->progress(), 1.0f);
  EXPECT_FALSE(SceneLoaderBase::IsResourcesAreWaiting());
}

TEST_F(RemoteConfigTest, InvalidServiceRunsAtOnceAndKeepsNoListener) {
  int runs = 0;
  RemoteConfig::Update(RemoteConfig::Callback([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(RemoteConfig::IsUpdated());
  IService& service = *RemoteConfig::GetService();
  EXPECT_FALSE(service.AddOnUpdated(RemoteConfig::Callback([&] { ++runs; })));
  step(2);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(service.identifier(), "RemoteConfig update");
  EXPECT_EQ(service.GetEnumerator(), nullptr);
  EXPECT_EQ(RemoteConfig::GetDictionary("milestones"), std::nullopt);
  // Nothing to wait for: the next scene load does not wait.
  RemoteConfig::UpdateWhileSceneLoading();
  EXPECT_FALSE(SceneLoaderBase::IsResourcesAreWaiting());
}

// ---- which service --------------------------------------------------------------------------

TEST_F(RemoteConfigTest, ServiceChoiceByPlatformAndHook) {
  struct Case {
    const char* name;
    engine::RuntimePlatform platform;
    enum { None, Registered, Throws, Null } hook;
    bool configService;
    bool logged;
  };
  // A desktop gets the InvalidService even with a hook, and nothing is logged. On a phone a
  // missing hook, a throwing one and one that returns null all end in the InvalidService too, but
  // each logs an exception entry. Only a phone with a working hook gets the ConfigService.
  const Case cases[] = {
      {"desktop, hook registered", engine::RuntimePlatform::DesktopPlayer, Case::Registered, false,
       false},
      {"android without hook", engine::RuntimePlatform::Android, Case::None, false, true},
      {"android with hook", engine::RuntimePlatform::Android, Case::Registered, true, false},
      {"ios, hook throws", engine::RuntimePlatform::IPhonePlayer, Case::Throws, false, true},
      {"ios, hook makes nothing", engine::RuntimePlatform::IPhonePlayer, Case::Null, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GetService() keeps its choice, so each case needs a reset first. The reset also clears the
    // default client, which is why the client is installed after it.
    testing::ResetRemoteConfig();
    RemoteConfigClient::SetDefaultInstance(std::make_shared<ManualClient>());
    engine::Application::setPlatform(c.platform);
    if (c.hook == Case::Registered) RegisterConfigService();
    if (c.hook == Case::Throws)
      RemoteConfig::SetServiceFactory([]() -> ServicePtr { throw std::runtime_error("no SDK"); });
    if (c.hook == Case::Null) RemoteConfig::SetServiceFactory([] { return ServicePtr(); });
    engine::LogCapture log;
    // service() only looks and creates nothing, so the choice is made by GetService() below,
    // inside the log capture.
    EXPECT_EQ(RemoteConfig::service(), nullptr);
    const ServicePtr chosen = RemoteConfig::GetService();
    EXPECT_EQ(dynamic_cast<ConfigService*>(chosen.get()) != nullptr, c.configService);
    EXPECT_EQ(dynamic_cast<InvalidService*>(chosen.get()) != nullptr, !c.configService);
    EXPECT_EQ(log.contains(LogLevel::Exception, "service could not be created"), c.logged);
    EXPECT_EQ(RemoteConfig::GetService(), chosen) << "kept for the run";
  }
}

// ---- typed reads ----------------------------------------------------------------------------

class RemoteConfigGettersTest : public RemoteConfigTest {
 protected:
  void SetUp() override {
    RemoteConfigTest::SetUp();
    // Filled before the service starts, because ManualClient locks only its own reads of the map.
    // "wide" exceeds the int32_t limit of 2147483647; "deep" is balanced JSON, but with 300 nested
    // arrays inside the object.
    client->values = {{"text", "hello"},
                      {"number", "42"},
                      {"signed", "+7"},
                      {"wide", "5000000000"},
                      {"words", "abc"},
                      {"fraction", "2.5"},
                      {"yes", "TRUE"},
                      {"no", "0"},
                      {"maybe", "perhaps"},
                      {"dict", R"({"int":9007199254740993,"real":2.5,"whole":3.0,"t":"x",)"
                               R"("flag":true,"list":[1,{"n":null}]})"},
                      {"array", "[1,2]"},
                      {"empty", ""},
                      {"broken", R"({"a":)"},
                      {"deep", R"({"a":)" + std::string(300, '[') + std::string(300, ']') + "}"}};
    UsePhoneWith(client);
    RemoteConfig::Update();
    client->releaseOne();
    client->releaseOne();
  }
  std::shared_ptr<ManualClient> client = std::make_shared<ManualClient>();
};

TEST_F(RemoteConfigGettersTest, IntegersBooleansAndTextsWithDefaultsAndFailures) {
  EXPECT_EQ(RemoteConfig::GetString("text", "d"), "hello");
  // The service's empty value answers an unknown key, not the caller's default.
  EXPECT_EQ(RemoteConfig::GetString("unknown", "d"), "");
  // The empty value reads as false and 0 here, while the stored text "" below makes GetInt() fall
  // back to the caller's -1: an unknown key counts as answered, an unreadable text as a failure.
  EXPECT_FALSE(RemoteConfig::GetBool("unknown", true));
  EXPECT_EQ(RemoteConfig::GetInt("unknown", 5), 0);

  struct IntCase {
    const char* key;
    bool readable;
    int32_t value;
  };
  // For the unreadable keys the table's value is not used: the default -1 comes back, or the read
  // throws when the third argument is true.
  for (const IntCase& c :
       {IntCase{"number", true, 42}, IntCase{"signed", true, 7}, IntCase{"wide", false, 0},
        IntCase{"words", false, 0}, IntCase{"fraction", false, 0}, IntCase{"empty", false, 0}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(RemoteConfig::GetInt(c.key, -1), c.readable ? c.value : -1);
    if (c.readable) {
      EXPECT_EQ(RemoteConfig::GetInt(c.key, -1, true), c.value);
    } else {
      EXPECT_ANY_THROW(RemoteConfig::GetInt(c.key, -1, true));
    }
  }
  // Letter case does not matter, and "0" is a real false that overrides the default true. "maybe"
  // is neither, so it gives the default or throws.
  EXPECT_TRUE(RemoteConfig::GetBool("yes"));
  EXPECT_FALSE(RemoteConfig::GetBool("no", true));
  EXPECT_TRUE(RemoteConfig::GetBool("maybe", true));
  EXPECT_ANY_THROW(RemoteConfig::GetBool("maybe", true, true));
}

TEST_F(RemoteConfigGettersTest, DictionariesKeepIntegersApartFromDoubles) {
  const std::optional<RemoteDictionary> d = RemoteConfig::GetDictionary("dict");
  ASSERT_TRUE(d);
  auto at = [&](const char* k) -> const auto& {
    return d->at(k).value;
  };
  // The value is 2^53 + 1; passing through a double would give 9007199254740992. The reverse holds
  // for "whole": written as 3.0, it stays a double although it has no fraction.
  EXPECT_EQ(std::get<int64_t>(at("int")), int64_t(9007199254740993));  // not rounded to a double
  EXPECT_EQ(std::get<double>(at("real")), 2.5);
  EXPECT_EQ(std::get<double>(at("whole")), 3.0);
  EXPECT_EQ(std::get<std::string>(at("t")), "x");
  EXPECT_TRUE(std::get<bool>(at("flag")));
  const auto& list = std::get<RemoteValue::List>(at("list"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::get<int64_t>(list[0].value), 1);
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(
      std::get<RemoteDictionary>(list[1].value).at("n").value));

  // Valid JSON is not enough: "array" has no object at the top, and "deep" nests too far. With no
  // default given, each of these failures is nullopt and not an exception.
  for (const char* nothing : {"array", "empty", "broken", "deep", "unknown", "text"}) {
    SCOPED_TRACE(nothing);
    EXPECT_EQ(RemoteConfig::GetDictionary(nothing), std::nullopt);
  }
}

TEST_F(RemoteConfigTest, InvalidServiceGivesDefaultsOrFailsNamingTheKey) {
  EXPECT_EQ(RemoteConfig::GetString("k", "d"), "d");
  EXPECT_EQ(RemoteConfig::GetInt("k", 3), 3);
  EXPECT_TRUE(RemoteConfig::GetBool("k", true));
  const RemoteDictionary fallback{{"a", RemoteValue{int64_t(1)}}};
  EXPECT_EQ(RemoteConfig::GetDictionary("k", fallback), fallback);
  try {
    // The third argument outranks the default: "d" is given, yet the read throws.
    RemoteConfig::GetString("missing key", "d", true);
    ADD_FAILURE() << "no failure";
  } catch (const RemoteConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("key not found: 'missing key'"), std::string::npos);
  }
}

// ---- the engine's remote settings -----------------------------------------------------------

TEST_F(RemoteConfigTest, ActivatedValuesReachTheRemoteSettingsAndTheScreenViewSampling) {
  // The previous run stored a sampling factor of 1 (every session reports screen views); the
  // built-in factor is 10 and the draw says "not this session" whenever it is asked.
  const std::string stored = (dir() / "stored.json").string();
  std::ofstream(stored) << R"({"\u0421uttingScreenViewEvent": 1, "other": "x"})";
  RemoteConfigClient::SetDefaultInstance(
      std::make_shared<LocalRemoteConfigClient>(RemoteConfigSettings{}, stored));
  AnalyticsFirebase::SetRandomDraw([](int32_t) { return 2; });
  // Subscribed before the update, so that the arrival of the settings can change
  // collectScreenView. The check for false gives the later check for true its meaning.
  AnalyticsFirebase::Subscribe();
  EXPECT_FALSE(AnalyticsFirebase::collectScreenView);

  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  RegisterConfigService();
  RemoteConfig::Update();
  // This client completes on its own worker, so the test steps frames until it has. The extra
  // step() lets work handed to the main thread run, since IsUpdated() can turn true before that
  // frame.
  ASSERT_TRUE(stepUntil([] { return RemoteConfig::IsUpdated(); }));
  step();
  EXPECT_EQ(engine::RemoteSettings::file(), stored);
  EXPECT_EQ(engine::RemoteSettings::getInt(AnalyticsFirebase::kSamplingKey, -1), 1);
  EXPECT_TRUE(AnalyticsFirebase::collectScreenView);
  EXPECT_EQ(RemoteConfig::GetService()->KeyCount(), 2u);
}

}  // namespace
}  // namespace Quarn
