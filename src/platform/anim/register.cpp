// SPDX-License-Identifier: MIT
// The anim folder: its component types and the console commands that read and drive animation.
#include "platform/anim/anim.h"
#include "platform/anim/bool_switch.h"
#include "platform/core/folder.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {

AnimComponent* animOf(CommandContext& ctx, CommandResult* fail) {
  return commandComponent<AnimComponent>(ctx, ctx.args[0], "ClipPlayer or StateMachine", fail);
}

CommandResult cmdAnim(CommandContext& ctx) {
  CommandResult fail;
  AnimComponent* a = animOf(ctx, &fail);
  if (!a) return fail;
  const std::string state = a->currentState();
  // Three decimals always: scripts compare the state and its time as one string.
  const std::string t = formatFixed(state.empty() ? 0.0 : a->normalizedTime(state), 3);
  ctx.out << (state.empty() ? std::string("none") : state) << ' ' << t << '\n';
  return CommandResult::ok();
}

CommandResult cmdAnimBool(CommandContext& ctx) {
  const std::string& v = ctx.args[2];
  if (v != "true" && v != "false")
    return CommandResult::malformed("expected true or false, not \"" + v + "\"");
  CommandResult fail;
  AnimComponent* a = animOf(ctx, &fail);
  if (!a) return fail;
  auto* m = dynamic_cast<StateMachine*>(a);
  if (!m) return CommandResult::failed(ctx.args[0] + " has a ClipPlayer, not a StateMachine");
  m->setBool(ctx.args[1], v == "true");
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"anim", "anim <object>", 1, 1,
     "Prints the object's current animation state and its normalized time with 3 decimals (\"none "
     "0.000\" when nothing plays); works on a ClipPlayer or a StateMachine.",
     "expect anim Gun == \"Bolt 0.350\"", cmdAnim},
    {"animbool", "animbool <object> <param> <true|false>", 3, 3,
     "Sets a boolean parameter of the object's StateMachine; it acts at the machine's next step.",
     "animbool TypeWriter Start true", cmdAnimBool},
};

void registerComponents(Registry& r) {
  registerAnimComponents(r);
  registerBoolSwitch(r);
}

}  // namespace

const Folder& animFolder() {
  static const Folder f{"platform/anim", registerComponents, kCommands};
  return f;
}

}  // namespace rl
