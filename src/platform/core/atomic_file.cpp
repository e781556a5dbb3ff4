#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace rl {

namespace {

bool fail(std::string* why, const std::string& what) {
  if (why) *why = what + ": " + std::strerror(errno);
  return false;
}

// Temporary files of writes that were killed before their rename: a write takes milliseconds, so one
// this old belongs to no write still running.
void removeStaleTemporaries(const std::filesystem::path& dir, const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code e2;
    if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
    const auto when = it->last_write_time(e2);
    if (!e2 && now - when > std::chrono::minutes(10)) fs::remove(it->path(), e2);
  }
}

}  // namespace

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
  // A name of our own beside the target: mkstemp never opens a file that is already there.
  const std::string prefix = "." + target.filename().string() + ".";
  removeStaleTemporaries(dir, prefix);
  std::string tmp = (dir / (prefix + "XXXXXX")).string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return fail(why, "cannot make a temporary file in " + dir.string());
  auto abandon = [&](const std::string& what) {
    const int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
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
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return fail(why, "cannot close " + tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(why, "cannot rename " + tmp + " to " + path);
  }
  // The rename is in the folder's own data: flush it too (a failure here loses no data of ours).
  if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return true;
}

}  // namespace rl
