#pragma once
// Internal access from the layer's classes to the libxml2 node behind a handle.
#include "platform/xml/Document.h"
#include "platform/xml/detail/Core.h"

namespace qx::xml::detail {

struct NodeAccess {
  static xmlNodePtr raw(const Node& n);   // null for an empty handle
  static Node wrap(xmlNodePtr n);         // empty for null
  static Document document(DocCore* core);
  static DocCore* core(const Node& n);    // the core of a document handle, else null
};

}  // namespace qx::xml::detail
