// SPDX-License-Identifier: MIT
#include "menus/music_controller.h"

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

void MusicController::onCreate() {
  music = world().find(kMusicObject);
  if (SceneObject* m = music.get())
    world().keepAcrossScenes(m);
  else
    world().log().warning("MusicController: no active SoundManager in the scene");
  const AudioModule* audio = world().module<AudioModule>();
  if (audio && audio->allActiveSources().size() >= 2) world().remove(&object());
}

}  // namespace rl
