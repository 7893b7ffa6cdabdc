// Mixing cost on the loopback device: 32 sources playing (mono and stereo clips at another
// rate than the mix, so every voice resamples) for one second of 60 Hz frames. The time per
// iteration is one second of frames; `seconds_per_frame` is the cost of one frame with its mix.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core.h"

namespace {

using namespace engine;

void BM_Mix32SourcesOneSecond(benchmark::State& state) {
  Engine eng;
  AudioSystem::of(eng).open(AudioOutput::Loopback);
  std::vector<int16_t> stereo(size_t(44100) * 2 * 2);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = int16_t((i * 37) % 2000 - 1000);
  const ClipPtr stereoClip = std::make_shared<AudioClip>("Stereo", 44100, 2, stereo);
  const ClipPtr monoClip = AudioClip::tone("Mono", 2.0, 330, 0.05f, 22050);
  for (int i = 0; i < 32; ++i) {
    auto* s = eng.createObject("Source")->addComponent<AudioSource>();
    s->setClip(i % 4 == 0 ? stereoClip : monoClip);
    s->setLoop(true);
    s->setPitch(0.9f + 0.01f * float(i));
    s->play();
  }
  HeadlessRunner runner(eng, 1.0f / 60.0f);
  for (auto _ : state) runner.run(60);
  state.counters["seconds_per_frame"] = benchmark::Counter(
      double(state.iterations()) * 60, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak"] = AudioSystem::of(eng).lastPeak();
}
BENCHMARK(BM_Mix32SourcesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
