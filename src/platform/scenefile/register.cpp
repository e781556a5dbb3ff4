// SPDX-License-Identifier: MIT
// The scene-file folder's console commands: check content without opening it, and read it again.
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

// Content changed on disk: check the catalogue again and drop what was read from content files.
CommandResult cmdReloadContent(CommandContext& ctx) {
  std::vector<SceneEntry> scenes;
  auto errors = loadCatalogue(ctx.world.contentDir(), &scenes);
  if (!errors.empty()) {
    for (auto& e : errors) ctx.out << e << '\n';
    return CommandResult::failed("catalogue has errors; content not reloaded");
  }
  ctx.world.setCatalogue(std::move(scenes));
  if (auto* b = dynamic_cast<SceneFileBuilder*>(ctx.world.sceneBuilder())) b->forget();
  ctx.world.contentChanged();
  ctx.out << "reloaded " << ctx.world.catalogue().size() << " scenes\n";
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"validate", "validate scene|template <name>", 2, kAnyArgs,
     "Checks a catalogue scene or a template and everything it names, without building it; prints \"ok\" "
     "or every error, one a line (\"file: /json/pointer: what is wrong\"), and fails when there are any.",
     "validate template Soldier", cmdValidate},
    {"reloadcontent", "reloadcontent", 0, 0,
     "Reads content files again after they changed on disk: checks the catalogue (and keeps the one in use "
     "when it has errors), and drops the templates, clips and sounds read so far, so the next copy, scene, "
     "clip or sound comes from the files as they are now. The open scene stays as it is.",
     "reloadcontent", cmdReloadContent},
};

}  // namespace

const Folder& sceneFileFolder() {
  static const Folder f{"platform/scenefile", nullptr, kCommands};
  return f;
}

}  // namespace rl
