#pragma once
// Platform services: preferences, folders, application facts, screen, web requests, the
// native bridge and remote settings.
#include "engine/platform/application.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/device_language.h"
#include "engine/platform/folders.h"
#include "engine/platform/native_bridge.h"
#include "engine/platform/platform.h"
#include "engine/platform/preferences.h"
#include "engine/platform/remote_settings.h"
#include "engine/platform/screen.h"
#include "engine/platform/stored_file.h"
#include "engine/platform/system_info.h"
#include "engine/platform/web_request.h"
