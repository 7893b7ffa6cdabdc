#pragma once
// The voiced sounds localization hands out. The clips themselves belong to the audio layer,
// which installs a folder reader: until it does, every sound folder reads as empty.
//
//   SoundClips::SetFolderReader([](const std::string& folder) { return clipsIn(folder); });

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarn {

struct SoundClip {
  std::string name;                  // the file stem
  std::shared_ptr<const void> data;  // the audio layer's own clip
};
using SoundClipPtr = std::shared_ptr<const SoundClip>;

class SoundClips {
 public:
  // Every clip of a resource folder ("Sounds/NonLanguage/").
  using FolderReader = std::function<std::vector<SoundClipPtr>(const std::string& folder)>;
  static void SetFolderReader(FolderReader reader);
  static std::vector<SoundClipPtr> LoadFolder(const std::string& folder);
};

}  // namespace Quarn
