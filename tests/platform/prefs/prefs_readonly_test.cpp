// SPDX-License-Identifier: MIT
// A store the game may read but not write: a read-only mount, another user's file or folder, a disk
// already full. Its saved values serve the run from memory, with one error line that names the real
// cause, and the run counts as not saving. Each case runs in a child process, which may take a private
// mount table or become another user, so it also runs as root.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "prefs_fixtures.h"

namespace rl {
namespace {

using namespace prefs_test;

// What the child saw, as "name=value" lines.
using Seen = std::map<std::string, std::string>;

// Makes the place unwritable in the child; returns the reason to skip, or empty.
using Prepare = std::function<std::string(const ScratchDir& d, const std::string& path)>;

// A mount table of the child's own, so that what it mounts is gone with it.
std::string privateMounts() {
  if (::unshare(CLONE_NEWNS) != 0) return std::string("no private mount table: ") + std::strerror(errno);
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make the mounts private: ") + std::strerror(errno);
  return "";
}

void writeStore(const std::string& path) {
  CapturedLog log;
  Prefs::open(path, log.log)->setInts({{"Score", 640}, {"ASniperPurchased", 1}});
}

struct Place {
  const char* name;
  const char* cause;  // what the error line must name
  Prepare prepare;
};

const std::vector<Place> kPlaces = {
    {"a read-only mount", "Read-only file system",
     [](const ScratchDir& d, const std::string& path) {
       writeStore(path);
       if (std::string why = privateMounts(); !why.empty()) return why;
       const std::string dir = d.dir().string();
       if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
           ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
         return std::string("cannot mount read-only: ") + std::strerror(errno);
       return std::string();
     }},
    {"a folder of another user", "Permission denied",
     [](const ScratchDir& d, const std::string& path) {
       writeStore(path);
       ::chmod(path.c_str(), 0644);
       ::chmod(d.dir().c_str(), 0755);
       if (::geteuid() == 0) return becomeNobody();
       ::chmod(d.dir().c_str(), 0555);  // the same for a user: a folder it may not write
       ::chmod(path.c_str(), 0444);
       return std::string();
     }},
    {"a file of another user in a folder open to all", "Permission denied",
     [](const ScratchDir& d, const std::string& path) {
       writeStore(path);
       ::chmod(path.c_str(), 0644);
       ::chmod(d.dir().c_str(), 0777);
       if (::geteuid() == 0) return becomeNobody();
       ::chmod(path.c_str(), 0444);
       return std::string();
     }},
    {"a disk already full", "No space left on device",
     [](const ScratchDir& d, const std::string&) {
       if (std::string why = privateMounts(); !why.empty()) return why;
       const std::string dir = d.dir().string();
       if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0)
         return std::string("cannot mount a small disk: ") + std::strerror(errno);
       writeStore(d.path("prefs.db"));
       const int fd = ::open(d.path("filler").c_str(), O_WRONLY | O_CREAT, 0600);
       const std::string block(4096, 'x');
       while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
       }
       ::close(fd);
       return std::string();
     }},
};

// Runs the case in a child and returns what it saw; "skip" names a missing capability.
Seen runInChild(const Place& place, const ScratchDir& dir, const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return {{"failed", "pipe"}};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::ostringstream out;
    if (std::string why = place.prepare(dir, path); !why.empty()) {
      out << "skip=" << why << "\n";
    } else {
      CapturedLog log;
      auto p = Prefs::open(path, log.log);
      out << "persistent=" << p->persistent() << "\n"
          << "Score=" << p->getInt("Score") << "\n"
          << "ASniperPurchased=" << p->getInt("ASniperPurchased") << "\n"
          << "saving=" << p->saving() << "\n"
          << "episodes=" << p->notSavingEpisodes() << "\n"
          << "warnings=" << log.at(LogLevel::Warning).size() << "\n";
      const auto errors = log.at(LogLevel::Error);
      out << "errors=" << errors.size() << "\n";
      if (!errors.empty()) out << "error=" << errors[0].text << "\n";
      out << "setSaved=" << p->setInt("Score", 100) << "\n"
          << "afterSet=" << p->getInt("Score") << "\n"
          << "lines=" << log.sink->lines().size() << "\n";
    }
    const std::string text = out.str();
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  Seen seen;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) seen[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return seen;
}

