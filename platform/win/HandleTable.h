#pragma once
// Internal: a table that hands out 32-bit handles for objects, so that callers never see
// pointers. Handles start at 1, stay below 0x80000000 (the predefined registry roots) and
// are not reused while the counter has not wrapped; an unknown handle simply is not found.
// Callers hold their own lock.
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace qx::win::detail {

template <class T>
class HandleTable {
 public:
  std::uint32_t add(T value) {
    do {
      next_ = (next_ >= 0x7FFFFFFFu) ? 1u : next_ + 1;
    } while (items_.count(next_) != 0);
    items_.emplace(next_, std::move(value));
    return next_;
  }

  T* find(std::uint32_t handle) {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
  }

  bool remove(std::uint32_t handle) { return items_.erase(handle) != 0; }

 private:
  std::uint32_t next_ = 0;
  std::unordered_map<std::uint32_t, T> items_;
};

}  // namespace qx::win::detail
