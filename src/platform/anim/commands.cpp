// Console commands that read and drive animation.
#include <cstdio>

#include "platform/anim/anim.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {

CommandResult findAnim(CommandContext& ctx, AnimComponent** out) {
  SceneObject* o = ctx.world.findAny(ctx.args[0]);
  if (!o) return CommandResult::failed("no object \"" + ctx.args[0] + "\"");
  *out = o->getComponent<AnimComponent>();
  if (!*out) return CommandResult::failed(objectPath(o) + " has no ClipPlayer or StateMachine");
  return CommandResult::ok();
}

}  // namespace

void registerAnimCommands(Commands& cmds) {
  cmds.add({"anim", "anim <object>",
            "Prints the object's current animation state and its normalized time with 3 decimals "
            "(\"none 0.000\" when nothing plays); works on a ClipPlayer or a StateMachine.",
            "expect anim Gun == \"Bolt 0.350\"", [](CommandContext& ctx) {
              if (ctx.args.size() != 1) return CommandResult::malformed("usage: anim <object>");
              AnimComponent* a = nullptr;
              if (auto r = findAnim(ctx, &a); r.status != CommandResult::Status::Ok) return r;
              const std::string state = a->currentState();
              char t[32];
              std::snprintf(t, sizeof t, "%.3f",
                            state.empty() ? 0.0 : static_cast<double>(a->normalizedTime(state)));
              ctx.out << (state.empty() ? std::string("none") : state) << ' ' << t << '\n';
              return CommandResult::ok();
            }});

  cmds.add({"animbool", "animbool <object> <param> <true|false>",
            "Sets a boolean parameter of the object's StateMachine; it acts at the machine's next step.",
            "animbool TypeWriter Start true", [](CommandContext& ctx) {
              if (ctx.args.size() != 3)
                return CommandResult::malformed("usage: animbool <object> <param> <true|false>");
              const std::string& v = ctx.args[2];
              if (v != "true" && v != "false")
                return CommandResult::malformed("expected true or false, not \"" + v + "\"");
              AnimComponent* a = nullptr;
              if (auto r = findAnim(ctx, &a); r.status != CommandResult::Status::Ok) return r;
              auto* m = dynamic_cast<StateMachine*>(a);
              if (!m) return CommandResult::failed(ctx.args[0] + " has a ClipPlayer, not a StateMachine");
              m->setBool(ctx.args[1], v == "true");
              return CommandResult::ok();
            }});
}

}  // namespace rl
