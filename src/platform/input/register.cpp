// SPDX-License-Identifier: MIT
// The input folder's console commands: the player's keys, pointer, wheel, aiming and touches.
#include "platform/core/folder.h"
#include "platform/input/input.h"

namespace rl {

namespace {

InputModule* inputOf(CommandContext& c, CommandResult* fail) {
  return commandModule<InputModule>(c, "input module", fail);
}

CommandResult cmdKey(CommandContext& c) {
  auto k = keyFromName(c.args[0]);
  if (!k) return CommandResult::malformed("unknown key \"" + c.args[0] + "\"");
  CommandResult fail;
  InputModule* in = inputOf(c, &fail);
  if (!in) return fail;
  in->pressKey(*k);
  return CommandResult::ok();
}

CommandResult cmdHold(CommandContext& c) {
  auto k = keyFromName(c.args[0]);
  if (!k) return CommandResult::malformed("unknown key \"" + c.args[0] + "\"");
  int frames = 0;
  if (!parseIntArg(c.args[1], &frames) || frames < 1)
    return CommandResult::malformed("frames must be a whole number of at least 1");
  CommandResult fail;
  InputModule* in = inputOf(c, &fail);
  if (!in) return fail;
  in->holdKey(*k, frames);
  return CommandResult::ok();
}

CommandResult cmdPointer(CommandContext& c) {
  const auto& a = c.args;
  const std::string& what = a[0];
  const bool move = what == "move";
  if (!move && what != "down" && what != "up")
    return CommandResult::malformed("pointer: expected down, up or move, got \"" + what + "\"");
  if (move ? a.size() != 3 : (a.size() != 1 && a.size() != 3))
    return CommandResult::malformed(move ? "usage: pointer move <x> <y>"
                                         : "usage: pointer " + what + " [x y]");
  float x = 0, y = 0;
  if (a.size() == 3 && (!parseFloatArg(a[1], &x) || !parseFloatArg(a[2], &y)))
    return CommandResult::malformed("pointer: x and y must be numbers");
  CommandResult fail;
  InputModule* in = inputOf(c, &fail);
  if (!in) return fail;
  if (a.size() == 3) in->pointerMove(x, y);
  if (!move) in->pointerButton(what == "down");
  return CommandResult::ok();
}

CommandResult cmdWheel(CommandContext& c) {
  float d = 0;
  if (!parseFloatArg(c.args[0], &d)) return CommandResult::malformed("usage: wheel <steps>");
  CommandResult fail;
  InputModule* in = inputOf(c, &fail);
  if (!in) return fail;
  in->wheel(d);
  return CommandResult::ok();
}

CommandResult cmdLook(CommandContext& c) {
  float dx = 0, dy = 0;
  if (!parseFloatArg(c.args[0], &dx) || !parseFloatArg(c.args[1], &dy))
    return CommandResult::malformed("usage: look <dx> <dy>");
  CommandResult fail;
  InputModule* in = inputOf(c, &fail);
  if (!in) return fail;
  in->mouseDelta(dx, dy);
  return CommandResult::ok();
}

CommandResult cmdTouch(CommandContext& c) {
  const auto& a = c.args;
  int id = 0;
  float x = 0, y = 0;
  auto phase = touchPhaseFromName(a[1]);
  if (!parseIntArg(a[0], &id) || id < 0) return CommandResult::malformed("touch: bad finger id");
  if (!phase || *phase == TouchPhase::Stationary)
    return CommandResult::malformed("touch: phase must be began, moved, ended or cancelled");
  if (!parseFloatArg(a[2], &x) || !parseFloatArg(a[3], &y))
    return CommandResult::malformed("touch: x and y must be numbers");
  CommandResult fail;
  InputModule* in = inputOf(c, &fail);
  if (!in) return fail;
  in->touch(id, x, y, *phase);
  return CommandResult::ok();
}

CommandResult cmdPad(CommandContext& c) {
  const auto& a = c.args;
  const std::string& what = a[0];
  CommandResult fail;
  auto button = [&](const std::string& n) -> std::optional<PadButton> {
    auto b = padButtonFromName(n);
    if (!b)
      fail = CommandResult::malformed("unknown pad button \"" + n +
                                      "\" (A B X Y LB RB LT RT Back Start Up Down Left Right LS RS)");
    return b;
  };
  InputModule* in = nullptr;
  auto needs = [&](size_t n) {
    if (a.size() != n) {
      fail = CommandResult::malformed(
          "usage: pad connect [name] | pad disconnect | pad press|down|up <button> "
          "| pad hold <button> <frames> | pad axis <axis> <value>");
      return false;
    }
    in = inputOf(c, &fail);
    return in != nullptr;
  };
  if (what == "connect") {
    if (a.size() > 2) return CommandResult::malformed("usage: pad connect [name]");
    if (!(in = inputOf(c, &fail))) return fail;
    in->setPadConnected(true, a.size() == 2 ? a[1] : "Console pad");
    return CommandResult::ok();
  }
  if (what == "disconnect") {
    if (!needs(1)) return fail;
    in->setPadConnected(false);
    return CommandResult::ok();
  }
  if (what == "press" || what == "down" || what == "up" || what == "hold") {
    if (!needs(what == "hold" ? 3 : 2)) return fail;
    auto b = button(a[1]);
    if (!b) return fail;
    // A pad that is not plugged in sends nothing: a script must connect it first.
    if (!in->padConnected()) return CommandResult::failed("no gamepad connected (pad connect)");
    if (what == "press") in->pressPadButton(*b);
    if (what == "down" || what == "up") in->setPadButton(*b, what == "down");
    if (what == "hold") {
      int frames = 0;
      if (!parseIntArg(a[2], &frames) || frames < 1)
        return CommandResult::malformed("frames must be a whole number of at least 1");
      in->holdPadButton(*b, frames);
    }
    return CommandResult::ok();
  }
  if (what == "axis") {
    if (!needs(3)) return fail;
    auto ax = padAxisFromName(a[1]);
    if (!ax) return CommandResult::malformed("unknown pad axis \"" + a[1] + "\" (LX LY RX RY LT RT)");
    float v = 0;
    if (!parseFloatArg(a[2], &v) || v < -1 || v > 1)
      return CommandResult::malformed("pad axis: the value must be a number from -1 to 1");
    if (!in->padConnected()) return CommandResult::failed("no gamepad connected (pad connect)");
    in->setPadAxis(*ax, v);
    return CommandResult::ok();
  }
  return CommandResult::malformed("pad: expected connect, disconnect, press, down, up, hold or axis, got \"" +
                                  what + "\"");
}

CommandResult cmdDevice(CommandContext& c) {
  CommandResult fail;
  InputModule* in = inputOf(c, &fail);
  if (!in) return fail;
  c.out << inputDeviceName(in->lastDevice()) << "\n";
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"key", "key <name>", 1, 1,
     "presses a key: it is down in the next frame and up in the frame after (names: Escape, F, "
     "LeftShift, Digit1, F11 ...)",
     "key Escape", cmdKey},
    {"hold", "hold <name> <frames>", 2, 2, "holds a key down for that many frames from the next one",
     "hold LeftShift 30", cmdHold},
    {"pointer", "pointer down|up [x y] | pointer move <x> <y>", 1, 3,
     "moves the pointer (screen pixels, origin top left) and presses or releases its button; takes effect "
     "in the next frame",
     "pointer down 640 360", cmdPointer},
    {"wheel", "wheel <steps>", 1, 1,
     "turns the mouse wheel for the next frame (positive: away from the player)", "wheel -1", cmdWheel},
    {"look", "look <dx> <dy>", 2, 2, "relative mouse motion in pixels for the next frame (aiming)",
     "look 40 -10", cmdLook},
    {"touch", "touch <id> began|moved|ended|cancelled <x> <y>", 4, 4,
     "a finger event for the next frame; finger 0 also drives the pointer", "touch 0 began 100 600",
     cmdTouch},
    {"pad",
     "pad connect [name] | disconnect | press|down|up <button> | hold <button> <frames> | axis <axis> <v>", 1,
     3,
     "the gamepad, as the window feeds it: plug it in or out, press a button for a frame, hold or release "
     "it, "
     "move a stick (LX LY RX RY, -1..1, y down) or trigger (LT RT, 0..1)",
     "pad press A", cmdPad},
    {"device", "device", 0, 0,
     "Prints what the player used last (mouse, touch or gamepad): keys, the mouse and its wheel count as "
     "mouse, a touch event as touch, a gamepad button or a stick pushed past a quarter as gamepad",
     "expect device == touch", cmdDevice},
};

}  // namespace

const Folder& inputFolder() {
  static const Folder f{"platform/input", nullptr, kCommands};
  return f;
}

}  // namespace rl
