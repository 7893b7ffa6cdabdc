#pragma once
// The framework core: settings and start-up, the service container, deferred calls and safe
// events, log channels and helpers, the loadable and scene-offer contracts and the advert
// state.
#include "quarn/core/ads_interop.h"
#include "quarn/core/agent_object.h"
#include "quarn/core/canvas_setup.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/const_settings.h"
#include "quarn/core/do_smooth_instruction.h"
#include "quarn/core/enum_names.h"
#include "quarn/core/host.h"
#include "quarn/core/loadable.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/routine_handler.h"
#include "quarn/core/safe_event.h"
#include "quarn/core/scene_offer.h"
#include "quarn/core/service_container.h"
#include "quarn/core/settings_types.h"
#include "quarn/core/startup.h"
#include "quarn/core/texture2d_utils.h"
#include "quarn/core/utils.h"
