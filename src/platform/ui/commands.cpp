// Console commands that drive and read the interface as the player sees it.
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/commands.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace rl {

namespace {

// One value line: line breaks shown as \n so the answer stays on one line.
std::string oneLine(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

UiModule* uiOf(CommandContext& ctx) {
  return ctx.world.module<UiModule>();
}

// The object named by the first argument, with its component T; a failed result when either is missing.
template <class T>
T* target(CommandContext& ctx, const char* what, CommandResult* fail) {
  SceneObject* o = ctx.world.findAny(ctx.args[0]);
  if (!o) {
    *fail = CommandResult::failed("no object \"" + ctx.args[0] + "\"");
    return nullptr;
  }
  T* c = o->getComponent<T>();
  if (!c) *fail = CommandResult::failed(objectPath(o) + " has no " + what);
  return c;
}

const char* kindName(DrawKind k) {
  switch (k) {
    case DrawKind::Rect:
      return "rect";
    case DrawKind::Image:
      return "image";
    case DrawKind::Text:
      return "text";
    case DrawKind::Slider:
      return "slider";
    case DrawKind::ScrollBar:
      return "scrollbar";
    case DrawKind::Line:
      return "line";
  }
  return "?";
}

const char* shapeName(ImageShape s) {
  switch (s) {
    case ImageShape::Rect:
      return "rect";
    case ImageShape::Circle:
      return "circle";
    case ImageShape::Ring:
      return "ring";
    case ImageShape::Vignette:
      return "vignette";
    case ImageShape::Triangle:
      return "triangle";
  }
  return "?";
}

CommandResult setValueCommand(CommandContext& ctx, bool slider) {
  if (ctx.args.size() != 2)
    return CommandResult::malformed(slider ? "usage: slider <object> <value>"
                                           : "usage: scrollbar <object> <value>");
  float v = 0;
  if (!parseFloatArg(ctx.args[1], &v))
    return CommandResult::malformed("not a number: \"" + ctx.args[1] + "\"");
  CommandResult fail;
  Component* c = slider ? static_cast<Component*>(target<Slider>(ctx, "slider", &fail))
                        : static_cast<Component*>(target<ScrollBar>(ctx, "scroll bar", &fail));
  if (!c) return fail;
  const std::string name = objectPath(&c->object());
  if (!c->object().active()) return CommandResult::failed(name + " is inactive");
  if (!c->live())
    return CommandResult::failed(name + ": its " + (slider ? "slider" : "scroll bar") + " is disabled");
  if (slider)
    static_cast<Slider*>(c)->setValue(v);
  else
    static_cast<ScrollBar*>(c)->setValue(v);
  return CommandResult::ok();
}

}  // namespace

void registerUiCommands(Commands& cmds) {
  cmds.add(
      {"press", "press <object>",
       "Clicks the object's button as the player would; an inactive, disabled, non-interactable or covered "
       "button is an error and the script goes on.",
       "press PlayButton", [](CommandContext& ctx) {
         if (ctx.args.size() != 1) return CommandResult::malformed("usage: press <object>");
         UiModule* ui = uiOf(ctx);
         if (!ui) return CommandResult::failed("no interface module");
         CommandResult fail;
         Button* b = target<Button>(ctx, "button", &fail);
         if (!b) return fail;
         std::string why;
         if (!ui->click(*b, &why)) return CommandResult::failed("cannot press: " + why);
         return CommandResult::ok();
       }});

  cmds.add(
      {"slider", "slider <object> <value>",
       "Sets the object's slider (clamped to its range); its value-changed operations run if it changed.",
       "slider ZoomSlider 12.5", [](CommandContext& ctx) { return setValueCommand(ctx, true); }});

  cmds.add({"scrollbar", "scrollbar <object> <value>",
            "Sets the object's scroll bar (clamped to 0..1); its value-changed operations run if it changed.",
            "scrollbar LevelList/Bar 0.5", [](CommandContext& ctx) { return setValueCommand(ctx, false); }});

  cmds.add(
      {"text", "text <object>",
       "Prints the text of the object's label, or of the first label below it; line breaks print as \\n.",
       "text Target", [](CommandContext& ctx) {
         if (ctx.args.size() != 1) return CommandResult::malformed("usage: text <object>");
         SceneObject* o = ctx.world.findAny(ctx.args[0]);
         if (!o) return CommandResult::failed("no object \"" + ctx.args[0] + "\"");
         Label* l = o->getComponentInChildren<Label>(true);
         if (!l) return CommandResult::failed(objectPath(o) + " has no label");
         ctx.out << oneLine(l->text) << "\n";
         return CommandResult::ok();
       }});

  cmds.add({"activity", "activity", "Prints whether the activity indicator is shown (true or false).",
            "expect activity == true", [](CommandContext& ctx) {
              if (!ctx.args.empty()) return CommandResult::malformed("usage: activity");
              UiModule* ui = uiOf(ctx);
              ctx.out << (ui && ui->activityShown() ? "true" : "false") << "\n";
              return CommandResult::ok();
            }});

  cmds.add({"screen", "screen [<width> <height>]",
            "Prints the screen size as WIDTHxHEIGHT, or sets it (pixels, both at least 1).",
            "screen 1920 1080", [](CommandContext& ctx) {
              UiModule* ui = uiOf(ctx);
              if (!ui) return CommandResult::failed("no interface module");
              if (ctx.args.empty()) {
                ctx.out << ui->screenWidth() << "x" << ui->screenHeight() << "\n";
                return CommandResult::ok();
              }
              float w = 0, h = 0;
              if (ctx.args.size() != 2 || !parseFloatArg(ctx.args[0], &w) ||
                  !parseFloatArg(ctx.args[1], &h) || w < 1 || h < 1 || w != std::floor(w) ||
                  h != std::floor(h) || w > 65536 || h > 65536)
                return CommandResult::malformed(
                    "usage: screen [<width> <height>] with whole sizes from 1 to 65536");
              ui->setScreenSize(int(w), int(h));
              return CommandResult::ok();
            }});

  cmds.add({"drawlist", "drawlist",
            "Prints the interface's draw list, one item a line, bottom first (for debugging).", "drawlist",
            [](CommandContext& ctx) {
              if (!ctx.args.empty()) return CommandResult::malformed("usage: drawlist");
              UiModule* ui = uiOf(ctx);
              if (!ui) return CommandResult::failed("no interface module");
              std::unordered_map<uint64_t, const SceneObject*> byId;
              for (SceneObject* o : ctx.world.allObjects()) byId[o->id()] = o;
              for (const DrawItem& d : ui->drawList().items) {
                std::ostringstream line;
                line << kindName(d.kind);
                if (d.kind == DrawKind::Image) line << ":" << shapeName(d.shape);
                auto it = byId.find(d.objectId);
                line << " " << (it != byId.end() ? objectPath(it->second) : std::string("-"));
                if (d.kind == DrawKind::Line)
                  line << " " << d.from.x << "," << d.from.y << " -> " << d.to.x << "," << d.to.y;
                else
                  line << " " << d.rect.x << "," << d.rect.y << " " << d.rect.w << "x" << d.rect.h;
                if (d.kind == DrawKind::Image && d.fill < 1) line << " fill " << d.fill;
                if (d.kind == DrawKind::Text) line << " \"" << oneLine(d.text) << "\"";
                ctx.out << line.str() << "\n";
              }
              return CommandResult::ok();
            }});
}

}  // namespace rl
