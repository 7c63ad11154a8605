#pragma once
// Queries that the engine library qxdesign exports and that the IMF engine object answers
// too (its members served by qxdesign): the active diagram's selection list and the drawing
// defaults of symbol types.
#include <QString>

namespace qx::engine::design {

// The selection walk of the active diagram: the symbol selected last, the one selected before
// `following` (both 65535 when there is none), and the symbol type of an entry (0 when none).
qint32 firstSelected();
qint32 nextSelected(qint32 following);
qint32 selectedType(qint32 entry);

// Drawing defaults of a symbol type on a diagram type, with the font names per text part.
struct ItemInformation {
  qint32 isArrow = 0, isHierarchyNode = 0, width = 0, height = 0;
  qint32 fontFlags[3] = {0, 0, 0}, fontHeight[3] = {0, 0, 0};  // name, GC, other
  qint32 penStyle = 0, textDrawFlags = 0, styleFlags = 0, penColor = 0, fillColor = 0;
  qint32 fontColor[3] = {0, 0, 0};
  QString fontName[3];
};
// 0 on success, IME_UNKNOWNOBJECT for an unknown symbol type.
qint32 metaItemInformation(qint32 diagramType, qint32 symbolType, ItemInformation* info);
// One attribute (1..16) of an item type as text; 0 on success.
qint16 metaItemAttribute(qint32 itemClass, qint32 type, qint32 owningType, qint32 attribute, QString* text);

}  // namespace qx::engine::design
