/*
 * Reads and changes an element's attributes through the live libxml2 attribute list, with no copy
 * of its own, so an index holds only until the attributes change. Calls by name are passed on to
 * the element's Node methods.
 */
#include "platform/xml/NamedNodeMap.h"

#include "platform/xml/detail/Access.h"

namespace qx::xml {

using namespace detail;

NamedNodeMap::NamedNodeMap(Node element) : element_(std::move(element)) {}

int NamedNodeMap::length() const {
  xmlNodePtr el = NodeAccess::raw(element_);
  if (!el || el->type != XML_ELEMENT_NODE) return 0;
  int n = 0;
  for (xmlAttrPtr a = el->properties; a; a = a->next) ++n;
  return n;
}

Node NamedNodeMap::item(int index) const {
  xmlNodePtr el = NodeAccess::raw(element_);
  if (!el || el->type != XML_ELEMENT_NODE || index < 0) return {};
  xmlAttrPtr a = el->properties;
  // Counts from the first attribute on each call; past the end the pointer is null, which wrap
  // turns into an empty handle.
  for (int i = 0; a && i < index; ++i) a = a->next;
  return NodeAccess::wrap(reinterpret_cast<xmlNodePtr>(a));
}

Node NamedNodeMap::getNamedItem(const QString& name) const {
  if (element_.isNull()) return {};
  return element_.getAttributeNode(name);
}

Node NamedNodeMap::setNamedItem(const Node& attribute) {
  if (element_.isNull()) throw Error(Error::EmptyObject, QStringLiteral("the node has no attributes"));
  element_.setAttributeNode(attribute);
  return attribute;
}

Node NamedNodeMap::removeNamedItem(const QString& name) {
  if (element_.isNull()) return {};
  // The handle is taken first, so the attribute is still held once removed.
  Node a = element_.getAttributeNode(name);
  if (!a.isNull()) element_.removeAttributeNode(a);
  return a;
}

}  // namespace qx::xml
