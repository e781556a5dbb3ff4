// The scene-file folder's console command: check content without opening it.
#include "platform/core/folder.h"
#include "platform/core/world.h"
#include "platform/scenefile/scenefile.h"

namespace rl {

namespace {

CommandResult cmdValidate(CommandContext& ctx) {
  if (ctx.args[0] != "scene" && ctx.args[0] != "template")
    return CommandResult::malformed("usage: validate scene|template <name>");
  std::string name = ctx.args[1];
  for (size_t i = 2; i < ctx.args.size(); ++i) name += " " + ctx.args[i];  // "Main Menu"
  std::vector<std::string> errors;
  if (ctx.args[0] == "template") {
    errors = checkTemplate(ctx.world, name);
  } else {
    const SceneEntry* s = ctx.world.sceneByName(name);
    if (!s) return CommandResult::failed("no scene \"" + name + "\" in the catalogue");
    if (!ctx.world.sceneBuilder()) return CommandResult::failed("no scene builder");
    errors = ctx.world.sceneBuilder()->check(ctx.world, *s);
  }
  if (errors.empty()) {
    ctx.out << "ok\n";
    return CommandResult::ok();
  }
  for (auto& e : errors) ctx.out << e << '\n';
  return CommandResult::failed(std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors"));
}

constexpr CommandSpec kCommands[] = {
    {"validate", "validate scene|template <name>", 2, kAnyArgs,
     "Checks a catalogue scene or a template and everything it names, without building it; prints \"ok\" "
     "or every error, one a line (\"file: /json/pointer: what is wrong\"), and fails when there are any.",
     "validate template Soldier", cmdValidate},
};

}  // namespace

const Folder& sceneFileFolder() {
  static const Folder f{"platform/scenefile", nullptr, kCommands, nullptr};
  return f;
}

}  // namespace rl
