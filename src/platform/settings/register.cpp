// SPDX-License-Identifier: MIT
// The settings folder's console commands: read and change the player's settings and bindings.
#include "platform/core/folder.h"
#include "platform/settings/settings.h"

namespace rl {

namespace {

SettingsModule* settingsOf(CommandContext& c, CommandResult* fail) {
  return commandModule<SettingsModule>(c, "settings module", fail);
}

CommandResult cmdSettings(CommandContext& c) {
  CommandResult fail;
  SettingsModule* m = settingsOf(c, &fail);
  if (!m) return fail;
  const auto& a = c.args;
  if (a.empty()) {
    for (const SettingsField& i : settingsFields())
      c.out << i.name() << " = " << settingText(m->settings(), i) << "\n";
    return CommandResult::ok();
  }
  if (a[0] == "save") {
    if (a.size() != 1) return CommandResult::malformed("usage: settings save");
    if (m->path().empty()) return CommandResult::failed("no settings file to save to (--settings PATH)");
    std::string why;
    if (!m->save(&why)) return CommandResult::failed("settings not saved: " + why);
    return CommandResult::ok();
  }
  const SettingsField* info = findSetting(a[0]);
  if (!info) return CommandResult::malformed("unknown setting \"" + a[0] + "\" (settings lists them)");
  if (a.size() == 1) {
    c.out << settingText(m->settings(), *info) << "\n";
    return CommandResult::ok();
  }
  Settings s = m->settings();
  std::string why;
  if (!setSettingText(s, *info, a[1], &why)) return CommandResult::malformed(why);
  m->change(s);
  return CommandResult::ok();
}

void printBinding(std::ostream& out, const Bindings& b, Action a) {
  out << actionName(a) << " = " << controlName(b.of(a));
  const auto others = b.conflicts(a);
  for (size_t i = 0; i < others.size(); ++i) out << (i == 0 ? "  (also " : ", ") << actionName(others[i]);
  if (!others.empty()) out << ")";
  out << "\n";
}

CommandResult cmdBind(CommandContext& c) {
  CommandResult fail;
  SettingsModule* m = settingsOf(c, &fail);
  if (!m) return fail;
  const auto& a = c.args;
  if (a.empty()) {
    for (int i = 0; i < kActionCount; ++i)
      printBinding(c.out, m->settings().bindings, static_cast<Action>(i));
    return CommandResult::ok();
  }
  if (a[0] == "reset") {
    if (a.size() != 1) return CommandResult::malformed("usage: bind reset");
    Settings s = m->settings();
    s.bindings.resetToDefaults();
    m->change(s);
    return CommandResult::ok();
  }
  const auto action = actionFromName(a[0]);
  if (!action) return CommandResult::malformed("unknown action \"" + a[0] + "\" (bind lists them)");
  if (a.size() == 1) {
    c.out << controlName(m->settings().bindings.of(*action)) << "\n";
    return CommandResult::ok();
  }
  const auto control = controlFromName(a[1]);
  if (!control) return CommandResult::malformed("unknown key or mouse control \"" + a[1] + "\"");
  Settings s = m->settings();
  std::string why;
  if (!s.bindings.set(*action, *control, &why))
    return CommandResult::failed(std::string(actionName(*action)) + " cannot be " + a[1] + ": " + why);
  m->change(s);
  return CommandResult::ok();
}

CommandResult cmdConflicts(CommandContext& c) {
  CommandResult fail;
  SettingsModule* m = settingsOf(c, &fail);
  if (!m) return fail;
  const auto action = actionFromName(c.args[0]);
  if (!action) return CommandResult::malformed("unknown action \"" + c.args[0] + "\"");
  const auto others = m->settings().bindings.conflicts(*action);
  if (others.empty()) c.out << "none";
  for (size_t i = 0; i < others.size(); ++i) c.out << (i ? " " : "") << actionName(others[i]);
  c.out << "\n";
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"settings", "settings [<section.key> [<value>]] | settings save", 0, 2,
     "Lists the player's settings, prints one, or changes one (applied at once, saved half a second later "
     "when the game has a settings file); save writes them now.",
     "settings controls.invert_y true", cmdSettings},
    {"bind", "bind [<action> [<control>]] | bind reset", 0, 2,
     "Lists the controls of the actions (conflicts shown), prints one, rebinds one (a key name, MouseLeft, "
     "MouseRight, MouseMiddle, WheelUp or WheelDown), or resets them all to the defaults.",
     "bind reload T", cmdBind},
    {"conflicts", "conflicts <action>", 1, 1,
     "Prints the other actions bound to the same control as the action, or none.",
     "expect conflicts fire == none", cmdConflicts},
};

}  // namespace

const Folder& settingsFolder() {
  static const Folder f{"platform/settings", nullptr, kCommands};
  return f;
}

}  // namespace rl
