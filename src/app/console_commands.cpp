// SPDX-License-Identifier: MIT
// The console's built-in commands: scenes, frames and time, operations, settings, prefs, the log.
#include <charconv>
#include <climits>
#include <cmath>
#include <ostream>
#include <sstream>

#include "app/console.h"
#include "app/probe.h"
#include "platform/core/folder.h"
#include "platform/core/registry.h"
#include "platform/prefs/prefs.h"
#include "platform/render/window.h"
#include "platform/scenefile/scenefile.h"

namespace rl {

namespace {

using Result = CommandResult;

const char* boolText(bool b) {
  return b ? "true" : "false";
}

std::string joinArgs(const std::vector<std::string>& a, size_t from) {
  std::string s;
  for (size_t i = from; i < a.size(); ++i) s += (i > from ? " " : "") + a[i];
  return s;
}

// "Type.member" into its parts; false when either is missing.
bool splitMember(const std::string& s, std::string* type, std::string* member) {
  const size_t dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
  *type = s.substr(0, dot);
  *member = s.substr(dot + 1);
  return true;
}

SceneObject* findObject(World& w, const std::string& name) {
  SceneObject* o = w.findAny(name);
  return o && !o->removing() ? o : nullptr;
}

// The first component of the type on an active object, in creation order.
Component* firstActive(World& w, const ComponentType& t) {
  Component* best = nullptr;
  for (SceneObject* o : w.allObjects()) {
    if (!o->active() || o->removing()) continue;
    for (auto& c : o->components())
      if (Registry::global().typeOf(*c) == &t && (!best || c->creationOrder() < best->creationOrder()))
        best = c.get();
  }
  return best;
}

const ComponentType* typeNamed(const std::string& name, std::string* why) {
  const ComponentType* t = Registry::global().find(name);
  if (!t) *why = "unknown component type \"" + name + "\"";
  return t;
}

Prefs* prefsOf(World& w) {
  return w.module<Prefs>();
}

// ---------------------------------------------------------------- commands

Result cmdOpen(CommandContext& c) {
  World& w = c.world;
  if (w.catalogue().empty()) return Result::malformed("the scene catalogue is empty");
  int index = 0;
  const SceneEntry* s = parseIntArg(c.args[0], &index) ? w.sceneByIndex(index) : w.sceneByName(c.args[0]);
  if (!s) return Result::malformed("no scene \"" + c.args[0] + "\" in the catalogue");
  if (w.inFrame()) {
    w.openScene(s->index);
    return Result::ok();
  }
  const std::vector<std::string> errors = w.openSceneNow(*s);
  if (errors.empty()) return Result::ok();
  std::string m = "scene " + std::to_string(s->index) + " \"" + s->name + "\" has errors:";
  for (auto& e : errors) m += "\n  " + e;
  return Result::malformed(m);
}

Result cmdScene(CommandContext& c) {
  c.out << c.world.sceneIndex();
  if (!c.world.sceneName().empty()) c.out << ' ' << c.world.sceneName();
  c.out << '\n';
  return Result::ok();
}

Result cmdContent(CommandContext& c) {
  c.out << c.world.contentDir() << "\n";
  return Result::ok();
}

Result cmdFrame(CommandContext& c) {
  c.out << c.world.frameCount() << '\n';
  return Result::ok();
}

Result cmdTime(CommandContext& c) {
  c.out << formatNumber(c.world.time()) << '\n';
  return Result::ok();
}

Result advanceFrames(CommandContext& c, int n) {
  if (!c.advance) return Result::failed("frames cannot be advanced here");
  if (n > 0) c.advance(n);
  return Result::ok();
}

Result cmdFrames(CommandContext& c) {
  int n = 0;
  if (!parseIntArg(c.args[0], &n) || n < 0) return Result::malformed("frames needs a whole number >= 0");
  return advanceFrames(c, n);
}

// The shot is taken at the end of the next frame, so the picture shows the game as the script left it.
Result cmdScreenshot(CommandContext& c) {
  if (!requestScreenshot(c.args[0])) return Result::failed("screenshot needs the window (not headless)");
  return advanceFrames(c, 1);
}

Result cmdSeconds(CommandContext& c) {
  double s = 0;
  if (!parseDoubleArg(c.args[0], &s) || s < 0) return Result::malformed("seconds needs a number >= 0");
  const double ft = c.world.config().frameTime;
  // The tolerance keeps 1 second at 1/60 from rounding up to 61 frames.
  const double frames = std::ceil(s / ft - 1e-9);
  if (frames > INT_MAX) return Result::malformed("seconds: too many frames");
  return advanceFrames(c, static_cast<int>(frames));
}

Result cmdTimescale(CommandContext& c) {
  if (c.args.empty()) {
    c.out << formatNumber(c.world.timeScale()) << '\n';
    return Result::ok();
  }
  double v = 0;
  if (!parseDoubleArg(c.args[0], &v) || v < 0 || v > World::kMaxTimeScale)
    return Result::malformed("timescale needs a number from 0 to " + formatNumber(World::kMaxTimeScale));
  c.world.setTimeScale(static_cast<float>(v));
  return Result::ok();
}

Result cmdCall(CommandContext& c) {
  const std::string& callee = c.args[0];
  std::string objectName, member = callee;
  if (const size_t colon = callee.rfind(':'); colon != std::string::npos) {
    objectName = callee.substr(0, colon);
    member = callee.substr(colon + 1);
    if (objectName.empty()) return Result::malformed("call: empty object name in \"" + callee + "\"");
  }
  std::string typeName, opName, why;
  if (!splitMember(member, &typeName, &opName))
    return Result::malformed("call needs <Type>.<operation> or <object>:<Type>.<operation>, not \"" + callee +
                             "\"");
  const ComponentType* t = typeNamed(typeName, &why);
  if (!t) return Result::malformed(why);
  const OperationInfo* op = t->operation(opName);
  if (!op) return Result::malformed(typeName + " has no operation \"" + opName + "\"");
  int arg = 0;
  if (c.args.size() > 1) {
    if (!op->takesInt) return Result::malformed(typeName + "." + opName + " takes no argument");
    if (!parseIntArg(c.args[1], &arg))
      return Result::malformed("call: \"" + c.args[1] + "\" is not a 32-bit integer");
  } else if (op->takesInt) {
    return Result::malformed(typeName + "." + opName + " takes an integer");
  }

  Component* target = nullptr;
  if (!objectName.empty()) {
    Result fail;
    SceneObject* o = commandObject(c, objectName, &fail);
    if (!o) return fail;
    target = o->getComponentByType(typeName);
    if (!target) return Result::failed(objectName + " has no " + typeName);
  } else {
    target = firstActive(c.world, *t);
    if (!target) return Result::failed("no active object has a " + typeName);
  }
  op->call(*target, arg);
  return Result::ok();
}

Result cmdPrefs(CommandContext& c) {
  Prefs* p = prefsOf(c.world);
  if (!p) return Result::failed("no prefs store");
  c.out << p->getInt(c.args[0]) << '\n';
  return Result::ok();
}

Result cmdSetprefs(CommandContext& c) {
  int v = 0;
  if (!parseIntArg(c.args[1], &v))
    return Result::malformed("setprefs: \"" + c.args[1] + "\" is not a 32-bit integer");
  Prefs* p = prefsOf(c.world);
  if (!p) return Result::failed("no prefs store");
  p->setInt(c.args[0], v);
  return Result::ok();
}

Result cmdFlush(CommandContext& c) {
  Prefs* p = prefsOf(c.world);
  if (!p) return Result::failed("no prefs store");
  p->flush();
  return Result::ok();
}

Result cmdActive(CommandContext& c) {
  Result fail;
  SceneObject* o = commandObject(c, c.args[0], &fail);
  if (!o) return fail;
  c.out << boolText(o->activeSelf()) << '\n';
  return Result::ok();
}

Result cmdExists(CommandContext& c) {
  c.out << boolText(findObject(c.world, c.args[0]) != nullptr) << '\n';
  return Result::ok();
}

// position / localposition: a transform as [x, y, z], rounded to millimetres.
Result cmdPosition(CommandContext& c, bool local) {
  Result fail;
  SceneObject* o = commandObject(c, c.args[0], &fail);
  if (!o) return fail;
  const Vec3 p = local ? o->localPosition() : o->position();
  c.out << formatNumbers({p.x, p.y, p.z}, 3) << '\n';
  return Result::ok();
}
Result cmdWorldPosition(CommandContext& c) {
  return cmdPosition(c, false);
}
Result cmdLocalPosition(CommandContext& c) {
  return cmdPosition(c, true);
}

Result cmdCount(CommandContext& c) {
  const std::string& what = c.args[0];
  if (what == "tag") {
    c.out << c.world.countWithTag(c.args[1]) << '\n';
    return Result::ok();
  }
  if (what == "type") {
    std::string why;
    const ComponentType* t = typeNamed(c.args[1], &why);
    if (!t) return Result::malformed(why);
    size_t n = 0;
    for (SceneObject* o : c.world.allObjects()) {
      if (!o->active() || o->removing()) continue;
      for (auto& comp : o->components())
        if (Registry::global().typeOf(*comp) == t) ++n;
    }
    c.out << n << '\n';
    return Result::ok();
  }
  return Result::malformed("count needs \"tag <tag>\" or \"type <Type>\"");
}

// Object, component and setting for get/set; a malformed or failed result when they can't be found.
struct SettingTarget {
  Component* component = nullptr;
  const SettingInfo* setting = nullptr;
};

std::optional<Result> findSetting(CommandContext& c, SettingTarget* t) {
  std::string typeName, settingName, why;
  if (!splitMember(c.args[1], &typeName, &settingName))
    return Result::malformed("expected <Type>.<setting>, not \"" + c.args[1] + "\"");
  const ComponentType* type = typeNamed(typeName, &why);
  if (!type) return Result::malformed(why);
  t->setting = type->setting(settingName);
  if (!t->setting) return Result::malformed(typeName + " has no setting \"" + settingName + "\"");
  Result fail;
  SceneObject* o = commandObject(c, c.args[0], &fail);
  if (!o) return fail;
  t->component = o->getComponentByType(typeName);
  if (!t->component) return Result::failed(c.args[0] + " has no " + typeName);
  return std::nullopt;
}

Result cmdGet(CommandContext& c) {
  SettingTarget t;
  if (auto r = findSetting(c, &t)) return *r;
  if (!t.setting->get) return Result::failed(c.args[1] + " cannot be read");
  c.out << formatValue(t.setting->get(*t.component), t.setting->type) << '\n';
  return Result::ok();
}

bool stringLike(ValueKind k) {
  return k == ValueKind::String || k == ValueKind::Object || k == ValueKind::Component ||
         k == ValueKind::Template || k == ValueKind::Clip || k == ValueKind::Sound;
}

Result cmdSet(CommandContext& c) {
  SettingTarget t;
  if (auto r = findSetting(c, &t)) return *r;
  const SettingInfo& s = *t.setting;
  const std::string text = joinArgs(c.args, 2);
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) value = text;
  std::optional<std::string> bad = checkShape(s.type, value);
  // `set Sign Label.text 12` means the text "12".
  if (bad && !s.type.array && stringLike(s.type.kind) && !value.is_string()) {
    value = text;
    bad = checkShape(s.type, value);
  }
  if (bad) return Result::malformed(c.args[1] + ": " + *bad + ", not " + text);

