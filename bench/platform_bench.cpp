// Costs of the platform services that the frame loop or the quit path pays for.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "engine/platform.h"

namespace {

std::string scratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "petshop-bench-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
}

// `pairs` ints and as many floats.
void fill(engine::Preferences& prefs, int64_t pairs) {
  for (int i = 0; i < pairs; ++i) {
    prefs.setInt("int" + std::to_string(i), i);
    prefs.setFloat("float" + std::to_string(i), float(i) / 7.0f);
  }
}

// A save of a store with `range(0)` keys: serialising, writing, fsync and rename.
void BM_PreferencesSave(benchmark::State& state) {
  const std::string dir = scratchFolder();
  engine::Preferences prefs(dir + "/prefs.json");
  fill(prefs, state.range(0));
  int n = 0;
  for (auto _ : state) {
    prefs.setInt("counter", ++n);  // something to save each time
    benchmark::DoNotOptimize(prefs.save());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferencesSave)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What an autosave during play costs the frame: the same store turned into text and handed to
// the writer thread (the write, flush and rename happen there).
void BM_PreferencesSaveInBackground(benchmark::State& state) {
  const std::string dir = scratchFolder();
  engine::Preferences prefs(dir + "/prefs.json");
  fill(prefs, state.range(0));
  int n = 0;
  for (auto _ : state) {
    prefs.setInt("counter", ++n);
    prefs.saveInBackground();
  }
  prefs.flush();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferencesSaveInBackground)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Reading the same store back when the game starts.
void BM_PreferencesLoad(benchmark::State& state) {
  const std::string dir = scratchFolder();
  {
    engine::Preferences prefs(dir + "/prefs.json");
    for (int i = 0; i < state.range(0); ++i) prefs.setString("key" + std::to_string(i), "value");
    prefs.save();
  }
  for (auto _ : state) {
    engine::Preferences prefs(dir + "/prefs.json");
    benchmark::DoNotOptimize(prefs.hasKey("key0"));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferencesLoad)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The web client's share of every frame while `range(0)` downloads are waiting on a server.
void BM_WebPollWhileWaiting(benchmark::State& state) {
  httplib::Server server;
  std::atomic<bool> release{false};
  server.Get("/wait", [&](const httplib::Request&, httplib::Response& res) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    res.set_content("x", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  {
    engine::WebClient client;
    std::vector<std::shared_ptr<engine::WebRequest>> requests;
    for (int i = 0; i < state.range(0); ++i)
      requests.push_back(client.get("http://127.0.0.1:" + std::to_string(port) + "/wait"));
    for (auto _ : state) client.poll();
    release = true;
  }
  server.stop();
  listener.join();
}
BENCHMARK(BM_WebPollWhileWaiting)->Arg(0)->Arg(4);

// One loopback GET from send to delivery, polled every 0.1 ms (a very fast frame loop).
void BM_WebRoundTrip(benchmark::State& state) {
  httplib::Server server;
  server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hello", "text/plain");
  });
  // This server does not disable Nagle's algorithm, so a reused connection waits for a
  // delayed acknowledgement (about 40 ms); a fresh connection per request measures our side.
  server.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  {
    engine::WebClient client;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/ok";
    for (auto _ : state) {
      auto r = client.get(url);
      while (!r->isDone()) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      if (!r->response().ok()) state.SkipWithError(r->response().error.c_str());
    }
  }
  server.stop();
  listener.join();
}
BENCHMARK(BM_WebRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
