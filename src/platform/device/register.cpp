// SPDX-License-Identifier: MIT
// The device folder's console commands: what the game asked of the device.
#include "platform/core/folder.h"
#include "platform/device/device.h"

namespace rl {

namespace {

DeviceModule* deviceOf(CommandContext& ctx, CommandResult* fail) {
  return commandModule<DeviceModule>(ctx, "device module", fail);
}

CommandResult cmdOpened(CommandContext& ctx) {
  CommandResult fail;
  DeviceModule* m = deviceOf(ctx, &fail);
  if (!m) return fail;
  auto list = m->takeOpened();
  if (list.empty()) ctx.out << "none\n";
  for (const std::string& u : list) ctx.out << u << "\n";
  return CommandResult::ok();
}

CommandResult cmdShared(CommandContext& ctx) {
  CommandResult fail;
  DeviceModule* m = deviceOf(ctx, &fail);
  if (!m) return fail;
  auto list = m->takeShared();
  if (list.empty()) ctx.out << "none\n";
  for (const DeviceCall& s : list) ctx.out << "\"" << printable(s.title) << "\" " << s.url << "\n";
  return CommandResult::ok();
}

CommandResult cmdAppId(CommandContext& ctx) {
  CommandResult fail;
  DeviceModule* m = deviceOf(ctx, &fail);
  if (!m) return fail;
  ctx.out << m->applicationId() << "\n";
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"opened", "opened", 0, 0,
     "prints the addresses opened (headless: logged) since the previous call, one per line, or none",
     "opened", cmdOpened},
    {"shared", "shared", 0, 0,
     "prints the shares offered since the previous call, one per line as \"<title>\" <url>, or none",
     "shared", cmdShared},
    {"appid", "appid", 0, 0, "prints the application identifier", "appid", cmdAppId},
};

}  // namespace

const Folder& deviceFolder() {
  static const Folder f{"platform/device", nullptr, kCommands};
  return f;
}

}  // namespace rl
