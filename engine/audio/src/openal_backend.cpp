// The OpenAL output: the system's sound device, or a loopback device that mixes on the main
// thread into a buffer when asked (ALC_SOFT_loopback).

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "backend.h"

namespace engine::audio_detail {
namespace {

constexpr int kLoopbackRate = 48000;

// The loudest sample's magnitude; eight running maxima let the loop vectorise, and the
// maximum does not depend on the order it is taken in.
float peakOf(const std::vector<float>& samples) {
  float m[8] = {};
  // The tail past the last full group of eight is handled separately: 666 samples give 664 here
  // and 2 in the second loop.
  const size_t n = samples.size(), whole = n - n % 8;
  for (size_t i = 0; i < whole; i += 8)
    for (size_t k = 0; k < 8; ++k) m[k] = std::max(m[k], std::fabs(samples[i + k]));
  float peak = 0;
  for (size_t i = whole; i < n; ++i) peak = std::max(peak, std::fabs(samples[i]));
  for (float v : m) peak = std::max(peak, v);
  return peak;
}
constexpr float kMaxPitch = 16;

extern "C" void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the libraries under OpenAL print a dozen lines of their own while the
// device is looked for; the engine says it once, in its log. A log level set by the user wins.
void quietSoundLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // The ALSA library keeps its error handler while loaded; this handle keeps it loaded.
  static void* const alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // The function is looked up by name, so the engine needs no link to ALSA and skips this step
  // where it is absent.
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&silentAlsaError);
}

