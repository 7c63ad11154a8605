#pragma once
// The bound on entity expansion that every document load keeps before anything reads the
// tree (schema and DTD validation expand entity references as they go).
#include <QtGlobal>

#include <libxml/tree.h>

namespace qx::xml::detail {

// The most bytes the internal entity references of a document of sourceSize bytes may stand
// for: eight times the source plus 16 MB.
qint64 entityExpansionLimit(qint64 sourceSize);

// Whether the internal general entity references of the tree (in content and in attribute
// values) expand to at most limit bytes in all. Counted from the entity declarations, never
// by expanding, so that a document made to amplify is refused at the cost of one walk.
bool entityExpansionFits(xmlDocPtr doc, qint64 limit);

}  // namespace qx::xml::detail
