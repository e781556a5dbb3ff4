// SPDX-License-Identifier: MIT
#pragma once
// The settings screen: the SettingsPanel template's root. It shows the player's settings and bindings
// (platform/settings), changes them at once when a slider, switch or button is used, and rebinds an
// action with a "press a key" prompt. Conflicting bindings are marked on both rows.
//
// Put the template anywhere under a canvas, inactive, as the canvas's last child (so it draws on top);
// a button calls Open on it:
//   {"template": "SettingsPanel", "active": false}
//   "onClick": [{"target": "Canvas/SettingsPanel", "type": "SettingsScreen", "op": "Open"}]
// Back (or Escape, or the gamepad's B) closes it and saves the settings at once.
//
// The prompt takes the next key, mouse button or wheel turn; Escape or B cancels it. While it is up no
// bound action fires (InputModule::setCapturing), and it always lets go when the panel closes or goes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/folder.h"
#include "platform/settings/settings.h"

namespace rl {

class Button;
class Label;
class Slider;

class SettingsScreen : public Component {
 public:
  // ---- operations (the template's buttons)
  void Open();
  void Close();
  void Changed(int row);  // a slider of the options moved
  void Step(int arg);     // row * 2 + 0 for less, + 1 for more
  void Toggle(int row);   // an on/off switch, or the next of a row's choices
  void Rebind(int row);   // the prompt for the control of that row
  void ResetControls();

  // The action being rebound, or Action::Count.
  Action capturing() const { return capture_; }

  void onStart() override;
  void onUpdate() override;
  void onLive() override;
  void onNotLive() override;

 private:
  struct OptionRow {
    const SettingsField* field = nullptr;
    Slider* slider = nullptr;
    Label* value = nullptr;
    Label* switchText = nullptr;
  };
  struct ActionRow {
    Action action = Action::Count;
    Label* key = nullptr;
    Label* note = nullptr;
    Label* caption = nullptr;
  };
  void findRows();
  Settings current() const;
  void change(const Settings& s);
  void refresh();
  void endCapture();
  void say(std::string message);
  // A control as the player's keyboard layout labels it.
  std::string label(Control c) const;

  std::vector<OptionRow> options_;
  std::vector<ActionRow> actions_;
  bool found_ = false;
  Settings local_;  // when the world has no settings module
  Action capture_ = Action::Count;
  uint64_t captureFrame_ = 0;
  double messageUntil_ = 0;
  uint64_t shownRevision_ = 0;
};

// The settings screen folder: SettingsScreen.
const Folder& settingsScreenFolder();

}  // namespace rl
