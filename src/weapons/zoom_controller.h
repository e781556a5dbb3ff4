#pragma once
// The scope zoom: the slider on this component's object sets a value that every active gun reads each
// frame (below 30: zoomed, the value being the target field of view in degrees; 30 or more: no zoom).
// In the launcher missions (prefs "SelectedLevel" 4 or more) the launcher gets one fixed zoom of 25.
// The change button is shown only while the slider stands at exactly 30.
//
// Process-wide state (plain statics, kept from one scene to the next): slider, value, getvaltochange.
// ZoomController::resetStatics() puts them back to their start values (tests; a fresh run).
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class Slider;

class ZoomController : public Component {
 public:
  static constexpr float kNoZoom = 30;
  static constexpr float kLauncherZoom = 25;
  static constexpr const char* kLauncherObject = "Hands+RPG(fbx)";

  static Ref<Slider> slider;
  Ref<SceneObject> changebtn;
  static float value;
  static bool getvaltochange;

  void onCreate() override;
  void onUpdate() override;

  bool launcherChecked() const { return checkrpg; }
  // Whether the open mission arms the player with the launcher (prefs "SelectedLevel" >= 4; no prefs
  // module reads 0).
  bool launcherMission() const;

  static void resetStatics();

 private:
  // Repeats the launcher test: is the launcher's model active now?
  void change_value();
  bool checkrpg = false;
};

}  // namespace rl
