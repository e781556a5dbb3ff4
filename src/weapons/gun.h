// SPDX-License-Identifier: MIT
#pragma once
// The player's gun: the bolt-action and semi-automatic rifles and the rocket launcher are all this
// component with different settings. It fires kit bullets from the centre of the view, keeps the
// chamber, magazine and spare counts, runs the bolt and reload cycles, throws spent cases, kicks the
// view, sways the model with the player's movement and look, and follows the zoom slider.
//
// The zoom flag Gun::Zooming is the world's scope zoom (platform/kit/scope_zoom.h); Gun::ins, the
// gun that started last, is the world's too. Both are kept from one scene to the next; a new world
// starts with neither.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/values.h"
#include "platform/core/view.h"
#include "platform/kit/kit.h"

namespace rl {

class AudioSource;
class ClipPlayer;

class Gun : public KitWeapon {
 public:
  // The states of gunState.
  enum State : int { Ready = 0, CoolingDown = 1, CyclingBolt = 2, ReloadRequested = 3, Reloading = 4 };

  bool Active = true;
  TemplateRef Bullets;
  float LifeTimeBullet = 5;
  TemplateRef Shell;
  Ref<SceneObject> ShellSpawn;
  // A flash spawned at the muzzle for each shot, riding on it (an effect that removes itself).
  TemplateRef MuzzleFlash;
  Ref<SceneObject> MuzzlePoint;
  Ref<Camera> NormalCamera;
  float FireRate = 0.2f;
  float KickPower = 10;
  std::vector<float> ZoomFOVLists;
  int IndexZoom = 0;
  float CooldownTime = 0.8f;
  float BoltTime = 0.35f;
  std::string CrosshairImg;  // picture names; never drawn, the scope overlay is the scene's
  std::string CrosshairZoom;
  bool HideGunWhileZooming = true;
  SoundRef SoundGunFire;
  SoundRef SoundBoltEnd;
  SoundRef SoundBoltStart;
  SoundRef SoundReloadStart;
  SoundRef SoundReloadEnd;
  float MouseSensitive = 1;
  // Degrees of scope sway this gun gives the first-person controller while it is the selected gun, so a
  // steadier gun sways less; below 0 the controller keeps its own.
  float ScopeSway = -1;
  static bool& Zooming(World& w);
  bool SemiAuto = false;
  bool InfinityAmmo = true;
  int BulletNum = 1;
  int Spread = 0;  // thousandths
  int Clip = 30;
  int ClipSize = 30;
  int AmmoIn = 1;
  int AmmoPack = 90;
  int AmmoPackMax = 90;
  float fovTemp = 0;
  std::string IdlePose = "Idle";
  std::string ShootPose = "Shoot";
  std::string ReloadPose = "Reload";
  std::string BoltPose = "Bolt";
  Ref<FirstPersonController> FPSmotor;
  static Ref<Gun>& ins(World& w);

  // KitWeapon
  void SetActive(bool active) override;
  void Shoot() override;
  void Reload() override;
  void ZoomDelta(int plus) override;
  void toggleZoom() override { Zoom(); }
  void assignCamera(Camera* camera, float normalFov) override;

  // Bound to a button: flips Zooming (the next gun frame sets it again from the slider).
  void Zoom();
  // Waits 2 s of game time, then shows the launcher rocket. Nothing in the game starts it; scene data
  // may bind the operation of the same name.
  void WaitAndShoot();

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onPhysicsStep() override;
  void onInterface() override;

  // Read-only views of the private state, for the console and tests.
  int state() const { return gunState; }
  double lastShotTime() const { return timefire; }
  float mouseSensitiveZoom() const { return MouseSensitiveZoom; }
  bool caseThrownThisCycle() const { return boltout; }
  Vec3 restPosition() const { return positionTemp; }
  Quat restRotation() const { return rotationTemp; }
  SceneObject* scopeOverlay() const { return Object.get(); }

 private:
  void takeRest();
  void throwCase();
  void muzzleFlash();
  void refillMagazine();
  void stepState(ClipPlayer& anim);
  void playSound(const SoundRef& clip);
  Routine waitAndShoot();

  float currentTime = 0;
  float MouseSensitiveZoom = 0.5f;
  bool boltout = false;
  double timefire = 0;  // game time of the last shot; kept in double like the world's clock
  int gunState = Ready;
  Ref<AudioSource> audiosource;
  double cooldowntime = 0;
  Quat rotationTemp{1, 0, 0, 0};
  Vec3 positionTemp{0};
  Ref<SceneObject> Object;
  bool restTaken_ = false;
};

}  // namespace rl
