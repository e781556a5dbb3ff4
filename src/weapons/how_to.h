#pragma once
// The help panel: a text area with the controls and the action camera's current preset; F cycles the
// action camera's presets (after the last one it goes back to random presets).
#include <string>

#include "platform/core/component.h"

namespace rl {

class HowTo : public Component {
 public:
  static const char* const kHelpText;

  void onInterface() override;

  const std::string& presetLabel() const { return presetname; }

 private:
  std::string presetname = "Random Presets";
  std::string shownPreset_;  // the preset name text_ was made with
  std::string text_;
};

}  // namespace rl
