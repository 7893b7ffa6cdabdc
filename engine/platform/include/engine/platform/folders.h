#pragma once
// Where the game keeps its files.
//
//   persistent data   survives updates and restarts: preferences, saves, cached icons
//   temporary cache   may be wiped by the system at any time: downloaded text tables, store info
//   streaming assets  read-only files shipped next to the game's assets
//
// With a data folder set (`--data-dir DIR`) the first two are DIR/data and DIR/cache. Otherwise
// they follow the XDG base directories: $XDG_DATA_HOME/petshop and $XDG_CACHE_HOME/petshop,
// falling back to ~/.local/share/petshop and ~/.cache/petshop. Streaming assets are the
// "StreamingAssets" folder of the assets folder. Writable folders are created on first use.

#include <string>

namespace engine {

class Folders {
 public:
  // Absolute paths without a trailing slash. A folder that cannot be created is still
  // returned (and reported once); writes into it fail with their own message.
  static std::string persistentData();
  static std::string temporaryCache();
  static std::string streamingAssets();

  // Empty restores the XDG folders.
  static void setDataDir(std::string dir);
  static const std::string& dataDir();
  // The game's assets folder (its "StreamingAssets" child is the streaming-assets folder).
  static void setAssetsDir(std::string dir);
  static const std::string& assetsDir();

  // Back to the defaults (no data folder, no assets folder): for tests.
  static void reset();
};

}  // namespace engine
