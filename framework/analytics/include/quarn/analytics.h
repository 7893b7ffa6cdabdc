#pragma once
// Analytics: the manager every caller logs through, its back end, and the local client.
#include "quarn/analytics/analytics_events.h"
#include "quarn/analytics/analytics_fields.h"
#include "quarn/analytics/analytics_firebase.h"
#include "quarn/analytics/analytics_manager.h"
#include "quarn/analytics/analytics_service.h"
#include "quarn/analytics/local_analytics_service.h"
