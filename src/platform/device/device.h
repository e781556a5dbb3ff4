// SPDX-License-Identifier: MIT
#pragma once
// The application services of the device: open a web address in the system browser, hand a title and
// an address to the share dialog, quit, and the application identifier.
//
// Only well-formed http and https addresses are opened, and only by starting the opener program
// directly with the address as its one argument: no shell ever sees the address. Headless, nothing is
// started and the address is logged instead.
#include <sys/types.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/folder.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace rl {

struct DeviceOptions {
  bool headless = false;  // log addresses instead of opening them
  std::string applicationId = "com.ridgeline.game";
  // The opener, found on PATH when it has no '/'; it gets the address as its only argument.
  std::string openProgram = "xdg-open";
  // Shows a share offer (the desktop has no system share dialog; the window may copy the address or
  // show it). Without one, share only logs.
  std::function<void(const std::string& title, const std::string& url)> shareHandler;
};

// Why an address is refused, or nothing when it may be opened: http or https (any case), "//" and a
// host of letters, digits, '-' and '.' (or a bracketed IPv6 address), an optional port, no user
// name, then only URI characters (percent escapes well-formed); no spaces, control or non-ASCII
// characters; at most 2048 characters.
std::optional<std::string> addressProblem(std::string_view url);
// The opener's argument vector: {program, url}, the address one argument, byte for byte.
std::vector<std::string> openerArgv(const std::string& program, const std::string& url);
// Starts a program with these arguments (posix_spawnp, the process environment); its pid, or -1 with
// *error set.
pid_t spawnProgram(const std::vector<std::string>& argv, std::string* error);

struct DeviceCall {
  enum class Kind { Open, Share, Quit } kind = Kind::Open;
  std::string url;
  std::string title;
  bool accepted = false;  // false: refused (bad address) or the opener failed to start
};

class DeviceModule : public Module {
 public:
  explicit DeviceModule(World& w, DeviceOptions opts = {});
  ~DeviceModule() override;

  // Opens an http(s) address in the browser (headless: logs "open address <url>"). A refused address
  // is logged as a warning and gives false, as does an opener that cannot be started. failed, when
  // given, hears of every failure with the address: at once for those two, and at the end of a later
  // frame when the opener exits with an error (no browser to hand the address to).
  using OpenFailed = std::function<void(const std::string& url)>;
  bool openAddress(const std::string& url, OpenFailed failed = {});
  // Offers a title and an address to share (headless or without a handler: logged). The address must
  // pass the same check as openAddress.
  bool share(const std::string& title, const std::string& url);
  // Quits the game (at the end of the frame when called inside one).
  void quit();
  // From now on the screen never dims or sleeps while the game runs (nothing undoes it).
  void keepScreenAwake() { screenAwake_ = true; }
  bool screenAwake() const { return screenAwake_; }

  const std::string& applicationId() const { return opts_.applicationId; }
  void setApplicationId(std::string id) { opts_.applicationId = std::move(id); }
  const DeviceOptions& options() const { return opts_; }

  // The game asks that the screen not dim (a mission in play). A request kept here; the desktop window
  // keeps the screen awake while it is open anyway.
  void setKeepAwake(bool on) { keepAwake_ = on; }
  bool keepAwake() const { return keepAwake_; }

  // Every call, oldest first.
  const std::vector<DeviceCall>& calls() const { return calls_; }
  // The accepted addresses opened (or logged) since the previous call.
  std::vector<std::string> takeOpened();
  std::vector<DeviceCall> takeShared();

  // Collects finished opener processes; with wait, waits for all of them (tests).
  void reapChildren(bool wait = false);

  void frameEnd(World& w) override;

 private:
  World& world_;
  DeviceOptions opts_;
  bool keepAwake_ = false;
  std::vector<DeviceCall> calls_;
  bool screenAwake_ = false;
  size_t openedTaken_ = 0, sharedTaken_ = 0;
  struct Child {
    pid_t pid;
    std::string url;
    OpenFailed failed;
  };
  std::vector<Child> children_;
  bool closing_ = false;
};

DeviceModule& installDevice(World& w, DeviceOptions opts = {});

// The device folder: the commands opened, shared and appid.
const Folder& deviceFolder();

}  // namespace rl
