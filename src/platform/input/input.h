#pragma once
// The player's input as one snapshot per frame: keys, the pointer (mouse or the first finger), the
// wheel, relative mouse motion for aiming, and touches.
//
// Events are fed between frames (the window's event pump, the console) and become the state of the next
// frame when the world starts it (frameStart). Events fed during a frame belong to the next frame, so
// every component of one frame sees the same state.
//
// A press that goes down and up again before a frame starts still counts: the key (or button) is down
// in that frame and comes up in the frame after. A second press of a key that is still down queues
// behind it: down, up, down, up over four frames, never two downs without an up between them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/folder.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace rl {

enum class Key {
  Escape,  // the device's back key too
  Enter,
  Tab,
  Backspace,
  Space,
  Backquote,  // opens the console
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Up,
  Down,
  Left,
  Right,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Minus,
  Equals,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Count  // not a key: the number of keys
};

// "LeftShift", "F", "Digit0", "F11" ... Case-insensitive; also "0".."9" for the digits, "Esc" and
// "Back" for Escape, "Return" for Enter, "Shift"/"Ctrl"/"Alt" for the left ones, "`" for Backquote.
std::optional<Key> keyFromName(std::string_view name);
// The canonical name ("LeftShift"); "" for Key::Count.
std::string_view keyName(Key k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
std::string_view touchPhaseName(TouchPhase p);
std::optional<TouchPhase> touchPhaseFromName(std::string_view name);  // "began", "moved", "ended"...

// One finger in this frame's snapshot. A finger is listed from the frame it began through the frame it
// ended (inclusive); Stationary when it neither began, moved nor ended in this frame.
struct Touch {
  int id = 0;
  Vec2 position{0};  // screen pixels, origin top left, y down
  Vec2 delta{0};     // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class InputModule : public Module {
 public:
  // ---- this frame's state (what components read)
  bool keyDown(Key k) const;  // went down in this frame
  bool keyHeld(Key k) const;  // is down in this frame (including the frame it went down)
  bool keyUp(Key k) const;    // came up in this frame
  bool anyKeyDown() const;

  // Screen pixels, origin top left, y down.
  Vec2 pointerPosition() const { return pointer_; }
  // Change of the pointer position since the previous frame.
  Vec2 pointerDelta() const { return pointerDelta_; }
  bool pointerHeld() const { return button_.held; }
  bool pointerPressed() const { return button_.down; }  // went down in this frame
  bool pointerReleased() const { return button_.up; }   // came up in this frame
  // The secondary (right) mouse button; touches never press it.
  bool secondaryHeld() const { return button2_.held; }
  bool secondaryPressed() const { return button2_.down; }
  bool secondaryReleased() const { return button2_.up; }
  // Sum of the wheel steps fed for this frame (positive: away from the player); 0 in the next frame.
  float wheelDelta() const { return keysTaken_ ? 0 : wheel_; }
  // Relative mouse motion fed for this frame (pixels, y down), whatever the pointer position does.
  Vec2 mouseDelta() const { return keysTaken_ ? Vec2(0) : mouseDelta_; }
  // For the rest of this frame the keys, the wheel and mouse motion read as idle (something over the
  // game has them, such as a full-screen ad); the pointer still reads as it is, for the widgets.
  void takeKeysThisFrame() { keysTaken_ = true; }
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* touch(int id) const;

  // While aiming the window hides the cursor and reports relative motion through mouseDelta.
  void setAimMode(bool on) { aimMode_ = on; }
  bool aimMode() const { return aimMode_; }

  // ---- feeding (the window and the console); takes effect at the next frame start
  // Down in the next frame, up in the frame after unless the key is held meanwhile.
  void pressKey(Key k);
  // The window's key down / key up events.
  void setKeyHeld(Key k, bool held);
  // Held for exactly `frames` frames from the next one (the console's "hold").
  void holdKey(Key k, int frames);
  void pointerMove(float x, float y);
  void pointerButton(bool down);
  void secondaryButton(bool down);
  void wheel(float steps);
  void mouseDelta(float dx, float dy);
  // A finger event. The finger with id 0 also drives the pointer: it moves it, and its begin and end
  // press and release the pointer button. The window numbers fingers from 0 in order of contact.
  void touch(int id, float x, float y, TouchPhase phase);
  // Forgets every held key, the pointer button and all fingers (the window lost focus): what was held
  // comes up in the next frame.
  void releaseAll();

  // Takes the snapshot.
  void frameStart(World&) override;

 private:
  // A key or the pointer button: the fed state and the snapshot.
  struct Switch {
    // fed
    bool asserted = false;  // held by setKeyHeld / pointerButton
    bool rose = false;      // asserted since the last snapshot
    int taps = 0;           // presses waiting for their frame
    int holdFrames = 0;     // frames left of a console hold
    // snapshot
    bool held = false, down = false, up = false;
    void press() { ++taps; }
    void set(bool on);
    void snapshot();
  };
  struct FingerEvent {
    int id;
    Vec2 pos;
    TouchPhase phase;
  };

  Switch keys_[static_cast<int>(Key::Count)];
  Switch button_;
  Switch button2_;
  Vec2 pointer_{0}, pendingPointer_{0}, pointerDelta_{0};
  float wheel_ = 0, pendingWheel_ = 0;
  Vec2 mouseDelta_{0}, pendingMouse_{0};
  std::vector<Touch> touches_;
  std::vector<FingerEvent> fingerEvents_;
  bool aimMode_ = false;
  bool keysTaken_ = false;
};

// Adds the input module to the world (add it first: others read it at their frame start).
InputModule& installInput(World& w);

// The input folder: the commands key, hold, pointer, wheel, look and touch.
const Folder& inputFolder();

}  // namespace rl
