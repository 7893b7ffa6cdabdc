#pragma once
// The settings of one sound request: which clips, in which group, how loud, how often, with
// which pauses and listeners. A group's stream plays a request (AudioStream::Play); the
// controller's factories build requests from sound names.

#include <optional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/action.h"

namespace Quarn {

class AudioHandler {
 public:
  using Callback = engine::Action<void()>;

  AudioHandler() = default;
  explicit AudioHandler(std::vector<engine::ClipPtr> clips) : audio_clips(std::move(clips)) {}

  bool loop = false;
  float volume = 1;
  int stream_group_id = 0;  // FX
  bool duplicates_allowed = true;
  bool ignore_pause = false;      // plays through the listener pause; pauses use real time
  bool managed_call_stop = true;  // a single play completes by itself at its end
  int repeats = 0;                // < 0 endless; 0 or 1 once; n > 1 that many passes
  float pitch = 1;
  float start_time = 0;                         // seconds, single play only
  std::optional<std::vector<float>> intervals;  // pause before clip i; one more: after the last
  engine::MixerGroupPtr mixer_group;
  std::vector<Callback> complete_action;
  std::vector<Callback> stop_action;
  std::vector<engine::ClipPtr> audio_clips;

  // Seconds the clips and pauses take once: 0.1, then per present clip one frame, the pauses
  // before it and its length at the pitch. The trailing pause and the repetitions are not
  // counted. A pitch of 0 counts the clips at pitch 1 (they would never end).
  float CalculateFullLength() const;
};

}  // namespace Quarn
