// SPDX-License-Identifier: MIT
#include "soak/soak.h"

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <system_error>

#include "app/setup.h"
#include "platform/core/world.h"
#include "soak/driver.h"
#include "soak/ledger.h"

namespace rl::soak {

namespace {

// The sanitizers keep memory of their own (quarantine, shadow), so resident size says little there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string megabytes(long kb) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(kb) / 1024.0);
  return buf;
}

}  // namespace

Result run(World& w, const Options& o, std::ostream& log) {
  const auto start = std::chrono::steady_clock::now();
  Driver d(w, o, log);
  Result r = d.run();
  r.figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

void printReport(const Result& r, const Options& o, std::ostream& out) {
  const Figures& f = r.figures;
  if (r.passed)
    out << "soak: passed: " << r.missions << " missions, seed " << o.seed;
  else
    out << "soak: FAILED at mission " << r.missions + 1 << ", seed " << o.seed << ": " << r.failure << "\n"
        << "soak: the run so far";
  out << ", " << std::fixed << std::setprecision(1) << f.seconds << " s, " << f.steps << " steps, "
      << f.frames << " frames\n";
  out << "  missions      succeeded  failed  left  revived\n";
  auto row = [&](const char* name, const ModeFigures& m) {
    out << "  " << std::left << std::setw(12) << name << std::right << std::setw(11) << m.succeeded
        << std::setw(8) << m.failed << std::setw(6) << m.abandoned << std::setw(9) << m.revived << "\n";
  };
  row("base", f.base);
  row("city", f.city);
  out << "  purchases " << f.purchases << " by " << f.players << (f.players == 1 ? " player" : " players")
      << ", monkey actions " << f.monkey << ", console-route steps " << f.consoleRoutes
      << ", invariant failures " << (r.passed ? 0 : 1) << "\n";
  static const char* const kPlaceNames[] = {"shop", "showroom"};
  for (size_t place = 0; place < 2; ++place) {
    out << "  in the " << std::left << std::setw(9) << kPlaceNames[place] << std::right;
    for (size_t weapon = 0; weapon < f.bought.size(); ++weapon)
      out << " " << (weapon < f.weapons.size() ? f.weapons[weapon] : std::string("?")) << " "
          << f.bought[weapon][place];
    out << "\n";
  }
  out << "  " << std::setprecision(1) << (f.seconds > 0 ? r.missions * 60.0 / f.seconds : 0.0)
      << " missions a minute\n";
  out << "  resident memory:";
  for (size_t i = 0; i < f.rssKb.size(); ++i)
    out << (i > 0 && i % 5 == 0 ? "\n   " : "") << " mission " << f.rssKb[i].first << " "
        << megabytes(f.rssKb[i].second) << ";";
  if (f.warmup > 0)
    out << " warm-up to mission " << f.warmup << ", limit " << megabytes(f.rssLimitKb)
        << (o.memoryReportOnly ? " (reported only)" : "");
  else
    out << " still in the warm-up";
  out << "\n";
  for (const std::string& n : r.notes) out << "  console route: " << n << "\n";
  if (!r.passed) {
    out << "soak: the last steps (console commands; frames counted between them):\n";
    for (const std::string& s : r.lastSteps) out << "    " << s << "\n";
    out << "soak: again with: ridgeline --soak " << o.missions << " --seed " << o.seed << "\n";
  }
  out << std::flush;
}

int runSoakMain(const AppOptions& given, std::ostream& out, std::ostream& err) {
  AppOptions o = given;
  o.headless = true;
  // A soak plays on a store of its own: the player's progress is never touched.
  std::filesystem::path scratch;
  if (o.prefsPath.empty()) {
    std::error_code ec;
    scratch = std::filesystem::temp_directory_path(ec) /
              ("ridgeline-soak-" + std::to_string(getpid()) + "-" + std::to_string(o.seed));
    std::filesystem::remove_all(scratch, ec);
    if (!std::filesystem::create_directories(scratch, ec)) {
      err << "ridgeline: cannot make a folder for the soak's prefs: " << scratch.string() << "\n";
      return 2;
    }
    o.prefsPath = (scratch / "prefs.db").string();
  }
  int status = 2;
  {
    World w(worldConfigFor(o));
    if (auto errors = setupWorld(w, o); !errors.empty()) {
      err << "ridgeline: cannot start:\n";
      for (auto& e : errors) err << "  " << e << "\n";
    } else {
      Options so;
      so.missions = o.soak;
      so.seed = o.seed;
      so.memoryReportOnly = kSanitized;
      out << "soak: " << so.missions << " missions, seed " << so.seed << "\n" << std::flush;
      const Result r = run(w, so, out);
      printReport(r, so, out);
      status = r.passed ? 0 : 1;
      if (!w.hasQuit()) w.quit();
    }
  }
  if (!scratch.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }
  return status;
}

}  // namespace rl::soak
