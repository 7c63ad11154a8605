#pragma once
// The line-connection rules of a line symbol type as an XML document: every connection the
// engine's rules allow on a diagram, with the definition types behind the symbols; and the
// symbol types of a diagram type that represent a definition type or property. The metamodel
// objects (an area above) are reached late-bound through the main Application's encyclopedia.
#include "platform/com/Object.h"
#include "platform/xml/Document.h"

#include <QVariant>

namespace qx::main {

// The document of line type `lineType` on diagram `diagram` (Nothing: the current diagram):
// root "Connections" with "symTypeNum" and one "Connection" element per connection found.
// A failure before the rule loop reaches the caller; a failing rule is skipped.
qx::xml::Document GetConnectionTuplesXML(qint16 lineType, const QVariant& diagram);

// Appends one "Connection" element to the document's root; definition types and the
// relationship may be Nothing (left out), subTypeIndex -1 leaves the index out. A failure
// drops the element.
void AddConnectionElement(qx::xml::Document& document, const QVariant& fromSymbol, const QVariant& toSymbol,
                          const QVariant& fromDefinition, const QVariant& toDefinition, const QVariant& relationship,
                          qint16 subTypeIndex);

}  // namespace qx::main
