// SPDX-License-Identifier: MIT
// Two copies of the game on one store file, each a real process set up as the game sets itself up.
// What one copy spends while the other plays is spent for both: the mission adds its points to the
// stored credit, not to the credit it read when it started.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/setup.h"
#include "enemies/status_game.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "state/keys.h"
#include "state/level_manager.h"
#include "store/store.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// A copy of the game in a child process, spoken to through two pipes, one byte at a time.
class Copy {
 public:
  // `body` runs in the child with its game world; it reads and writes bytes through `say` and `hear`.
  using Body =
      std::function<int(World& w, const std::function<void(char)>& say, const std::function<char()>& hear)>;
  Copy(const std::string& prefsPath, const char* scene, Body body) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      auto say = [&](char c) {
        if (::write(up[1], &c, 1) != 1) ::_exit(4);
      };
      auto hear = [&]() {
        char c = 0;
        return ::read(down[0], &c, 1) == 1 ? c : '\0';
      };
      AppOptions o;
      o.headless = true;
      o.prefsPath = prefsPath;
      o.startScene = scene;
      World w(worldConfigFor(o));
      if (!setupWorld(w, o).empty()) ::_exit(3);
      w.step();
      ::_exit(body(w, say, hear));
    }
    ::close(down[0]);
    ::close(up[1]);
    to_ = down[1];
    from_ = up[0];
  }
  ~Copy() {
    ::close(to_);
    ::close(from_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  void say(char c) { EXPECT_EQ(::write(to_, &c, 1), 1); }
  // The next byte from the child, or '\0' when it ended or kept quiet for 30 s.
  char hear() {
    pollfd pfd{from_, POLLIN, 0};
    char c = 0;
    if (::poll(&pfd, 1, 30'000) <= 0 || ::read(from_, &c, 1) != 1) return '\0';
    return c;
  }
  int exitStatus() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

struct Sale {
  const char* name;
  const char* scene;
  std::function<void(World&)> buy;
  int price;
};

const Sale kSales[] = {
    {"weapon shop", "Weapon Shop", [](World& w) { w.findComponent<PurchaseSystem>()->BuyASniper(); }, 2400},
    {"showroom", "Showroom",
     [](World& w) {
       GunPurchaser* g = w.findComponent<GunPurchaser>();
       g->SelectSniper(1);
       g->Buy();
     },
     1000},
};

TEST(TwoCopies, APurchaseInOneIsNotUndoneByTheOthersMissionSuccess) {
  for (const Sale& sale : kSales) {
    SCOPED_TRACE(sale.name);
    char tmpl[] = "/tmp/rl-two-copies-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const std::string path = (dir / "prefs.db").string();
    {
      Log log;
      auto p = Prefs::open(path, log);
      ASSERT_TRUE(p->persistent());
      p->setInts({{keys::kScore, 2400},
                  {keys::kGiven, 1},
                  {keys::kCurrentLevel, 1},
                  {keys::kMode, keys::kModeBase}});
    }
    // The mission copy starts first and reads the credit, 2400.
    Copy mission(path, keys::kBaseMissionScene, [](World& w, auto& say, auto& hear) {
      GameController* g = w.findComponent<GameController>();
      if (!g || g->creditAtStart() != 2400) return 5;
      say('r');
      if (hear() != 'g') return 6;
      // Three soldiers down with most of the time left: 3 x 200 points.
      for (SceneObject* e : w.findAllWithTag("Enemy")) w.remove(e);
      StatusGame::soldierKills(w) = 3;
      for (int i = 0; i < 5; ++i) w.step();
      if (g->state() != GameController::State::Succeeded || g->pointsBanked() != 1) return 7;
      say('d');
      return 0;
    });
    ASSERT_EQ(mission.hear(), 'r');
    // Meanwhile the other copy spends the credit.
    Copy shop(path, sale.scene, [&sale](World& w, auto& say, auto&) {
      sale.buy(w);
      say(w.module<Prefs>()->getInt(keys::kASniperPurchased) == 1 ? 'b' : 'n');
      return 0;
    });
    ASSERT_EQ(shop.hear(), 'b');
    EXPECT_EQ(shop.exitStatus(), 0);
    mission.say('g');
    EXPECT_EQ(mission.hear(), 'd');
    EXPECT_EQ(mission.exitStatus(), 0);

    Log log;
    auto p = Prefs::open(path, log);
    EXPECT_EQ(p->getInt(keys::kASniperPurchased), 1);
    EXPECT_EQ(p->getInt(keys::kScore), 2400 - sale.price + 600) << "credit made from nothing";
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

}  // namespace
}  // namespace rl