  WorldResolver resolver(c.world);
  if (!s.type.array && (s.type.kind == ValueKind::Object || s.type.kind == ValueKind::Component) &&
      value.is_string() && !value.get<std::string>().empty()) {
    SceneObject* o = resolver.object(value.get<std::string>());
    if (!o) return Result::failed(c.args[1] + ": no object at \"" + value.get<std::string>() + "\"");
    if (s.type.kind == ValueKind::Component && s.type.accepts) {
      bool found = false;
      for (auto& comp : o->components()) found = found || s.type.accepts(comp.get());
      if (!found)
        return Result::failed(c.args[1] + ": " + value.get<std::string>() + " has no fitting component");
    }
  }
  s.set(*t.component, value, resolver);
  return Result::ok();
}

Result cmdLog(CommandContext& c) {
  auto* cap = c.world.module<LogCapture>();
  if (!cap) return Result::failed("the debug log is not captured here");
  for (const LogLine& l : cap->sink->take()) {
    if (l.level == LogLevel::Warning) c.out << "warning: ";
    if (l.level == LogLevel::Error) c.out << "error: ";
    c.out << l.text << '\n';
  }
  return Result::ok();
}

Result cmdLogged(CommandContext& c) {
  auto* cap = c.world.module<LogCapture>();
  if (!cap) return Result::failed("the debug log is not captured here");
  c.out << boolText(cap->sink->contains(joinArgs(c.args, 0))) << '\n';
  return Result::ok();
}

Result cmdExpect(CommandContext& c) {
  // The console runs expect itself (it knows which words were quoted); this serves other callers.
  std::vector<Word> words;
  for (auto& a : c.args) words.push_back({a, false});
  std::string message;
  switch (evaluateExpect(c.world, words, c.advance, &message)) {
    case ExpectVerdict::Pass:
      return Result::ok();
    case ExpectVerdict::Fail:
      return Result::failed(message);
    case ExpectVerdict::Malformed:
      return Result::malformed(message);
  }
  return Result::ok();
}

Result cmdQuit(CommandContext& c) {
  c.world.quit();
  return Result::ok();
}

Result cmdHelp(CommandContext& c) {
  const Commands& all = Commands::global();
  if (!c.args.empty()) {
    const Command* cmd = all.find(c.args[0]);
    if (!cmd) return Result::malformed("no command \"" + c.args[0] + "\"");
    c.out << cmd->usage << "\n  " << cmd->doc << "\n  example: " << cmd->example << '\n';
    return Result::ok();
  }
  for (const Command* cmd : all.all()) c.out << cmd->usage << "  -  " << cmd->doc << '\n';
  return Result::ok();
}

constexpr CommandSpec kCommands[] = {
    {"open", "open <index|name>", 1, 1,
     "Opens a scene of the catalogue now (at the end of the frame when given during one); a scene with "
     "errors prints them and stops the script with status 2.",
     "open 0", cmdOpen},
    {"scene", "scene", 0, 0, "Prints the open scene's index and name.", "expect scene == \"0 MainMenu\"",
     cmdScene},
    {"frame", "frame", 0, 0, "Prints the number of frames run so far.", "expect frame == 30", cmdFrame},
    {"content", "content", 0, 0, "Prints the content folder the game reads its scenes and templates from.",
     "content", cmdContent},
    {"time", "time", 0, 0, "Prints the game time: scaled seconds since the open scene opened.",
     "expect time > 0.5", cmdTime},
    {"frames", "frames <n>", 1, 1, "Advances n frames.", "frames 60", cmdFrames},
    {"seconds", "seconds <s>", 1, 1,
     "Advances as many frames as cover s seconds of unscaled frame time (ceil(s / frame time)).",
     "seconds 2.5", cmdSeconds},
    {"screenshot", "screenshot <file>", 1, 1,
     "In the windowed game: draws one more frame and writes it as a PNG (an error headless).",
     "screenshot menu.png", cmdScreenshot},
    {"timescale", "timescale [value]", 0, 1,
     "Prints the time scale, or sets it (0 to 100, from the next frame).", "timescale 0.5", cmdTimescale},
    {"call", "call [<object>:]<Type>.<operation> [int]", 1, 2,
     "Calls a registered operation on the object's component, or on the first such component of an active "
     "object in creation order.",
     "call \"Game Play\":Probe.Add 2", cmdCall},
    {"prefs", "prefs <key>", 1, 1, "Prints the prefs value of the key (0 when unset).",
     "expect prefs Score == 0", cmdPrefs},
    {"setprefs", "setprefs <key> <value>", 2, 2, "Writes a 32-bit integer into the prefs store.",
     "setprefs Score 120", cmdSetprefs},
    {"flush", "flush", 0, 0, "Makes every prefs write durable.", "flush", cmdFlush},
    {"active", "active <object>", 1, 1,
     "Prints the object's own active flag (true/false); finds inactive objects too. A path \"a/b\" names a "
     "child.",
     "expect active \"Canvas/Pause Menu\" == false", cmdActive},
    {"exists", "exists <object>", 1, 1,
     "Prints whether an object of that name or path exists, active or not.", "expect exists Player == true",
     cmdExists},
    {"position", "position <object>", 1, 1,
     "Prints an object's world position as [x, y, z], to the millimetre.",
     "expect position Player == [0, 12, 0]", cmdWorldPosition},
    {"localposition", "localposition <object>", 1, 1,
     "Prints an object's position relative to its parent as [x, y, z] (for interface widgets: canvas units).",
     "expect localposition Canvas/Panel == [0, 0, 0]", cmdLocalPosition},
    {"count", "count tag <tag> | count type <Type>", 2, 2,
     "Prints how many active objects carry the tag, or how many components of the type are on active "
     "objects.",
     "expect count tag Enemy == 4", cmdCount},
    {"get", "get <object> <Type>.<setting>", 2, 2,
     "Prints a component setting: strings bare, numbers in their shortest form, vectors as [x,y,z].",
     "expect get Player Probe.pings == 1", cmdGet},
    {"set", "set <object> <Type>.<setting> <value>", 3, kAnyArgs,
     "Sets a component setting; the value is read as JSON when it parses, else as a string; object "
     "references are paths.",
     "set Player Shape.size [1, 2, 1]", cmdSet},
    {"log", "log", 0, 0, "Prints the debug-log lines since the last log, warnings prefixed \"warning: \".",
     "log", cmdLog},
    {"logged", "logged <text>", 1, kAnyArgs, "Prints whether any debug-log line so far contains the text.",
     "expect logged \"probe a: ping\" == true", cmdLogged},
    {"expect", "expect <query...> <op> <value>", 3, kAnyArgs,
     "Runs a query command and compares its printed value (== != < > <= >=; numerically when both are "
     "numbers); a mismatch stops the script with status 1.",
     "expect get Player Probe.pings >= 2", cmdExpect},
    {"quit", "quit", 0, 0,
     "Quits the game: every quit hook runs, the prefs are flushed, the script ends with status 0.", "quit",
     cmdQuit},
    {"help", "help [command]", 0, 1, "Lists the commands, or shows one command's usage, doc and example.",
     "help get", cmdHelp},
};

}  // namespace

const Folder& appFolder() {
  static const Folder f{"app", registerAppComponents, kCommands};
  return f;
}

}  // namespace rl
