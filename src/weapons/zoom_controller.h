// SPDX-License-Identifier: MIT
#pragma once
// The scope zoom: the slider on this component's object sets a value that every active gun reads each
// frame (below 30: zoomed, the value being the target field of view in degrees; 30 or more: no zoom).
// In the launcher missions (prefs "SelectedLevel" 4 or more) the launcher gets one fixed zoom of 25.
// The change button is shown only while the slider stands at exactly 30.
//
// The slider and the value are the world's scope zoom (platform/kit/scope_zoom.h), recheckRequested is
// the world's too: kept from one scene to the next, clean in a new world.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/kit/scope_zoom.h"

namespace rl {

class Slider;

class ZoomController : public Component {
 public:
  static constexpr float kNoZoom = ScopeZoom::kNoZoom;
  static constexpr float kLauncherZoom = 25;
  static constexpr const char* kLauncherObject = "Hands+RPG(fbx)";

  static Ref<Slider>& slider(World& w);
  Ref<SceneObject> changebtn;
  static float& value(World& w);
  static bool& recheckRequested(World& w);

  void onCreate() override;
  void onUpdate() override;

  bool launcherChecked() const { return checkrpg; }
  // Whether the open mission arms the player with the launcher (prefs "SelectedLevel" >= 4; no prefs
  // module reads 0).
  bool launcherMission() const;

 private:
  // Repeats the launcher test: is the launcher's model active now?
  void change_value();
  bool checkrpg = false;
};

}  // namespace rl
