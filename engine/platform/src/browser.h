#pragma once
// The browser's side of the platform (browser.cpp); in a native build these do nothing.

#include <string>

namespace engine::browser {

#ifdef __EMSCRIPTEN__
// Copies the data folder's files to the page's persistent storage (IndexedDB), in the
// background; called after each save.
void persistFiles();
// Opens the URL in a new tab.
void openUrl(const std::string& url);
#else
inline void persistFiles() {}
inline void openUrl(const std::string&) {}
#endif

}  // namespace engine::browser
