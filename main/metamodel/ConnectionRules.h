#pragma once
// The line-connection rules of a line symbol type as an XML document: every connection the
// engine's rules allow on a diagram, with the definition types behind the symbols. The metamodel
// is the open encyclopedia's (Application.Encyclopedia.MetaModel); the diagram, which stands on
// a floor above, is read through the object model's diagram-wrapper seam.
#include "platform/xml/Document.h"

#include <QVariant>

namespace qx::main {

// The document of line type `lineType` on diagram `diagram` (Nothing or empty: the current
// diagram): root "Connections" with "symTypeNum" and one "Connection" element per connection
// found. A failure before the rule loop reaches the caller (a diagram that is no object raises
// 424); a failing rule is skipped.
qx::xml::Document GetConnectionTuplesXML(qint16 lineType, const QVariant& diagram);

}  // namespace qx::main
