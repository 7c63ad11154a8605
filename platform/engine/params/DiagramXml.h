#pragma once
// The diagram part of the repository XML form (one QXExport document per item). A diagram's
// QXItem holds, after its QXProperty and QXRelation elements, one QXSymbol per symbol in
// drawing order:
//   <QXSymbol DDID Type TypeName Name Definition X Y Width Height>   a node (its box)
//   <QXSymbol DDID Type TypeName Name Definition From To>            a line (its end nodes)
// with a QXProperty (Name, Value) per stored property of the symbol and, for a line, a
// QXPoint (X, Y, Segment) per point. Definition, From and To are ddIds, 0 for none.
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace qx::engine {

class DiagramDocument;
class Metamodel;
struct ItemRecord;

namespace repositoryxml {

// The QXItem element of an item: DDID, Class, Type, TypeName, Name and a QXProperty per
// stored property.
qx::xml::Node itemElement(qx::xml::Document& doc, const ItemRecord& record, const Metamodel& mm);
// Appends a QXSymbol element per symbol of the diagram to its QXItem element.
void appendSymbols(qx::xml::Document& doc, qx::xml::Node& item, const DiagramDocument& diagram, const Metamodel& mm);

}  // namespace repositoryxml
}  // namespace qx::engine
