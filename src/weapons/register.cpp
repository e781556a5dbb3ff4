// SPDX-License-Identifier: MIT
// The weapons folder: the game's gun components.
#include "weapons/weapons.h"

#include "platform/core/folder.h"
#include "platform/ui/ui.h"

namespace rl {

namespace {

// Counts a scene or the console may give a gun: each bullet of a shot is an object of its own.
constexpr int kMaxBulletsPerShot = 1000;
constexpr int kMaxCartridges = 1000000;

}  // namespace

void registerWeaponComponents(Registry& r) {
  r.add<Gun>("Gun")
      .doc(
          "The player's gun (bolt-action or semi-automatic rifle, rocket launcher): fires kit bullets from "
          "the "
          "view's centre, keeps chamber, magazine and spare cartridges, runs the bolt and reload cycles, "
          "kicks "
          "and sways, and follows the zoom slider. The gun handler drives it.")
      .setting("Active", &Gun::Active, "this is the selected gun; written by the gun handler's switch")
      .setting("Bullets", &Gun::Bullets, "bullet template (a KitBullet) spawned for each bullet of a shot")
      .setting("LifeTimeBullet", &Gun::LifeTimeBullet, "seconds before each spawned bullet is removed")
      .setting("Shell", &Gun::Shell, "spent-case template; carries a RigidBody")
      .setting("ShellSpawn", &Gun::ShellSpawn,
               "where cases are spawned; its right axis is the throw direction")
      .setting("MuzzleFlash", &Gun::MuzzleFlash, "effect template spawned at the muzzle for each shot")
      .setting("MuzzlePoint", &Gun::MuzzlePoint, "where the muzzle flash is spawned; it rides on it")
      .setting("NormalCamera", &Gun::NormalCamera,
               "the player's view camera (the gun handler gives its own when it starts)")
      .setting("FireRate", &Gun::FireRate, "least seconds between two shots")
      .setting("KickPower", &Gun::KickPower, "vertical view kick per shot, degrees")
      .setting("ZoomFOVLists", &Gun::ZoomFOVLists, "zoom steps moved through by ZoomDelta")
      .setting("IndexZoom", &Gun::IndexZoom, "current zoom step")
      .setting("CooldownTime", &Gun::CooldownTime, "bolt action: seconds between a shot and the bolt cycle")
      .setting("BoltTime", &Gun::BoltTime, "normalized time of the bolt clip at which the case is thrown")
      .setting("CrosshairImg", &Gun::CrosshairImg, "crosshair picture (not drawn)")
      .setting("CrosshairZoom", &Gun::CrosshairZoom, "zoomed crosshair picture (not drawn)")
      .setting("HideGunWhileZooming", &Gun::HideGunWhileZooming, "hide the gun view while scoped")
      .setting("SoundGunFire", &Gun::SoundGunFire, "played at each shot")
      .setting("SoundBoltEnd", &Gun::SoundBoltEnd, "played when the bolt cycle completes")
      .setting("SoundBoltStart", &Gun::SoundBoltStart, "played when the bolt cycle starts")
      .setting("SoundReloadStart", &Gun::SoundReloadStart, "played when a reload starts")
      .setting("SoundReloadEnd", &Gun::SoundReloadEnd,
               "played when a reload completes with cartridges loaded")
      .setting("MouseSensitive", &Gun::MouseSensitive, "look-sensitivity multiplier while not scoped")
      .setting("ScopeSway", &Gun::ScopeSway,
               "degrees of scope sway given to the controller while selected (below 0: the controller's own)")
      .range(-1, 30)
      .property<bool>(
          "Zooming", [](const Gun& g) { return Gun::Zooming(g.world()); },
          [](Gun& g, bool v) { Gun::Zooming(g.world()) = v; }, "the world's zoom flag (shared by every gun)")
      .setting("SemiAuto", &Gun::SemiAuto, "true: semi-automatic; false: bolt action")
      .setting("InfinityAmmo", &Gun::InfinityAmmo, "reloads fill the magazine without using AmmoPack")
      .setting("BulletNum", &Gun::BulletNum, "bullets per shot")
      .range(0, kMaxBulletsPerShot)
      .setting("Spread", &Gun::Spread, "scatter of each bullet's direction, thousandths")
      .range(0, 1000)
      .setting("Clip", &Gun::Clip, "cartridges in the magazine, not counting the chamber")
      .range(0, kMaxCartridges)
      .setting("ClipSize", &Gun::ClipSize, "magazine capacity")
      .range(0, kMaxCartridges)
      .setting("AmmoIn", &Gun::AmmoIn, "cartridges in the chamber, 0 or 1 (more is cut to 1)")
      .setting("AmmoPack", &Gun::AmmoPack, "spare cartridges outside the magazine")
      .range(0, kMaxCartridges)
      .setting("AmmoPackMax", &Gun::AmmoPackMax, "ceiling for AmmoPack")
      .range(0, kMaxCartridges)
      .setting("fovTemp", &Gun::fovTemp, "normal field of view of NormalCamera, degrees")
      .setting("IdlePose", &Gun::IdlePose, "idle animation state")
      .setting("ShootPose", &Gun::ShootPose, "shot animation state")
      .setting("ReloadPose", &Gun::ReloadPose, "reload animation state (none: the gun never reloads)")
      .setting("BoltPose", &Gun::BoltPose, "bolt animation state")
      .setting("FPSmotor", &Gun::FPSmotor,
               "first-person controller (found on the player before the first frame)")
      .property<int>(
          "gunState", [](const Gun& g) { return g.state(); }, [](Gun&, int) {},
          "read-only: 0 ready, 1 cooling down, 2 bolt cycle, 3 reload requested, 4 reloading")
      .op("Shoot", &Gun::Shoot)
      .op("Reload", &Gun::Reload)
      .op("ZoomDelta", &Gun::ZoomDelta)
      .op("Zoom", &Gun::Zoom)
      .op("WaitAndShoot", &Gun::WaitAndShoot);

  r.add<HideLauncher>("HideLancher")
      .doc(
          "Shows the launcher's loaded rocket while the world's flag lancher is true, hides it "
          "otherwise.")
      .property<bool>(
          "lancher", [](const HideLauncher& h) { return HideLauncher::rocketShown(h.world()); },
          [](HideLauncher& h, bool v) { HideLauncher::rocketShown(h.world()) = v; },
          "the world's: true shows the rocket");

  r.add<ZoomController>("ZoomController")
      .doc(
          "The scope zoom slider on its own object: below 30 the guns zoom to the value (degrees of field of "
          "view); at exactly 30 the change button shows. Launcher missions get one fixed zoom.")
      .setting("changebtn", &ZoomController::changebtn,
               "the weapon-change button, shown only at slider value 30")
      .property<float>(
          "value", [](const ZoomController& z) { return ZoomController::value(z.world()); },
          [](ZoomController& z, float v) { ZoomController::value(z.world()) = v; },
          "the world's zoom value the guns read")
      .property<bool>(
          "getvaltochange",
          [](const ZoomController& z) { return ZoomController::recheckRequested(z.world()); },
          [](ZoomController& z, bool v) { ZoomController::recheckRequested(z.world()) = v; },
          "the world's request to repeat the launcher test")
      .property<bool>(
          "checkrpg", [](const ZoomController& z) { return z.launcherChecked(); },
          [](ZoomController&, bool) {}, "read-only: result of the last launcher test");

  r.add<ButtonScripts>("Btnscripts")
      .doc(
          "The weapon-change button: repeats the zoom controller's launcher test and switches to the next "
          "gun.")
      .setting("inss", &ButtonScripts::gunHandler,
               "the gun handler (found on \"Player\" before the first frame)")
      .op("ChangeGun", &ButtonScripts::ChangeGun);

  r.add<ButtonScriptCheck>("ButtonScriptCheck")
      .doc("Marks a list button; a locked one cannot be pressed.")
      .setting("locked", &ButtonScriptCheck::locked, "the item cannot be pressed");

  r.add<GunRot>("GunRot")
      .doc("Spins a display model about its own up axis.")
      .setting("RotationSpeed", &GunRot::RotationSpeed, "degrees per second");

  r.add<HowTo>("HowTo")
      .doc(
          "The help box with the player's controls: it opens by itself in the first mission and on the help "
          "key (F1), shows for showSeconds and fades over fadeSeconds; F cycles the action camera's presets.")
      .setting("showSeconds", &HowTo::showSeconds, "seconds of real time the box stays up once opened")
      .range(0, 120)
      .setting("fadeSeconds", &HowTo::fadeSeconds, "seconds it then takes to fade out")
      .range(0, 10)
      .setting("openOnFirstMission", &HowTo::openOnFirstMission,
               "opens by itself when the scene starts with the first mission (index 0)")
      .property<std::string>(
          "presetname", [](const HowTo& h) { return h.presetLabel(); }, [](HowTo&, std::string) {},
          "read-only: label of the action camera's current preset")
      .property<std::string>(
          "helpText", [](const HowTo& h) { return h.helpText(); }, [](HowTo&, std::string) {},
          "read-only: the controls list as the game words it, followed by the preset's label")
      .property<float>(
          "shown", [](const HowTo& h) { return h.shown(); }, [](HowTo&, float) {},
          "read-only: 1 while the box is up, falling to 0 as it fades; 0 when closed");

  r.add<TouchControls>("TouchControls")
      .doc(
          "Shows the on-screen play controls while the player uses a finger and fades them while the mouse, "
          "keyboard or a gamepad is used (interface.touch_controls auto, on or off); faded, the mouse "
          "passes through them and a finger still presses them.")
      .setting("controls", &TouchControls::controls, "the objects that fade: buttons and the zoom slider")
      .setting("fadeSeconds", &TouchControls::fadeSeconds, "seconds of real time a fade takes")
      .range(0, 10)
      .property<float>(
          "alpha", [](const TouchControls& t) { return t.alpha(); }, [](TouchControls&, float) {},
          "read-only: 1 shown, 0 faded")
      .property<bool>(
          "wanted", [](const TouchControls& t) { return t.wanted(); }, [](TouchControls&, bool) {},
          "read-only: whether they should show now, by the setting and the device used last");
}

const Folder& weaponsFolder() {
  static const Folder f{"weapons", registerWeaponComponents, {}};
  return f;
}

}  // namespace rl
