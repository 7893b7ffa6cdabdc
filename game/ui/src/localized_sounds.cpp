/*
 * Installs two hooks that join sound playback to localization: one loads the clips of a resource
 * folder, the other resolves a sound name to a clip.
 */
#include "game/ui/localized_sounds.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/data/resources.h"
#include "quarn/audio/audio_controller_base.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/localization/sound_clip.h"

namespace petshop {

void ConnectLocalizedSounds() {
  Quarn::SoundClips::SetFolderReader([](const std::string& folder) {
    std::vector<Quarn::SoundClipPtr> clips;
    for (auto& [stem, clip] : engine::loadClipFolder(engine::Resources::resourceFolder() / folder))
      clips.push_back(std::make_shared<const Quarn::SoundClip>(Quarn::SoundClip{stem, clip}));
    return clips;
  });
  // Without a localization storage the default lookup answers. With one, a name that GetSound
  // cannot resolve gives null and does not fall back to the default.
  Quarn::AudioControllerBase::SetSoundLookup([](const std::string& name) -> engine::ClipPtr {
    if (!Quarn::LocalizationManager::storage())
      return Quarn::AudioControllerBase::DefaultLookup(name);
    const Quarn::SoundClipPtr sound = Quarn::LocalizationManager::GetSound(name);
    return sound ? std::static_pointer_cast<const engine::AudioClip>(sound->data) : nullptr;
  });
}

}  // namespace petshop
