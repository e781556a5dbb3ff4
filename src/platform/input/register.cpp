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
};

}  // namespace

const Folder& inputFolder() {
  static const Folder f{"platform/input", nullptr, kCommands, nullptr};
  return f;
}

}  // namespace rl
