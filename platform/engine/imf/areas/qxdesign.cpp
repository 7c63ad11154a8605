// The IMF engine object: the members that qxdesign serves (selection list, drawing defaults
// of symbol types), answered from the same queries as its exports.
#include "platform/engine/imf/DesignQueries.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"

namespace qx::engine {

using namespace imf;

// Runs one query and spreads its result over the output parameters. They are assigned whatever rc
// says, so the caller must look at the return value before using them.
qint32 ImfEngine::impl_QXGetMetaItemInformation3(
    qint32 iDiagramMinorType, qint32 iSymbolMinorType, qint32& lpIsArrow, qint32& lpIsHierarchyNode, qint32& lpWidth,
    qint32& lpHeight, qint32& lpFontFlags_ForName, qint32& lplFontHeight_ForName, qint32& lpFontFlags_ForGC,
    qint32& lplFontHeight_ForGC, qint32& lpFontFlags_ForOther, qint32& lplFontHeight_ForOther, qint32& lpPenStyle,
    qint32& lpTextDrawFlags, qint32& lpStyleFlags, qint32& lpPenColor, qint32& lpFillColor,
    qint32& lpFontColor_ForName, qint32& lpFontColor_ForGC, qint32& lpFontColor_ForOther,
    QString& lpstrFontName_ForName, QString& lpstrFontName_ForGC, QString& lpstrFontName_ForOther) {
  design::ItemInformation i;
  const qint32 rc = design::metaItemInformation(iDiagramMinorType, iSymbolMinorType, &i);
  lpIsArrow = i.isArrow;
  lpIsHierarchyNode = i.isHierarchyNode;
  lpWidth = i.width;
  lpHeight = i.height;
  // The font arrays share one order: index 0 is ForName, 1 is ForGC and 2 is ForOther. The
  // heights, colors and names below follow it.
  lpFontFlags_ForName = i.fontFlags[0];
  lplFontHeight_ForName = i.fontHeight[0];
  lpFontFlags_ForGC = i.fontFlags[1];
  lplFontHeight_ForGC = i.fontHeight[1];
  lpFontFlags_ForOther = i.fontFlags[2];
  lplFontHeight_ForOther = i.fontHeight[2];
  lpPenStyle = i.penStyle;
  lpTextDrawFlags = i.textDrawFlags;
  lpStyleFlags = i.styleFlags;
  lpPenColor = i.penColor;
  lpFillColor = i.fillColor;
  lpFontColor_ForName = i.fontColor[0];
  lpFontColor_ForGC = i.fontColor[1];
  lpFontColor_ForOther = i.fontColor[2];
  // Font names are at most 32 characters, as the library's buffers hold.
  setText(lpstrFontName_ForName, i.fontName[0], 32);
  setText(lpstrFontName_ForGC, i.fontName[1], 32);
  setText(lpstrFontName_ForOther, i.fontName[2], 32);
  return rc;
}

qint16 ImfEngine::impl_QXGetMetaItemInformation4(qint32 lClass, qint32 lType, qint32 lOwningType, qint16 iAttrib,
                                                 QString& r_str, qint16 maxCharacters) {
  // Stays empty if the query writes nothing, so r_str does not keep an earlier text.
  QString text;
  const qint16 rc = design::metaItemAttribute(lClass, lType, lOwningType, iAttrib, &text);
  setText(r_str, text, maxCharacters);
  return rc;
}

// The selection is walked from the first entry of the query's list, although the member names
// speak of last and previous. Start here and pass each answer to QXGetPrevSelected to get the next
// one.
qint32 ImfEngine::impl_QXGetLastSelected() { return design::firstSelected(); }
// lFollowing is the entry answered by the step before; the call keeps no position of its own here.
qint32 ImfEngine::impl_QXGetPrevSelected(qint32 lFollowing) { return design::nextSelected(lFollowing); }
qint32 ImfEngine::impl_QXGetSelectedType(qint32 lSelected) { return design::selectedType(lSelected); }

}  // namespace qx::engine
