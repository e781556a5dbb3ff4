// SPDX-License-Identifier: MIT
// The ad networks' folder: the ads' widgets, the scene's simulation settings and the console's adnet.
#include <sstream>

#include "platform/adnet/adnet.h"
#include "platform/core/commands.h"
#include "platform/core/object.h"

namespace rl {

using adnet::AdKind;
using adnet::AdNetworks;
using adnet::Network;

namespace {

// Applies f to every LoadSim that network and kind name ("all" for each); false for a bad name.
template <class F>
bool eachLoadSim(adnet::SimSettings& s, std::string_view network, std::string_view kind, F f) {
  const auto n = adnet::networkFromName(network);
  const auto k = adnet::kindFromName(kind);
  if ((!n && network != "all") || (!k && kind != "all")) return false;
  for (int i = 0; i < adnet::kNetworks; ++i)
    for (int j = 0; j < adnet::kKinds; ++j)
      if ((!n || int(*n) == i) && (!k || int(*k) == j)) f(s.loads[i][j]);
  return true;
}

}  // namespace

namespace adnet {

void AdSimulation::onCreate() {
  AdNetworks* net = world().module<AdNetworks>();
  if (!net) {
    world().log().warning("AdSimulation on " + objectPath(&object()) + ": no ad networks in this world");
    return;
  }
  SimSettings s = net->settings();
  const bool known = eachLoadSim(s, network, kind, [&](LoadSim& l) {
    l.latency = latency;
    l.fillRate = fillRate;
    l.errorRate = errorRate;
    l.answers = answers;
  });
  if (!known) {
    world().log().error("AdSimulation on " + objectPath(&object()) + ": no network \"" + network +
                        "\" or kind \"" + kind +
                        "\" (admob, fb, vexo or all; banner, interstitial, "
                        "rewarded, rect or all)");
    return;
  }
  net->setSettings(s);
}

}  // namespace adnet

void registerAdNetComponents(Registry& r) {
  r.add<adnet::AdSurface>("AdSurface")
      .doc("One ad on the screen, made by the ad networks: its buttons close it or press the ad.")
      .op("Close", &adnet::AdSurface::Close)
      .op("Click", &adnet::AdSurface::Click);
  r.add<adnet::AdSimulation>("AdSimulation")
      .doc(
          "How the simulated ad networks answer loads while the scene is open: for one network (admob, fb, "
          "vexo or all) and one kind of ad (banner, interstitial, rewarded, rect or all).")
      .setting("network", &adnet::AdSimulation::network, "admob, fb, vexo or all")
      .setting("kind", &adnet::AdSimulation::kind, "banner, interstitial, rewarded, rect or all")
      .setting("latency", &adnet::AdSimulation::latency, "seconds of real time until a load is answered")
      .range(0, 600)
      .setting("fillRate", &adnet::AdSimulation::fillRate, "share of answers that fill")
      .range(0, 1)
      .setting("errorRate", &adnet::AdSimulation::errorRate, "share of answers that are a network error")
      .range(0, 1)
      .setting("answers", &adnet::AdSimulation::answers, "false: loads wait for the console's adnet");
}

namespace {

std::string rest(const std::vector<std::string>& a, size_t from) {
  std::string out;
  for (size_t i = from; i < a.size(); ++i) out += (i > from ? " " : "") + a[i];
  return out;
}

CommandResult cmdAdnet(CommandContext& c) {
  CommandResult fail;
  AdNetworks* net = commandModule<AdNetworks>(c, "ad networks", &fail);
  if (!net) return fail;
  const auto& a = c.args;
  if (a.size() == 1 && a[0] == "screen") {
    c.out << net->screenText() << '\n';
    return CommandResult::ok();
  }
  if (a.size() == 1 && a[0] == "list") {
    std::string line;
    for (const auto& p : net->ads()) {
      if (!line.empty()) line += "; ";
      line += "#" + std::to_string(p->serial) + " " + std::string(adnet::networkName(p->network)) + " " +
              std::string(adnet::kindName(p->kind)) + " " + p->id + " " +
              std::string(adnet::phaseName(p->phase));
    }
    c.out << (line.empty() ? "none" : line) << '\n';
    return CommandResult::ok();
  }
  if (!a.empty() && a[0] == "min_interval") {
    double v = 0;
    if (a.size() != 2) return CommandResult::malformed("usage: adnet min_interval <seconds>");
    if (!parseDoubleArg(a[1], &v) || !(v >= 0 && v <= adnet::kMaxMinInterval))
      return CommandResult::malformed("adnet: min_interval must be 0.." +
                                      formatNumber(adnet::kMaxMinInterval) + " seconds, not " + a[1]);
    adnet::SimSettings s = net->settings();
    s.minInterval = v;
    net->setSettings(s);
    return CommandResult::ok();
  }
  if (a.size() < 3)
    return CommandResult::malformed("usage: " + std::string(c.args.empty() ? "" : "") +
                                    "adnet <network> <kind> <what> ..., adnet min_interval <seconds>, "
                                    "adnet screen or adnet list");
  const std::string& what = a[2];
  // Settings first: they take "all".
  if (what == "fill" || what == "errors" || what == "latency" || what == "hold" || what == "auto") {
    double v = 0;
    const bool needsValue = what != "hold" && what != "auto";
    if (needsValue != (a.size() == 4))
      return CommandResult::malformed("usage: adnet <network> <kind> " + what +
                                      (needsValue ? " <value>" : ""));
    if (needsValue && !parseDoubleArg(a[3], &v))
      return CommandResult::malformed("adnet: " + a[3] + " is not a number");
    const double hi = what == "latency" ? 600 : 1;
    if (needsValue && !(v >= 0 && v <= hi))
      return CommandResult::malformed("adnet: " + what + " must be 0.." + formatNumber(hi) + ", not " + a[3]);
    adnet::SimSettings s = net->settings();
    const bool known = eachLoadSim(s, a[0], a[1], [&](adnet::LoadSim& l) {
      if (what == "fill") l.fillRate = v;
      if (what == "errors") l.errorRate = v;
      if (what == "latency") l.latency = v;
      if (what == "hold") l.answers = false;
      if (what == "auto") l.answers = true;
    });
    if (!known) return CommandResult::malformed("adnet: no network " + a[0] + " or kind " + a[1]);
    net->setSettings(s);
    return CommandResult::ok();
  }
  const auto n = adnet::networkFromName(a[0]);
  if (!n) return CommandResult::malformed("adnet: no network " + a[0] + " (admob, fb or vexo)");
  // Vexo's ads are its placements, named by kind or by placement.
  if (!adnet::kindFromName(a[1]) && *n != Network::Vexo)
    return CommandResult::malformed("adnet: no kind " + a[1] + " (banner, interstitial, rewarded or rect)");
  std::string why;
  bool done = false;
  if (what == "load" && a.size() == 3) {
    done = net->answer(*n, a[1], true, {}, &why);
  } else if (what == "fail" && a.size() >= 4) {
    done = net->answer(*n, a[1], false, rest(a, 3), &why);
  } else if (what == "show-end" && a.size() == 4) {
    adnet::ShowEnd end;
    if (a[3] == "earned" || a[3] == "finished")
      end = adnet::ShowEnd::Earned;
    else if (a[3] == "skipped")
      end = adnet::ShowEnd::Skipped;
    else if (a[3] == "failed")
      end = adnet::ShowEnd::Failed;
    else
      return CommandResult::malformed("adnet: a show ends earned (or finished), skipped or failed, not " +
                                      a[3]);
    done = net->endShow(*n, a[1], end, &why);
  } else if (what == "close" && a.size() == 3) {
    done = net->close(*n, a[1], &why);
  } else if (what == "click" && a.size() == 3) {
    done = net->click(*n, a[1], &why);
  } else {
    return CommandResult::malformed(
        "usage: adnet <network> <kind> load|fail <text>|show-end <result>|close|click|fill <rate>|errors "
        "<rate>|latency <seconds>|hold|auto");
  }
  return done ? CommandResult::ok() : CommandResult::failed(why);
}

constexpr CommandSpec kCommands[] = {
    {"adnet",
     "adnet <network> <kind> load|fail <text>|show-end <result>|close|click|fill <rate>|errors "
     "<rate>|latency "
     "<seconds>|hold|auto, adnet min_interval <seconds>, or adnet screen|list",
     1, kAnyArgs,
     "Drives the simulated ad networks (admob, fb, vexo; kinds banner, interstitial, rewarded, rect, or a "
     "Vexo placement): answers the oldest pending load (load, or fail with the text), ends the video on "
     "the screen (show-end earned, skipped or failed), closes or presses the ad on the screen; fill, errors, "
     "latency, hold (loads wait for this command) and auto set how loads are answered (network and kind "
     "may be all). min_interval sets how long after showing an interstitial a network fills no other "
     "(0 in headless runs). screen prints the ads on the screen in pixels, list every live ad.",
     "adnet admob interstitial fail \"no fill\"", cmdAdnet},
};

}  // namespace

const Folder& adnetFolder() {
  static const Folder f{"platform/adnet", registerAdNetComponents, kCommands};
  return f;
}

}  // namespace rl
