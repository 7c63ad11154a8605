#include "XmlHandles.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace qx::native::XmlHandles {

namespace {

enum class Kind { Document, Element, NodeList };

struct Entry {
  Kind kind;
  xml::Document document;
  xml::Node element;  // empty for an element handle that holds nothing
  xml::NodeList list;
};

// Callers on different threads may each work with their own documents, so the table itself
// is guarded; the objects in it are used by one thread at a time.
struct Table {
  std::mutex mutex;
  std::uint32_t next = 0;
  std::unordered_map<std::uint32_t, Entry> entries;

  std::uintptr_t add(Entry entry) {
    std::lock_guard lock(mutex);
    do {
      next = next >= 0x7FFFFFFFu ? 1u : next + 1;
    } while (entries.count(next) != 0);
    entries.emplace(next, std::move(entry));
    return next;
  }

  Entry find(std::uintptr_t handle, Kind kind) {
    std::lock_guard lock(mutex);
    if (handle == 0 || handle > 0x7FFFFFFFu) throw BadXmlHandle();
    auto it = entries.find(static_cast<std::uint32_t>(handle));
    if (it == entries.end() || it->second.kind != kind) throw BadXmlHandle();
    return it->second;
  }

  bool remove(std::uintptr_t handle, Kind kind) {
    Entry removed{};
    {
      std::lock_guard lock(mutex);
      if (handle == 0 || handle > 0x7FFFFFFFu) return false;
      auto it = entries.find(static_cast<std::uint32_t>(handle));
      if (it == entries.end() || it->second.kind != kind) return false;
      removed = std::move(it->second);
      entries.erase(it);
    }
    return true;  // the references go when `removed` does, outside the lock
  }
};

Table& table() {
  // Never destroyed: handles that callers did not release must not be torn down after the
  // XML library itself has gone at process exit.
  static Table* t = new Table;
  return *t;
}

}  // namespace

std::uintptr_t addDocument(const xml::Document& document) { return table().add({Kind::Document, document, {}, {}}); }

std::uintptr_t addElement(const xml::Node& node) {
  const bool isElement = !node.isNull() && node.nodeType() == xml::NodeType::Element;
  return table().add({Kind::Element, {}, isElement ? node : xml::Node(), {}});
}

std::uintptr_t addNodeList(const xml::NodeList& list) { return table().add({Kind::NodeList, {}, {}, list}); }

xml::Document document(std::uintptr_t handle) { return table().find(handle, Kind::Document).document; }

xml::Node element(std::uintptr_t handle) {
  xml::Node e = table().find(handle, Kind::Element).element;
  if (e.isNull()) throw BadXmlHandle();
  return e;
}

xml::Node node(std::uintptr_t handle) {
  if (handle != 0 && handle <= 0x7FFFFFFFu) {
    std::lock_guard lock(table().mutex);
    auto it = table().entries.find(static_cast<std::uint32_t>(handle));
    if (it != table().entries.end() && it->second.kind == Kind::Document) return it->second.document;
  }
  return element(handle);
}

xml::NodeList nodeList(std::uintptr_t handle) { return table().find(handle, Kind::NodeList).list; }

bool releaseDocument(std::uintptr_t handle) { return table().remove(handle, Kind::Document); }
bool releaseElement(std::uintptr_t handle) { return table().remove(handle, Kind::Element); }
bool releaseNodeList(std::uintptr_t handle) { return table().remove(handle, Kind::NodeList); }

}  // namespace qx::native::XmlHandles
