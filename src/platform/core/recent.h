// SPDX-License-Identifier: MIT
#pragma once
// The last `capacity` things added, oldest first, and a count of everything ever added. Once full,
// each add overwrites the oldest slot in place, so a long run keeps a fixed amount of memory and a
// slot's strings keep their buffers from one use to the next.
//
//   RecentList<Play> plays(256);
//   Play& p = plays.add();   // the slot to fill: new, or the oldest one reused
//   p.clip.assign(name);
//   plays.back(); plays[0];  // newest; oldest kept
//   plays.total();           // every add, kept or not
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace rl {

template <class T>
class RecentList {
 public:
  explicit RecentList(size_t capacity) : capacity_(capacity ? capacity : 1) {}

  // The slot for a new entry. It holds what was there before when an old slot is reused.
  T& add() {
    ++total_;
    if (count_ < slots_.size()) return slots_[(head_ + count_++) % slots_.size()];
    if (slots_.size() < capacity_) {
      ++count_;
      return slots_.emplace_back();
    }
    T& slot = slots_[head_];
    head_ = (head_ + 1) % slots_.size();
    return slot;
  }
  // Forgets the entries (the count of everything added stays); the slots are kept for reuse.
  void clear() {
    head_ = 0;
    count_ = 0;
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t capacity() const { return capacity_; }
  // Everything ever added, including what has been overwritten or cleared.
  uint64_t total() const { return total_; }
  // 0 is the oldest entry kept.
  const T& operator[](size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
  T& operator[](size_t i) { return slots_[(head_ + i) % slots_.size()]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[count_ - 1]; }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    const_iterator(const RecentList* l, size_t i) : l_(l), i_(i) {}
    const T& operator*() const { return (*l_)[i_]; }
    const T* operator->() const { return &(*l_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

   private:
    const RecentList* l_ = nullptr;
    size_t i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }

 private:
  // head_ moves only once every slot exists, so slots are added in order while it is 0.
  size_t capacity_;
  std::vector<T> slots_;
  size_t head_ = 0;   // the oldest entry
  size_t count_ = 0;  // entries kept
  uint64_t total_ = 0;
};

}  // namespace rl
