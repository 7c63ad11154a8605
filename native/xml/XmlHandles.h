#pragma once
// The process-wide table behind the XML handles that QXDUtils hands to native callers:
// documents, element handles (which may hold nothing when the node found is not an
// element) and node lists, each entry holding its own reference. Each kind's handles come
// from its own range of the one handle table (com/HandleTable.h) and come round again only
// after a full cycle, so a released, made-up or other kind's handle is simply not found and its
// lookup raises BadXmlHandle.
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <cstdint>
#include <exception>

namespace qx::native {

// Raised by the lookups for a handle that is not in the table, is of another kind, or is an
// element handle that holds nothing.
class BadXmlHandle : public std::exception {
 public:
  const char* what() const noexcept override { return "not a valid XML handle"; }
};

namespace XmlHandles {

std::uintptr_t addDocument(const xml::Document& document);
// The node as an element handle: it holds the node only when that is an element.
std::uintptr_t addElement(const xml::Node& node);
std::uintptr_t addNodeList(const xml::NodeList& list);

xml::Document document(std::uintptr_t handle);
// The element of an element handle.
xml::Node element(std::uintptr_t handle);
// A document or the element of an element handle.
xml::Node node(std::uintptr_t handle);
// Shares the list's position with the table's entry.
xml::NodeList nodeList(std::uintptr_t handle);

// Remove a handle of the kind; false when there is no such handle. Element handles that
// hold nothing are removed too.
bool releaseDocument(std::uintptr_t handle);
bool releaseElement(std::uintptr_t handle);
bool releaseNodeList(std::uintptr_t handle);

}  // namespace XmlHandles

}  // namespace qx::native
