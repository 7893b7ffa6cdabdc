// The browser's side of the platform. The page (web/shell.html, web/pre.js) mounts the data
// folder on IndexedDB before the game starts and syncs it again when the page is hidden.
#ifdef __EMSCRIPTEN__

#include "browser.h"

#include <emscripten.h>

namespace engine::browser {

void persistFiles() {
  EM_ASM({
    if (Module['petshopPersist']) Module['petshopPersist']();
  });
}

void openUrl(const std::string& url) {
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
}

}  // namespace engine::browser

#endif
