// SPDX-License-Identifier: MIT
#pragma once
// Placed in the first scene: makes the ad manager before its first frame, unless the preferences
// key "RemoveAds" holds 1 (a first run writes 0 under it). Its fields are filled by the scene data
// and read by nothing: the manager has identifiers of its own.
#include <string>

#include "platform/core/component.h"

namespace rl {

class InitializeAd : public Component {
 public:
  std::string myFacebookBannerTop;
  std::string myFaceBookRectangle;
  std::string myFacebookInterstitial;
  std::string myFacebookReward;
  std::string myVexoGameID;

  void onStart() override;
};

}  // namespace rl