TEST(PrefsReadOnly, SavedValuesServeTheRunAndTheErrorNamesTheCause) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    ScratchDir dir;
    const std::string path = dir.path("prefs.db");
    Seen seen = runInChild(place, dir, path);
    if (seen.count("skip")) {
      std::cout << "skipped \"" << place.name << "\": " << seen["skip"] << "\n";
      continue;
    }
    ASSERT_FALSE(seen.empty()) << "the child said nothing";
    EXPECT_EQ(seen["persistent"], "0");
    EXPECT_EQ(seen["Score"], "640") << "the saved credit was not read";
    EXPECT_EQ(seen["ASniperPurchased"], "1") << "the saved weapon was not read";
    EXPECT_EQ(seen["saving"], "0");
    EXPECT_EQ(seen["episodes"], "1");
    EXPECT_EQ(seen["warnings"], "0");
    ASSERT_EQ(seen["errors"], "1");
    EXPECT_NE(seen["error"].find(path), std::string::npos) << seen["error"];
    EXPECT_NE(seen["error"].find(place.cause), std::string::npos) << seen["error"];
    EXPECT_NE(seen["error"].find("progress will not be saved"), std::string::npos) << seen["error"];
    EXPECT_EQ(seen["setSaved"], "0") << "a write that cannot reach the disk said it was saved";
    EXPECT_EQ(seen["afterSet"], "100") << "the run goes on in memory";
    EXPECT_EQ(seen["lines"], "1") << "writes in memory logged more";
    EXPECT_TRUE(filesStartingWith(dir.dir(), "prefs.db.corrupt-").empty());
  }
}

// The store's lock file replaced by a link or a folder: the store still works, with a warning that
// copies can no longer tell each other apart, and nothing is followed or touched through the link.
TEST(PrefsLockFile, ALinkOrFolderInItsPlaceGivesAWarning) {
  struct Case {
    const char* what;
    std::function<void(const ScratchDir&)> make;
  };
  const Case cases[] = {
      {"a symbolic link",
       [](const ScratchDir& d) {
         writeBytes(d.path("elsewhere"), "keep");
         fs::create_symlink(d.path("elsewhere"), d.path("prefs.db.lock"));
       }},
      {"a dangling symbolic link",
       [](const ScratchDir& d) { fs::create_symlink(d.path("nowhere"), d.path("prefs.db.lock")); }},
      {"a folder", [](const ScratchDir& d) { fs::create_directory(d.path("prefs.db.lock")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    CapturedLog log;
    const std::string path = dir.path("prefs.db");
    c.make(dir);
    auto p = Prefs::open(path, log.log);
    EXPECT_TRUE(p->persistent());
    EXPECT_TRUE(p->setInt("Score", 5));
    const auto warnings = log.at(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find(path + ".lock"), std::string::npos) << warnings[0].text;
    EXPECT_TRUE(log.at(LogLevel::Error).empty());
    EXPECT_FALSE(fs::exists(dir.path("nowhere")));
    if (fs::exists(dir.path("elsewhere"))) {
      EXPECT_EQ(readBytes(dir.path("elsewhere")), "keep");
    }
  }
  // Without the lock a bad store is never moved aside: another copy might have it open.
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  fs::create_directory(dir.path("prefs.db.lock"));
  writeBytes(path, "volume = 0.8\n");
  auto p = Prefs::open(path, log.log);
  EXPECT_FALSE(p->persistent());
  EXPECT_EQ(readBytes(path), "volume = 0.8\n");
  EXPECT_TRUE(filesStartingWith(dir.dir(), "prefs.db.corrupt-").empty());
}

}  // namespace
}  // namespace rl
