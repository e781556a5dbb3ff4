// SPDX-License-Identifier: MIT
// A purchase is two writes, the credit and the weapon's flag. A game killed at any moment of a purchase
// keeps both or neither: never the credit taken without the weapon, never the weapon for nothing.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "platform/core/log.h"
#include "store_fixture.h"

namespace rl::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFunds = 10000;  // enough for any one weapon in either screen
const char* const kFlags[] = {keys::kASniperPurchased, keys::kDragonSniperPurchased,
                              keys::kRocketLauncherPurchased};
constexpr int kShopPrices[] = {2400, 3000, 10000};
constexpr int kShowroomPrices[] = {1000, 2000, 4000};

enum : char { kReady = 'r', kBought = 'b', kFailed = 'f' };

// The child: the real screen over a store file, buying the three weapons in turn, each from a fresh
// start (credit kFunds, nothing owned), and telling the parent after each purchase returns.
[[noreturn]] void buyForever(const std::string& path, bool showroom, int out) {
  auto say = [&](char c) {
    if (::write(out, &c, 1) != 1) ::_exit(4);
  };
  auto fail = [&](int code) {
    say(kFailed);
    ::_exit(code);
  };
  Log log;
  WorldConfig cfg;
  cfg.frameTime = 0.05;
  World w(cfg);
  if (!registerEverything().empty()) fail(3);
  auto store = Prefs::open(path, log);
  if (!store->persistent()) fail(3);
  installModules(w, kInput | kUi | kAudio | kAnim, std::move(store));
  Prefs& p = *w.module<Prefs>();
  if (!installContent(w, std::string(RL_SOURCE_DIR) + "/content").empty()) fail(3);
  const SceneEntry* scene = w.sceneByName(showroom ? "Showroom" : "Weapon Shop");
  if (!scene || !w.openSceneNow(*scene).empty()) fail(3);
  w.step();
  auto* shop = w.findComponent<PurchaseSystem>();
  auto* room = w.findComponent<GunPurchaser>();
  if (!(showroom ? static_cast<bool>(room) : static_cast<bool>(shop))) fail(3);
  say(kReady);
  for (int n = 0;; ++n) {
    const int k = n % 3;
    p.setInts(
        {{keys::kScore, kFunds}, {keys::kCurrentLevel, 2}, {kFlags[0], 0}, {kFlags[1], 0}, {kFlags[2], 0}});
    if (showroom) {
      room->SelectSniper(k + 1);
      room->Buy();
    } else if (k == 0) {
      shop->BuyASniper();
    } else if (k == 1) {
      shop->BuyADragonSniper();
    } else {
      shop->BuyRocketLauncher();
    }
    if (p.getInt(kFlags[k]) != 1) fail(5);
    say(kBought);
  }
}

// Reads what the child said until the pipe is quiet for timeoutMs; counts purchases.
struct Listener {
  int fd;
  bool ready = false, failed = false;
  long long bought = 0;
  bool drain(int timeoutMs) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
      ready |= buf[i] == kReady;
      failed |= buf[i] == kFailed;
      bought += buf[i] == kBought;
    }
    return true;
  }
};

TEST(PurchaseKill, EveryKilledPurchaseLeavesBothWritesOrNeither) {
  char tmpl[] = "/tmp/rl-purchase-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  const std::string path = (dir / "prefs.db").string();
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> delayUs(0, 30'000);

  constexpr int kRounds = 24;
  long long boughtTotal = 0;
  for (int round = 0; round < kRounds; ++round) {
    const bool showroom = round % 2 == 1;
    SCOPED_TRACE(std::string(showroom ? "showroom" : "shop") + ", round " + std::to_string(round));
    {
      // Each round starts afresh, so what a round finds is its own child's doing.
      Log log;
      auto p = Prefs::open(path, log);
      ASSERT_TRUE(p->persistent());
      p->setInts({{keys::kScore, kFunds}, {kFlags[0], 0}, {kFlags[1], 0}, {kFlags[2], 0}});
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      buyForever(path, showroom, fds[1]);
    }
    ::close(fds[1]);
    Listener child{fds[0]};
    // The kill lands at a random moment once the child is buying.
    while (!child.ready && !child.failed && child.drain(10'000)) {
    }
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs(gen));
    while (child.ready && std::chrono::steady_clock::now() < killAt) child.drain(1);
    ::kill(pid, SIGKILL);
    while (child.drain(1000)) {
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(child.ready && !child.failed) << "the child could not buy";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own, status " << status;
    boughtTotal += child.bought;

    Log log;
    auto p = Prefs::open(path, log);
    ASSERT_TRUE(p->persistent());
    const int credit = p->getInt(keys::kScore);
    int owned = 0, spent = 0;
    for (int k = 0; k < 3; ++k)
      if (p->getInt(kFlags[k]) == 1) {
        ++owned;
        spent += (showroom ? kShowroomPrices : kShopPrices)[k];
      }
    EXPECT_LE(owned, 1) << "a purchase from an earlier start was kept";
    EXPECT_EQ(credit + spent, kFunds)
        << "credit " << credit << " with " << owned << " weapon(s): the credit and the flag were split";
  }
  EXPECT_GT(boughtTotal, 0) << "no kill came late enough for a purchase to finish";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace rl::test
