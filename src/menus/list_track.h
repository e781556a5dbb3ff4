// SPDX-License-Identifier: MIT
#pragma once
// Moves a list's content with its scroll bar: the content's items sit `spacing` canvas units apart
// along x, and at bar value v the content shifts left by v times the width of the row, so the item at
// the bar's snap position stands where the content's origin is.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class ScrollBar;

class ListTrack : public Component {
 public:
  Ref<ScrollBar> scrollbar;
  float spacing = 240;

  void onCreate() override;
  void onUpdate() override;

 private:
  float homeX_ = 0;
};

}  // namespace rl
