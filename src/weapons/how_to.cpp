#include "weapons/how_to.h"

#include <string>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/kit/kit.h"
#include "platform/ui/ui.h"

namespace rl {

const char* const HowTo::kHelpText = translatable(
    "\n  How to play\n\n   - Shoot :Left Mouse\n   - Zoom :Right Mouse\n   - Zoom Scale:Scroll Mouse\n"
    "   - Keep Breath :Hold Left Shift\n   - Switch Guns :Q \n   - Change Bullet Action :F \n     ");

void HowTo::onInterface() {
  // The text is made again only when the preset's name changes.
  if (text_.empty() || presetname != shownPreset_) {
    shownPreset_ = presetname;
    text_ = kHelpText + presetname;
  }
  if (auto* ui = world().module<UiModule>()) ui->textArea(Rect{20, 20, 300, 170}, text_);

  const InputModule* input = world().module<InputModule>();
  // The key the player bound to the bullet camera (F unless rebound); the help text stays as written.
  if (!input || !input->actionDown(Action::BulletCamera)) return;
  ActionCamera* cam = world().findComponent<ActionCamera>();
  if (!cam) return;
  cam->presetIndex += 1;
  presetname = translatablePrefix("Preset ") + std::to_string(cam->presetIndex);
  if (cam->presetIndex >= static_cast<int>(cam->presets.size())) {
    cam->presetIndex = -1;
    presetname = translatable("Random Presets");
  }
}

}  // namespace rl
