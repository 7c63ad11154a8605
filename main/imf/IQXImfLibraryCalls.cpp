// The IQXImf members that do not reach the engine object: the product's settings file name,
// which the program does not have, and the item-information and selection members, which call
// the engine library qxdesign (QxdesignCalls) directly.
#include "main/imf/IQXImf.h"

#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/TextHelpers.h"

#include <QByteArray>

namespace qx::main {
namespace {

// The font names of a symbol type come back in buffers of this many bytes.
constexpr qint32 kFontNameSize = 32;

// A buffer for the library, filled with spaces so that a text the library leaves alone reads
// as the spaces a client would have passed.
QByteArray spaces(qsizetype size) { return QByteArray(size, ' '); }

}  // namespace

qint32 IQXImf::QXGetProductIniFileName(QString& pbsIniFileNameRet, qint32 cbIniFileNameMax) {
  Q_UNUSED(cbIniFileNameMax);
  CheckRunning();
  pbsIniFileNameRet = QString();
  return 0;  // IME_OK
}

qint32 IQXImf::QXGetMetaItemInformation3(
    qint32 iDiagramMinorType, qint32 iSymbolMinorType, qint32& lpIsArrow, qint32& lpIsHierarchyNode, qint32& lpWidth,
    qint32& lpHeight, qint32& lpFontFlags_ForName, qint32& lplFontHeight_ForName, qint32& lpFontFlags_ForGC,
    qint32& lplFontHeight_ForGC, qint32& lpFontFlags_ForOther, qint32& lplFontHeight_ForOther, qint32& lpPenStyle,
    qint32& lpTextDrawFlags, qint32& lpStyleFlags, qint32& lpPenColor, qint32& lpFillColor,
    qint32& lpFontColor_ForName, qint32& lpFontColor_ForGC, qint32& lpFontColor_ForOther,
    QString& lpstrFontName_ForName, QString& lpstrFontName_ForGC, QString& lpstrFontName_ForOther) {
  CheckRunning();
  // Each buffer is allocated with the size passed beside it.
  QByteArray name = spaces(kFontNameSize), gc = spaces(kFontNameSize), other = spaces(kFontNameSize);
  const qint32 result = qxdesign().GetMetaItemInformation3(
      iDiagramMinorType, iSymbolMinorType, &lpIsArrow, &lpIsHierarchyNode, &lpWidth, &lpHeight, &lpFontFlags_ForName,
      &lplFontHeight_ForName, &lpFontFlags_ForGC, &lplFontHeight_ForGC, &lpFontFlags_ForOther,
      &lplFontHeight_ForOther, &lpPenStyle, &lpTextDrawFlags, &lpStyleFlags, &lpPenColor, &lpFillColor,
      &lpFontColor_ForName, &lpFontColor_ForGC, &lpFontColor_ForOther, name.data(), kFontNameSize, gc.data(),
      kFontNameSize, other.data(), kFontNameSize);
  lpstrFontName_ForName = StringFromAnsiBytes(name.constData(), kFontNameSize);
  lpstrFontName_ForGC = StringFromAnsiBytes(gc.constData(), kFontNameSize);
  lpstrFontName_ForOther = StringFromAnsiBytes(other.constData(), kFontNameSize);
  return result;
}

qint16 IQXImf::QXGetMetaItemInformation4(qint32 lClass, qint32 lType, qint32 lOwningType, qint16 iAttrib,
                                         QString& r_str, qint16 maxCharacters) {
  CheckRunning();
  if (maxCharacters <= 0) return 0;  // no room: the library is not asked and r_str stays
  QByteArray buffer = spaces(maxCharacters);
  const qint16 result = qxdesign().GetMetaItemInformation4(lClass, lType, lOwningType, iAttrib, buffer.data(),
                                                           maxCharacters);
  r_str = StringFromAnsiBytes(buffer.constData(), maxCharacters);
  return result;
}

// The selection walk keeps the library's answers: 65535 after the last entry, type 0 for none.
qint32 IQXImf::QXGetLastSelected() {
  CheckRunning();
  return qxdesign().xpGetFirstSelect();
}

qint32 IQXImf::QXGetPrevSelected(qint32 lFollowing) {
  CheckRunning();
  return qxdesign().xpGetNextSelect(lFollowing);
}

qint32 IQXImf::QXGetSelectedType(qint32 lSelected) {
  CheckRunning();
  return qxdesign().iGetSelectedType(lSelected);
}

}  // namespace qx::main