// Voice numbers are OpenAL source names. A clip is uploaded once and its buffer shared by the
// voices playing it: voices_ holds clips strongly and buffers_ only weakly, so a buffer can go
// once its clip has no holder left. The current context is shared by the whole process, so methods
// call use() before touching OpenAL; bufferOf() relies on setClip() having done so.
class OpenAlBackend final : public Backend {
 public:
  ~OpenAlBackend() override {
    if (context_) {
      use();
      // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
      // source.
      for (auto& [id, voice] : voices_) alDeleteSources(1, &id);
      for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
      // A context must not be current when it is destroyed.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }

  // On failure this returns without cleaning up; the destructor closes whatever was opened, with
  // or without a context.
  bool open(AudioOutput kind, std::string& error) {
    kind_ = kind;
    // Room for many short effects at once; the library's default is lower.
    std::vector<ALCint> attributes = {ALC_MONO_SOURCES, 480, ALC_STEREO_SOURCES, 32};
    if (kind == AudioOutput::Loopback) {
      // No device is open yet, so the null device asks about the library itself.
      if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "the OpenAL library has no loopback device";
        return false;
      }
      auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
          alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      auto isSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
          alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
      renderSamples_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
          alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
      if (!openLoopback || !isSupported || !renderSamples_) {
        error = "the OpenAL loopback functions are missing";
        return false;
      }
      device_ = openLoopback(nullptr);
      if (!device_) {
        error = "the OpenAL loopback device could not be opened";
        return false;
      }
      // Float is preferred and 16-bit is the fallback. The choice must agree with the format
      // attribute below and with the buffer render() hands over.
      floatMix_ = isSupported(device_, kLoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT);
      if (!floatMix_ && !isSupported(device_, kLoopbackRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        error = "the OpenAL loopback device mixes neither float nor 16-bit stereo";
        return false;
      }
      rate_ = kLoopbackRate;
      attributes.insert(attributes.end(),
                        {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                         floatMix_ ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT, ALC_FREQUENCY, rate_});
    } else {
      quietSoundLibraries();
      device_ = alcOpenDevice(nullptr);
      if (!device_) {
        error = kNoSoundDevice;
        return false;
      }
    }
    // The list is key and value pairs ended by a zero, so this comes after the loopback pairs are
    // added.
    attributes.push_back(0);
    context_ = alcCreateContext(device_, attributes.data());
    if (!context_) {
      error = "the sound device refused a mixing context";
      return false;
    }
    use();
    // The loopback runs at the rate requested above, while a real device settles its own and has
    // to be asked.
    if (kind == AudioOutput::Device) alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate_);
    directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels");
    alDistanceModel(AL_NONE);  // sounds are not positional
    // Reading the error also clears it, so nothing left over from setup shows up later.
    alGetError();
    return true;
  }

  AudioOutput kind() const override { return kind_; }
  int sampleRate() const override { return rate_; }

  uint32_t createVoice() override {
    use();
    ALuint id = 0;
    // Clears any older error, so that the check below reflects only alGenSources.
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR || id == 0) return 0;
    // Placed exactly on the listener with no rolloff, the source gets no panning or attenuation
    // from its position.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0, 0, 0);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0);
    voices_[id] = {};
    return id;
  }
  void destroyVoice(uint32_t voice) override {
    use();
    ALuint id = voice;
    alSourceStop(id);
    alDeleteSources(1, &id);
    voices_.erase(voice);
  }
  void setClip(uint32_t voice, const ClipPtr& clip) override {
    use();
    // OpenAL rejects a buffer change on a playing or paused source, so the voice is stopped first.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, clip ? ALint(bufferOf(clip)) : 0);
    // Stereo clips go straight to the matching output channels instead of being mixed as virtual
    // speakers.
    if (directChannels_)
      alSourcei(voice, AL_DIRECT_CHANNELS_SOFT, clip && clip->channels() == 2 ? AL_TRUE : AL_FALSE);
    // Rewinding leaves the source in its initial state rather than stopped, so ended() does not
    // report a voice that was only given a clip.
    alSourceRewind(voice);
    // The old clip is let go only now, after its buffer has been detached; until then bufferOf()
    // cannot find it expired and delete a buffer in use.
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.clip = clip;
  }
  void start(uint32_t voice, int64_t frame, bool running) override {
    use();
    // Without the rewind, playing a paused source would resume it where it was held.
    alSourceRewind(voice);
    alSourcePlay(voice);
    if (frame > 0) alSourcei(voice, AL_SAMPLE_OFFSET, ALint(frame));
    // Playing and then pausing puts a held voice in the paused state, the only one setRunning()
    // resumes from.
    if (!running) alSourcePause(voice);
  }
  void stop(uint32_t voice) override {
    use();
    alSourceStop(voice);
    // As in setClip(), this keeps a voice stopped by request from counting as ended.
    alSourceRewind(voice);
  }
  void setRunning(uint32_t voice, bool running) override {
    use();
    ALint state = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    // Checking the state keeps a finished or never started voice from being played from the
    // beginning.
    if (running && state == AL_PAUSED) alSourcePlay(voice);
    if (!running && state == AL_PLAYING) alSourcePause(voice);
  }
  int64_t position(uint32_t voice) override {
    use();
    ALint frame = 0;
    alGetSourcei(voice, AL_SAMPLE_OFFSET, &frame);
    return frame;
  }
  void seek(uint32_t voice, int64_t frame) override {
    use();
    alSourcei(voice, AL_SAMPLE_OFFSET, ALint(frame));
  }
  bool ended(uint32_t voice) override {
    use();
    ALint state = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    // Since stop() and setClip() rewind, a stopped state here means the clip ran out.
    return state == AL_STOPPED;
  }
  void setGain(uint32_t voice, float gain) override {
    use();
    alSourcef(voice, AL_GAIN, gain);
  }
  void setPitch(uint32_t voice, float pitch) override {
    use();
    alSourcef(voice, AL_PITCH, std::min(pitch, kMaxPitch));
  }
  void setLoop(uint32_t voice, bool loop) override {
    use();
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
  void setListenerGain(float gain) override {
    use();
    alListenerf(AL_GAIN, gain);
  }

  float render(int64_t frames, double) override {
    // A real device mixes by itself, so there is nothing to pull and no peak to report.
    if (kind_ != AudioOutput::Loopback || frames <= 0) return 0;
    use();
    float peak = 0;
    constexpr int64_t kChunk = 4096;  // frames per call, to keep the buffer small
    for (int64_t done = 0; done < frames;) {
      // 10000 frames are mixed as 4096, 4096 and 1808.
      const int64_t n = std::min(kChunk, frames - done);
      if (floatMix_) {
        mixFloat_.resize(size_t(n) * 2);
        renderSamples_(device_, mixFloat_.data(), ALCsizei(n));
        peak = std::max(peak, peakOf(mixFloat_));
      } else {
        mixShort_.resize(size_t(n) * 2);
        renderSamples_(device_, mixShort_.data(), ALCsizei(n));
        // Dividing by 32768 maps the lowest sample, -32768, to exactly 1.
        for (int16_t s : mixShort_) peak = std::max(peak, std::fabs(float(s) / 32768.0f));
      }
      done += n;
    }
    // A float mix of several loud voices can exceed full scale.
    return std::min(peak, 1.0f);
  }

 private:
  // Several engines may live at once (tests): each call makes this output's context current.
  void use() {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }

  ALuint bufferOf(const ClipPtr& clip) {
    auto it = buffers_.find(clip.get());
    // The key is a bare address, which a new clip may reuse after an old one is freed. The expired
    // weak pointer exposes that case, and the clip is uploaded afresh.
    if (it != buffers_.end() && !it->second.clip.expired()) return it->second.buffer;
    // Drop the buffers of clips nobody holds any more (no voice can be using them).
    for (auto at = buffers_.begin(); at != buffers_.end();) {
      if (at->second.clip.expired()) {
        alDeleteBuffers(1, &at->second.buffer);
        at = buffers_.erase(at);
      } else {
        ++at;
      }
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 clip->samples().data(), ALsizei(clip->samples().size() * sizeof(int16_t)),
                 clip->sampleRate());
    // Only a weak reference is stored, so this cache does not keep clips alive.
    buffers_[clip.get()] = {clip, buffer};
    return buffer;
  }

  struct VoiceInfo {
    ClipPtr clip;  // keeps the buffer's clip alive while the voice holds it
  };
  struct BufferEntry {
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };
  AudioOutput kind_ = AudioOutput::Device;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
  ALCint rate_ = 0;
  bool floatMix_ = false;
  bool directChannels_ = false;
  std::unordered_map<uint32_t, VoiceInfo> voices_;
  std::unordered_map<const AudioClip*, BufferEntry> buffers_;
  std::vector<float> mixFloat_;
  std::vector<int16_t> mixShort_;
};

}  // namespace

std::unique_ptr<Backend> openOpenAl(AudioOutput kind, std::string& error) {
  auto backend = std::make_unique<OpenAlBackend>();
  // On failure the half-opened backend is destroyed here, which closes its device.
  if (!backend->open(kind, error)) return nullptr;
  return backend;
}

}  // namespace engine::audio_detail
