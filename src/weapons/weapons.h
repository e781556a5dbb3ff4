// SPDX-License-Identifier: MIT
#pragma once
// The game's weapons: guns, the launcher rocket's visibility, the zoom slider, the weapon-change
// button, the list-button marker, the display turntable, the help panel and the touch controls' fade.
#include "platform/core/registry.h"
#include "weapons/button_script_check.h"
#include "weapons/button_scripts.h"
#include "weapons/gun.h"
#include "weapons/gun_rot.h"
#include "weapons/hide_launcher.h"
#include "weapons/how_to.h"
#include "weapons/touch_controls.h"
#include "weapons/zoom_controller.h"

namespace rl {

// Gun, HideLauncher, ZoomController, ButtonScripts, ButtonScriptCheck, GunRot, HowTo, TouchControls. Safe
// to call more than once.
void registerWeaponComponents(Registry& r);

struct Folder;
// The weapons folder: the components above.
const Folder& weaponsFolder();

}  // namespace rl
