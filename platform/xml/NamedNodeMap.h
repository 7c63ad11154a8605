#pragma once
// The attributes of an element, in document order, by index and by qualified name.
// Namespace declarations are not among them (read them with Node::getAttribute("xmlns...")).
#include "platform/xml/Node.h"

namespace qx::xml {

class NamedNodeMap {
 public:
  NamedNodeMap() = default;  // empty: the map of a node that has no attributes
  explicit NamedNodeMap(Node element);

  bool isNull() const { return element_.isNull(); }
  int length() const;
  Node item(int index) const;  // empty outside 0 .. length - 1
  Node getNamedItem(const QString& name) const;
  // Puts the attribute on the element, replacing one of the same name; returns it.
  Node setNamedItem(const Node& attribute);
  Node removeNamedItem(const QString& name);  // the removed attribute, or empty

 private:
  Node element_;
};

}  // namespace qx::xml
