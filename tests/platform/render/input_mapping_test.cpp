// SPDX-License-Identifier: MIT
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/render/sdl_keys.h"

namespace rl {
namespace {

TEST(Keys, ScancodesMapByPosition) {
  const std::vector<std::pair<int, Key>> table{
      {SDL_SCANCODE_A, Key::A},
      {SDL_SCANCODE_Z, Key::Z},
      {SDL_SCANCODE_0, Key::Digit0},
      {SDL_SCANCODE_1, Key::Digit1},
      {SDL_SCANCODE_9, Key::Digit9},
      {SDL_SCANCODE_F1, Key::F1},
      {SDL_SCANCODE_F12, Key::F12},
      {SDL_SCANCODE_ESCAPE, Key::Escape},
      {SDL_SCANCODE_AC_BACK, Key::Escape},
      {SDL_SCANCODE_KP_ENTER, Key::Enter},
      {SDL_SCANCODE_GRAVE, Key::Backquote},
      {SDL_SCANCODE_RSHIFT, Key::RightShift},
      {SDL_SCANCODE_LCTRL, Key::LeftControl},
      {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
      {SDL_SCANCODE_SPACE, Key::Space},
  };
  for (auto [sc, key] : table) {
    auto k = keyFromScancode(sc);
    ASSERT_TRUE(k) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    EXPECT_EQ(keyName(*k), keyName(key)) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
  }
  EXPECT_FALSE(keyFromScancode(SDL_SCANCODE_CAPSLOCK));
}

TEST(Fingers, NumberFromZeroInContactOrderAndReuseTheLowestFree) {
  FingerIds ids;
  EXPECT_EQ(ids.begin(1001), 0);
  EXPECT_EQ(ids.begin(2002), 1);
  EXPECT_EQ(ids.begin(1001), 0) << "a finger already down keeps its number";
  EXPECT_EQ(ids.end(1001), 0);
  EXPECT_EQ(ids.find(1001), -1);
  EXPECT_EQ(ids.find(2002), 1) << "the other finger keeps its number";
  EXPECT_EQ(ids.begin(3003), 0) << "the next finger takes the freed lowest number (and drives the pointer)";
  EXPECT_EQ(ids.begin(4004), 2);
  EXPECT_EQ(ids.end(9999), -1);
}

}  // namespace
}  // namespace rl
