// SPDX-License-Identifier: MIT
#pragma once
// The snap-scroll lists: a scroll bar and a row of items (the children of the list's content object)
// made a carousel. While the pointer is held the list follows the bar; on release the bar eases a tenth
// of the remaining way per frame toward the item nearest where the drag ended. The middle item grows
// toward full size, gets its highlight and alone may be pressed; the others shrink toward 0.8, lose
// theirs and cannot be pressed.
//
// LevelSwiper lets the middle item be pressed when its index is at most "CurrentLevel"; SwipeMenu when
// its ButtonScriptCheck is not locked. Everything but scroll_pos is worked out afresh every frame from
// the current number of items, so items may come and go.
//
// Choices where the game's rules are open:
// - A list of one item (or none) has no snap position and selects nothing; nothing is divided by zero.
// - A missing scroll bar: the list neither follows nor snaps, and the middle item is found from the
//   remembered position (0 at first), so the first item stays selected; logged once.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class ScrollBar;

// The snap positions of n items: i / (n - 1) for i from 0 to n - 1; none below two items.
std::vector<float> snapPositions(int n);
// The same into `out`, keeping its storage.
void fillSnapPositions(int n, std::vector<float>& out);
// The half-width of each item's interval for n items (0 below two items).
float snapHalfWidth(int n);
// The item whose open interval (pos - half, pos + half) holds the scroll position, or -1: none on a
// boundary, none in a list of fewer than two items.
int middleItem(int n, float scroll);
// One step of the ease toward a snap position: a tenth of the remaining way.
inline float easeTenth(float from, float to) {
  return from + (to - from) * 0.1f;
}

class SnapList : public Component {
 public:
  Ref<SceneObject> scrollBarObject;

  void onUpdate() override;

  float scrollPosition() const { return scroll_pos; }
  // The item in the middle after the last frame, or -1.
  int middle() const { return middle_; }
  // Slides the list to an item a tenth of the remaining way per frame, the middle following, until
  // the item is in the middle; the player's hold on the pointer ends the slide. An item the list
  // does not have is ignored.
  void glideTo(int item) { glide_ = item; }
  bool gliding() const { return glide_ >= 0; }

 protected:
  virtual void highlight(int item, SceneObject& o, bool on) = 0;
  virtual bool mayPress(int item, SceneObject& o) const = 0;

 private:
  float scroll_pos = 0;
  std::vector<float> pos;
  int middle_ = -1;
  int glide_ = -1;
  bool warned_ = false;
};

}  // namespace rl
