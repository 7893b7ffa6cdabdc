#pragma once
// Remote configuration: typed reads, the service choice, the service and its local client.
#include "quarn/remoteconfig/config_service.h"
#include "quarn/remoteconfig/local_remote_config_client.h"
#include "quarn/remoteconfig/remote_config.h"
#include "quarn/remoteconfig/remote_config_client.h"
