#pragma once
// The framework's audio: the controller and its groups, streams and requests, the button
// click, and vibration.
#include "quarn/audio/audio_controller_base.h"
#include "quarn/audio/audio_handler.h"
#include "quarn/audio/audio_stream.h"
#include "quarn/audio/audio_stream_container.h"
#include "quarn/audio/audio_toggle.h"
#include "quarn/audio/audio_types.h"
#include "quarn/audio/button_click_sound.h"
#include "quarn/audio/playing_sound.h"
#include "quarn/audio/vibration.h"
#include "quarn/audio/vibration_stand_in.h"
