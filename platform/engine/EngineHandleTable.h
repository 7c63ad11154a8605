#pragma once
// A table of 32-bit handles for one kind of engine object: the system's one handle table
// (com/HandleTable.h) over a span of the engine's range. A kind's span begins at `first`,
// which is kEngineHandleBase + n * kEngineKindSpan for the kind's number n (0 to 31), so the
// engine's kinds never accept each other's handles. Handles are positive, never 0, reused only
// after a full cycle through the span; lookups of unknown handles fail.
#include "platform/com/HandleTable.h"

#include <QtGlobal>

namespace qx::engine {

// First handle of the engine's own range, and the span each kind of engine handle takes.
inline constexpr qint32 kEngineHandleBase = qint32(qx::com::HandleRanges::Engine.first);
inline constexpr qint32 kEngineKindSpan = qint32(qx::com::HandleRanges::kEngineKindSpan);

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(qint32 first = kEngineHandleBase) : table_(spanFrom(first)) {}

  qint32 add(T value) { return qint32(table_.add(std::move(value))); }

  // The object of a handle, or nullptr for 0 and unknown handles. Valid until the next add/remove.
  T* find(qint32 handle) { return handle > 0 ? table_.find(quint32(handle)) : nullptr; }
  const T* find(qint32 handle) const { return handle > 0 ? table_.find(quint32(handle)) : nullptr; }

  bool remove(qint32 handle) { return handle > 0 && table_.remove(quint32(handle)); }
  void clear() { table_.clear(); }
  qsizetype size() const { return table_.size(); }

 private:
  // The kind's span: kEngineKindSpan numbers from `first`, within the engine's range (a first
  // outside it is taken as the range's start).
  static qx::com::HandleRange spanFrom(qint32 first) {
    const auto& engine = qx::com::HandleRanges::Engine;
    const quint32 start = first > 0 && engine.contains(quint32(first)) ? quint32(first) : engine.first;
    return {start, qMin(engine.last, start + quint32(kEngineKindSpan) - 1)};
  }

  qx::com::HandleTable<T> table_;
};

// The name the engine's table goes by elsewhere.
template <typename T>
using EngineHandleTable = HandleTable<T>;

}  // namespace qx::engine
