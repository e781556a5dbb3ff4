// SPDX-License-Identifier: MIT
#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace rl {

namespace {

bool fail(std::string* why, const std::string& what) {
  if (why) *why = what + ": " + std::strerror(errno);
  return false;
}

// The temporary files of the writes to `target`: "." + its name + "." + six characters of mkstemp's.
std::string temporaryPrefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".";
}

}  // namespace

void removeAbandonedTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = temporaryPrefix(target);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string p = it->path().string();
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // Removed only while we hold its lock, and only the file we locked.
    struct stat held, there;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(p.c_str(), &there) == 0 && there.st_dev == held.st_dev && there.st_ino == held.st_ino)
      ::unlink(p.c_str());
    ::close(fd);
  }
}

bool writeFileAtomically(const std::string& path, std::string_view content, std::string* why,
                         bool makeFolder) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (makeFolder) fs::create_directories(dir, ec);
  if (ec) {
    if (why) *why = "cannot make the folder " + dir.string() + ": " + ec.message();
    return false;
  }
  removeAbandonedTemporaries(path);
  // A name of our own beside the target: mkstemp never opens a file that is already there. The lock
  // says "a write in progress" to every other copy of the game until the rename.
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    tmp = (dir / (temporaryPrefix(target) + "XXXXXX")).string();
    fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(why, "cannot make a temporary file in " + dir.string());
    // Between mkstemp and the lock another copy may have taken it for a dead write's and removed it.
    struct stat st;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    errno = EAGAIN;
    return fail(why, "cannot keep a temporary file in " + dir.string());
  }
  auto abandon = [&](const std::string& what) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    errno = saved;
    return fail(why, what);
  };
  // Keep the old file's permissions (a player may have made it private); a new one gets 0644.
  struct stat st;
  const mode_t mode = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
  if (::fchmod(fd, mode) != 0) return abandon("cannot set the permissions of " + tmp);
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("cannot write " + tmp);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon("cannot flush " + tmp);
  // Renamed while still open and locked; the bytes are flushed, so the close cannot lose them.
  if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon("cannot rename " + tmp + " to " + path);
  ::close(fd);
  // The rename is in the folder's own data: flush it too (a failure here loses no data of ours).
  if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return true;
}

}  // namespace rl
