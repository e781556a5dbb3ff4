// SPDX-License-Identifier: MIT
#pragma once
// An ad SDK's event: handlers subscribed on the main thread, raised on whatever thread the network
// uses. Raising holds the event's lock while the handlers run, and clear() takes it too, so once
// clear() returns no handler of this event is running or will run: an ad object that goes clears its
// events first and can never call into a subscriber that went with it.
//
//   AdEvent<const std::string&> failed;
//   failed.subscribe([this](const std::string& m) { log(m); });
//   failed.raise("no fill");   // on the network's thread
//
// A handler must not subscribe to or clear the event that is calling it.
#include <functional>
#include <mutex>
#include <vector>

namespace rl {

template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void subscribe(Handler h) {
    std::lock_guard lock(mu_);
    handlers_.push_back(std::move(h));
  }
  void raise(Args... args) const {
    std::lock_guard lock(mu_);
    for (const Handler& h : handlers_) h(args...);
  }
  void clear() {
    std::lock_guard lock(mu_);
    handlers_.clear();
  }
  bool empty() const {
    std::lock_guard lock(mu_);
    return handlers_.empty();
  }

 private:
  mutable std::mutex mu_;
  std::vector<Handler> handlers_;
};

}  // namespace rl
