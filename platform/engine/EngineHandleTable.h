#pragma once
// A table of 32-bit handles for one kind of engine object. Handles are positive, never 0,
// taken from a counter that starts in the engine's range and skips handles still in use, so
// a closed object's handle stays unknown for a long time; lookups of unknown handles fail.
#include <QHash>

#include <cstdint>

namespace qx::engine {

// First handle of the engine's own ranges (kept clear of the ui layer's window handles).
inline constexpr qint32 kEngineHandleBase = 0x10000000;

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(qint32 first = kEngineHandleBase) : first_(first > 0 ? first : 1), next_(first_) {}

  qint32 add(T value) {
    qint32 handle;
    do {
      handle = next_;
      next_ = (next_ == INT32_MAX) ? first_ : next_ + 1;
    } while (items_.contains(handle));
    items_.insert(handle, std::move(value));
    return handle;
  }

  // The object of a handle, or nullptr for 0 and unknown handles. Valid until the next add/remove.
  T* find(qint32 handle) {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it.value();
  }
  const T* find(qint32 handle) const {
    auto it = items_.constFind(handle);
    return it == items_.cend() ? nullptr : &it.value();
  }

  bool remove(qint32 handle) { return items_.remove(handle) > 0; }
  void clear() { items_.clear(); }
  qsizetype size() const { return items_.size(); }

 private:
  qint32 first_;
  qint32 next_;
  QHash<qint32, T> items_;
};

}  // namespace qx::engine
