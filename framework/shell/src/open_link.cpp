#include "quarn/shell/open_link.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace Quarn {

bool OpenLink(const std::string& url) {
  if (url.rfind("market://", 0) == 0 &&
      engine::Application::platform() == engine::RuntimePlatform::Android) {
    engine::Log::info("Open store link: " + url);
    return true;
  }
  return engine::Application::openURL(url);
}

}  // namespace Quarn
