// SPDX-License-Identifier: MIT
// The soak over the real game: a short run passes and repeats with its seed, and each planted fault
// stops it with the seed and the steps that led there.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "app/setup.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "soak/ledger.h"
#include "soak/soak.h"
#include "state/keys.h"
#include "support/case_names.h"
#include "support/support.h"

namespace rl::soak {
namespace {

namespace fs = std::filesystem;

// A world as the headless game makes it, on a prefs file of the test's own.
class GameWorld {
 public:
  explicit GameWorld(uint64_t seed) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::path(RL_BINARY_DIR) / "tests" / "soak" / test::caseName(name + "-" + std::to_string(seed));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    AppOptions o;
    o.headless = true;
    o.seed = seed;
    o.prefsPath = (dir_ / "prefs.db").string();
    world = std::make_unique<World>(worldConfigFor(o));
    errors = setupWorld(*world, o);
  }
  ~GameWorld() {
    world.reset();
    fs::remove_all(dir_);
  }
  std::unique_ptr<World> world;
  std::vector<std::string> errors;

 private:
  fs::path dir_;
};

// `start` writes the saved progress the player begins with.
Result soak(const Options& o, const std::function<void(Prefs&)>& start = nullptr) {
  GameWorld g(o.seed);
  EXPECT_EQ(g.errors, std::vector<std::string>{});
  if (start) start(*g.world->module<Prefs>());
  std::ostringstream log;
  return run(*g.world, o, log);
}

TEST(Soak, AShortRunPassesAndRepeatsWithItsSeed) {
  Options o;
  o.missions = 3;
  o.seed = 5;
  const Result a = soak(o);
  ASSERT_TRUE(a.passed) << a.failure << "\n" << ::testing::PrintToString(a.lastSteps);
  EXPECT_EQ(a.missions, 3);
  const Figures& f = a.figures;
  EXPECT_EQ(f.base.succeeded + f.base.failed + f.base.abandoned + f.city.succeeded + f.city.failed +
                f.city.abandoned,
            3);
  // The menus and the store are played through their own buttons, not the console.
  for (const std::string& n : a.notes) EXPECT_EQ(n.find("has no"), std::string::npos) << n;

  const Result b = soak(o);
  ASSERT_TRUE(b.passed) << b.failure;
  EXPECT_EQ(b.figures.frames, f.frames);
  EXPECT_EQ(b.figures.steps, f.steps);
  EXPECT_EQ(b.figures.monkey, f.monkey);
  EXPECT_EQ(b.lastSteps, a.lastSteps);

  std::ostringstream report;
  printReport(a, o, report);
  for (const char* line :
       {" by 1 player", "in the shop", "in the showroom", "missions a minute", "resident memory: mission 3 "})
    EXPECT_NE(report.str().find(line), std::string::npos) << line << "\n" << report.str();

  o.seed = 6;
  const Result c = soak(o);
  ASSERT_TRUE(c.passed) << c.failure;
  EXPECT_NE(c.lastSteps, a.lastSteps);
}

// A player with credit for weapons they lack goes and buys them, in the shop or the showroom, soon.
TEST(Soak, ThePlayerBuysTheWeaponsTheCreditPaysFor) {
  int purchases = 0, showroom = 0;
  for (uint64_t seed : {1, 2, 3, 4}) {
    Options o;
    o.missions = 2;
    o.seed = seed;
    o.newPlayerAfter = 0;
    const Result r = soak(o, [](Prefs& p) { p.setInts({{keys::kScore, 16000}, {keys::kCurrentLevel, 2}}); });
    ASSERT_TRUE(r.passed) << r.failure << "\n" << ::testing::PrintToString(r.lastSteps);
    EXPECT_GE(r.figures.purchases, 1) << "seed " << seed;
    purchases += r.figures.purchases;
    for (const auto& weapon : r.figures.bought) showroom += weapon[kShowroom];
  }
  EXPECT_GE(purchases, 8) << "of the 12 weapons the four players lacked";
  EXPECT_GT(showroom, 0);
}

// A player who owns everything gives way to a new one, who starts over and buys again; the ledger
// holds the new player to every rule.
TEST(Soak, AnOwnerOfEverythingGivesWayToANewPlayer) {
  Options o;
  o.missions = 4;
  o.seed = 3;
  o.newPlayerAfter = 1;
  o.lastSteps = 1000000;  // all of them
  const Result r = soak(o, [](Prefs& p) {
    p.setInts({{keys::kASniperPurchased, 1},
               {keys::kDragonSniperPurchased, 1},
               {keys::kRocketLauncherPurchased, 1},
               {keys::kScore, 500},
               {keys::kBaseProgress, 6}});
  });
  std::string steps;
  for (const std::string& line : r.lastSteps) steps += line + "\n";
  ASSERT_TRUE(r.passed) << r.failure << "\n" << steps.substr(steps.size() > 3000 ? steps.size() - 3000 : 0);
  EXPECT_GE(r.figures.players, 2);
  bool startedOver = false;
  for (const std::string& s : r.lastSteps)
    startedOver = startedOver || s == "setprefs RocketLancherPurchased 0";
  EXPECT_TRUE(startedOver) << ::testing::PrintToString(r.lastSteps);
}

struct FaultCase {
  const char* what;
  Fault fault;
  const char* caught;  // a part of the failure message
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.what;
}

class PlantedFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PlantedFault, StopsTheRunWithItsSeed) {
  const FaultCase& c = GetParam();
  Options o;
  o.missions = 12;
  o.seed = 7;
  o.lastSteps = 12;
  o.fault = c.fault;
  const Result r = soak(o);
  ASSERT_FALSE(r.passed);
  EXPECT_LT(r.missions, o.missions);
  EXPECT_NE(r.failure.find(c.caught), std::string::npos) << r.failure;
  bool planted = false;
  for (const std::string& s : r.lastSteps) planted = planted || s.rfind("# planted", 0) == 0;
  EXPECT_TRUE(planted) << "the last steps show the fault going in";

  std::ostringstream out;
  printReport(r, o, out);
  const std::string report = out.str();
  EXPECT_NE(report.find("FAILED at mission " + std::to_string(r.missions + 1) + ", seed 7: " + r.failure),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("again with: ridgeline --soak 12 --seed 7"), std::string::npos) << report;
  EXPECT_NE(report.find("invariant failures 1"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PlantedFault,
    ::testing::Values(FaultCase{"an object left behind", Fault::ObjectLeftBehind,
                                "objects named \"Left Behind\" are kept across scenes"},
                      FaultCase{"progress raised twice", Fault::ProgressTwice, "Progress went from"},
                      FaultCase{"a purchase without its price", Fault::PurchaseWithoutPrice,
                                "ASniperPurchased was set while the credit went from"}),
    test::ByPrint());

}  // namespace
}  // namespace rl::soak
