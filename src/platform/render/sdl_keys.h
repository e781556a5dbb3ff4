// SPDX-License-Identifier: MIT
#pragma once
// SDL scancodes to the game's keys (by position, so the layout of the keyboard does not move them).
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace rl {

std::optional<Key> keyFromScancode(int sdlScancode);
// What the player's keyboard layout types in the place of the key: SDL's name for it ("Z" in Y's place
// on a German layout, "Left Shift"); "" when the layout types nothing there.
std::string keyLabelFromLayout(Key k);
// SDL's game-controller buttons and axes to the pad's.
std::optional<PadButton> padButtonFromSdl(int sdlButton);
std::optional<PadAxis> padAxisFromSdl(int sdlAxis);

// Numbers fingers from 0 in order of contact, reusing the lowest free number once a finger lifts.
class FingerIds {
 public:
  // The number of a finger that touched (or is touching); a new one gets the lowest free number.
  int begin(long long finger);
  // The number of a finger already down, or -1.
  int find(long long finger) const;
  // Forgets the finger; returns its number, or -1.
  int end(long long finger);
  void clear() { slots_.clear(); }

 private:
  struct Slot {
    long long finger;
    int id;
  };
  std::vector<Slot> slots_;
};

}  // namespace rl
