#include "native/xml/XmlHandles.h"

#include "platform/com/HandleTable.h"

#include <mutex>
#include <utility>

namespace qx::native::XmlHandles {

namespace {

// Callers on different threads may each work with their own documents, so the tables
// themselves are guarded; the objects in them are used by one thread at a time. Each kind has
// its own table and number range, so a handle of one kind is never taken for another.
struct Tables {
  std::mutex mutex;
  qx::com::HandleTable<xml::Document> documents{qx::com::HandleRanges::XmlDocument};
  qx::com::HandleTable<xml::Node> elements{qx::com::HandleRanges::XmlElement};  // empty: holds nothing
  qx::com::HandleTable<xml::NodeList> lists{qx::com::HandleRanges::XmlNodeList};
};

Tables& tables() {
  // Never destroyed: handles that callers did not release must not be torn down after the
  // XML library itself has gone at process exit.
  static Tables* t = new Tables;
  return *t;
}

template <class T>
std::uintptr_t add(qx::com::HandleTable<T>& table, T value) {
  std::lock_guard lock(tables().mutex);
  return table.add(std::move(value));
}

template <class T>
T find(qx::com::HandleTable<T>& table, std::uintptr_t handle) {
  std::lock_guard lock(tables().mutex);
  const T* found = table.find(handle);
  if (!found) throw BadXmlHandle();
  return *found;
}

template <class T>
bool release(qx::com::HandleTable<T>& table, std::uintptr_t handle) {
  T removed{};
  {
    std::lock_guard lock(tables().mutex);
    T* found = table.find(handle);
    if (!found) return false;
    removed = std::move(*found);
    table.remove(handle);
  }
  return true;  // the reference goes when `removed` does, outside the lock
}

}  // namespace

std::uintptr_t addDocument(const xml::Document& document) { return add(tables().documents, document); }

std::uintptr_t addElement(const xml::Node& node) {
  const bool isElement = !node.isNull() && node.nodeType() == xml::NodeType::Element;
  return add(tables().elements, isElement ? node : xml::Node());
}

std::uintptr_t addNodeList(const xml::NodeList& list) { return add(tables().lists, list); }

xml::Document document(std::uintptr_t handle) { return find(tables().documents, handle); }

xml::Node element(std::uintptr_t handle) {
  xml::Node e = find(tables().elements, handle);
  if (e.isNull()) throw BadXmlHandle();
  return e;
}

xml::Node node(std::uintptr_t handle) {
  if (qx::com::HandleRanges::XmlDocument.contains(handle)) return document(handle);
  return element(handle);
}

xml::NodeList nodeList(std::uintptr_t handle) { return find(tables().lists, handle); }

bool releaseDocument(std::uintptr_t handle) { return release(tables().documents, handle); }
bool releaseElement(std::uintptr_t handle) { return release(tables().elements, handle); }
bool releaseNodeList(std::uintptr_t handle) { return release(tables().lists, handle); }

}  // namespace qx::native::XmlHandles
