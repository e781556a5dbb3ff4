// SPDX-License-Identifier: MIT
#pragma once
// Handles to engine-owned things that test as absent once the thing is removed.
#include <memory>

namespace rl {

// Owned by every scene object and component; ending it makes all handles to the owner absent.
// The token is made on the first watch: most things are never referenced, and skipping the
// allocation keeps components dense in memory.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  std::weak_ptr<char> watch() const {
    if (ended_) return {};
    if (!token_) token_ = std::make_shared<char>(0);
    return token_;
  }
  // Removed things end their lifetime before their memory goes; a handle made after that is absent.
  void end() {
    token_.reset();
    ended_ = true;
  }
  bool ended() const { return ended_; }

 private:
  mutable std::shared_ptr<char> token_;
  bool ended_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) alive_ = p->lifetime().watch();
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return alive_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    alive_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> alive_;
};

}  // namespace rl
