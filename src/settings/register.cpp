// SPDX-License-Identifier: MIT
// The settings screen folder.
#include "platform/core/folder.h"
#include "settings/settings_screen.h"

namespace rl {

namespace {

void registerSettingsScreen(Registry& r) {
  r.add<SettingsScreen>("SettingsScreen")
      .doc(
          "The settings screen (template SettingsPanel): the player's options and bindings, changed at once "
          "and saved; Open shows it, Close (Back) hides it and saves.")
      .op("Open", &SettingsScreen::Open)
      .op("Close", &SettingsScreen::Close)
      .op("Changed", &SettingsScreen::Changed)
      .op("Step", &SettingsScreen::Step)
      .op("Toggle", &SettingsScreen::Toggle)
      .op("Rebind", &SettingsScreen::Rebind)
      .op("ResetControls", &SettingsScreen::ResetControls);
}

}  // namespace

const Folder& settingsScreenFolder() {
  static const Folder f{"settings", registerSettingsScreen, {}};
  return f;
}

}  // namespace rl
