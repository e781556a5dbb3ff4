// SPDX-License-Identifier: MIT
#pragma once
// Keeps the background music playing across scene changes: finds "SoundManager", marks it to survive,
// and removes the object it sits on when the loaded scenes already hold two or more active audio
// sources.
//
// Placement (content/scenes/main_menu.json, level_select.json): each menu scene starts with its own
// "SoundManager", which carries the looping music source and this component. A source counts once it
// is live, so when the scene opens the only one is the music's (the scene's other sources are made
// after it): the first menu opened keeps its music, and in every later scene the surviving music and
// the scene's new one make two, so the new one removes itself. Exactly one music plays throughout.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class MusicController : public Component {
 public:
  static constexpr char kMusicObject[] = "SoundManager";

  void onCreate() override;

 private:
  Ref<SceneObject> music;
};

}  // namespace rl
