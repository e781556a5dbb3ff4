// SPDX-License-Identifier: MIT
// The [ads] section of the settings file: how the simulated networks answer.
#include <sstream>

#include "platform/adnet/sim.h"
#include "platform/settings/settings_text.h"

namespace rl::adnet {

namespace {

struct Reader {
  const std::string& path;
  Log& log;
  void warn(const std::string& key, const std::string& why) {
    log.warning("settings: " + path + ": " + key + " " + why + "; using the default");
  }
  void number(const toml::table& t, const std::string& where, const char* key, double lo, double hi,
              double& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    std::optional<double> v;
    if (n->is_floating_point() || n->is_integer()) v = n->value<double>();
    std::ostringstream range;
    range << lo << ".." << hi;
    if (!v || !(*v >= lo && *v <= hi)) return warn(where + "." + key, "is not a number in " + range.str());
    out = *v;
  }
  void boolean(const toml::table& t, const std::string& where, const char* key, bool& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    auto v = n->value_exact<bool>();
    if (!v) return warn(where + "." + key, "is not true or false");
    out = *v;
  }
  void unknown(const toml::table& t, const std::string& where, std::initializer_list<const char*> known,
               bool tablesToo) {
    for (const auto& [k, v] : t) {
      bool ok = tablesToo && v.is_table();
      for (const char* n : known) ok = ok || k.str() == n;
      if (!ok) log.warning("settings: " + path + ": unknown setting " + where + "." + std::string(k.str()));
    }
  }
};

void readLoadSim(Reader& r, const toml::table& t, const std::string& where, LoadSim& l) {
  r.unknown(t, where, {"latency", "jitter", "fill_rate", "error_rate", "answers"}, false);
  r.number(t, where, "latency", 0, 600, l.latency);
  r.number(t, where, "jitter", 0, 1, l.jitter);
  r.number(t, where, "fill_rate", 0, 1, l.fillRate);
  r.number(t, where, "error_rate", 0, 1, l.errorRate);
  r.boolean(t, where, "answers", l.answers);
}

}  // namespace

SimSettings loadAdSettings(const std::string& path, Log& log, SimSettings s) {
  toml::table root;
  if (!readSettingsToml(path, log, &root, "the default ad settings")) return s;
  const toml::table* ads = root["ads"].as_table();
  if (!ads) return s;
  Reader r{path, log};
  r.unknown(*ads, "ads", {"seed", "close_after", "video_seconds", "min_interval"}, true);
  if (const toml::node* n = ads->get("seed")) {
    auto v = n->value_exact<int64_t>();
    if (v && *v >= 0)
      s.seed = uint64_t(*v);
    else
      r.warn("ads.seed", "is not a whole number of at least 0");
  }
  r.number(*ads, "ads", "close_after", 0, 60, s.closeAfter);
  r.number(*ads, "ads", "video_seconds", 0.5, 120, s.videoSeconds);
  r.number(*ads, "ads", "min_interval", 0, kMaxMinInterval, s.minInterval);
  // "all" first, so that a named network or kind refines it.
  auto each = [&](bool allPass) {
    for (const auto& [nk, nv] : *ads) {
      const toml::table* nt = nv.as_table();
      if (!nt) continue;
      const std::string net(nk.str());
      const auto network = networkFromName(net);
      if (!network && net != "all") {
        if (allPass) log.warning("settings: " + path + ": unknown ad network ads." + net);
        continue;
      }
      for (const auto& [kk, kv] : *nt) {
        const std::string kind(kk.str());
        const auto k = kindFromName(kind);
        const toml::table* kt = kv.as_table();
        if ((!k && kind != "all") || !kt) {
          if (allPass) log.warning("settings: " + path + ": unknown setting ads." + net + "." + kind);
          continue;
        }
        if (allPass != (net == "all" || kind == "all")) continue;
        // Warnings once per table, not once per slot it covers.
        Log quiet;
        Reader silent{path, quiet};
        bool first = true;
        for (int i = 0; i < kNetworks; ++i)
          for (int j = 0; j < kKinds; ++j)
            if ((!network || int(*network) == i) && (!k || int(*k) == j)) {
              readLoadSim(first ? r : silent, *kt, "ads." + net + "." + kind, s.loads[i][j]);
              first = false;
            }
      }
    }
  };
  each(true);
  each(false);
  return s;
}

}  // namespace rl::adnet
