#pragma once
// The one table behind every kind of 32-bit handle the system hands out (windows, registry
// keys, libraries, engine objects, drawing objects, XML documents and nodes, identity numbers
// of objects): callers see numbers, never pointers.
//
// Each kind has its own range of numbers, listed in HandleRanges below, so a handle of one
// kind is never found in another kind's table. Every range lies within 1..0x7FFFFFFF: no
// handle is 0 or negative as a signed 32-bit number. Numbers are handed out in turn through
// the range and come round again only after a full cycle (numbers still in use are skipped),
// so a released handle stays unknown for long; an unknown, stale or foreign handle is simply
// not found. A kind whose range is full gets 0 from add().
//
// A new handle kind takes the next free range in HandleRanges (and adds it to kAll, which a
// test checks for overlaps). The table itself is not thread-safe: callers hold their own lock.
#include <QtGlobal>

#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace qx::com {

struct HandleRange {
  quint32 first;
  quint32 last;
  constexpr bool contains(quint64 handle) const { return handle >= first && handle <= last; }
  constexpr quint64 size() const { return quint64(last) - first + 1; }
};

namespace HandleRanges {
// 1..0x00FFFFFF stays free: small numbers that callers write as literals are never handles.
inline constexpr HandleRange Window{0x01000000, 0x03FFFFFF};
inline constexpr HandleRange RegistryKey{0x04000000, 0x05FFFFFF};  // below the predefined roots
inline constexpr HandleRange Module{0x06000000, 0x07FFFFFF};
// The engine's kinds: each takes a span of kEngineKindSpan from the start of this range.
inline constexpr HandleRange Engine{0x10000000, 0x2FFFFFFF};
inline constexpr quint32 kEngineKindSpan = 0x01000000;
inline constexpr HandleRange Drawing{0x30000000, 0x37FFFFFF};
inline constexpr HandleRange XmlDocument{0x40000000, 0x43FFFFFF};
inline constexpr HandleRange XmlElement{0x44000000, 0x47FFFFFF};
inline constexpr HandleRange XmlNodeList{0x48000000, 0x4BFFFFFF};
// Identity numbers of live objects (Identity.h).
inline constexpr HandleRange Identity{0x50000000, 0x5FFFFFFF};

inline constexpr std::initializer_list<HandleRange> kAll = {Window,     RegistryKey, Module,      Engine,  Drawing,
                                                           XmlDocument, XmlElement,  XmlNodeList, Identity};
}  // namespace HandleRanges

template <class T>
class HandleTable {
 public:
  explicit HandleTable(HandleRange range) : range_(range), next_(range.first) {}

  // A new handle for the value; 0 when every number of the range is in use.
  quint32 add(T value) {
    if (quint64(items_.size()) >= range_.size()) return 0;
    quint32 handle = next_;
    while (items_.count(handle) != 0) handle = following(handle);
    next_ = following(handle);
    items_.emplace(handle, std::move(value));
    return handle;
  }

  // The value of a handle; null for 0 and for handles that are not in this table. Valid until
  // the next add or remove.
  T* find(quint64 handle) {
    if (!range_.contains(handle)) return nullptr;
    auto it = items_.find(quint32(handle));
    return it == items_.end() ? nullptr : &it->second;
  }
  const T* find(quint64 handle) const { return const_cast<HandleTable*>(this)->find(handle); }

  bool remove(quint64 handle) { return range_.contains(handle) && items_.erase(quint32(handle)) != 0; }
  void clear() { items_.clear(); }
  qsizetype size() const { return qsizetype(items_.size()); }
  const HandleRange& range() const { return range_; }

  // Every handle with its value, in no particular order.
  template <class F>
  void forEach(F&& f) {
    for (auto& [handle, value] : items_) f(handle, value);
  }

 private:
  quint32 following(quint32 handle) const { return handle >= range_.last ? range_.first : handle + 1; }

  HandleRange range_;
  quint32 next_;
  std::unordered_map<quint32, T> items_;
};

}  // namespace qx::com
