/*
 * Converts between the text the engine keeps in symbol fields and the numbers, flags and colours
 * used in code. The functions keep no state and depend on their arguments alone. A pair is split
 * by blankOf, and its halves go through decimal, which tries plainDecimal before the VB
 * conversion. Hexadecimal fields share leadingHex for reading and upperHex for writing, so a
 * damaged one yields the digits that could be read instead of raising an error.
 */
#include "main/diagram/SymbolCoding.h"

#include "main/infrastructure/ObjMdl.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace qx::main::symbolcoding {

namespace {

constexpr int kTypeMismatch = 13;

// The position of the blank that splits a pair; error 13 when there is none.
qsizetype blankOf(const QString& text, const QString& source) {
  const qsizetype p = text.indexOf(QLatin1Char(' '));
  if (p < 0) qx::com::raiseError(kTypeMismatch, {}, source);
  return p;
}

// A half of a pair as CLng reads it.
qint32 decimal(QStringView text) {
  // Numbers of ten digits or more, such as 2147483647, and halves with a plus sign or stray blanks
  // miss the quick path and go to CLng.
  qint32 value = 0;
  return plainDecimal(text, value) ? value : qx::vb::CLng(text.toString());
}

// The leading hexadecimal digits of a text, at most maxDigits of them, as an unsigned number.
quint32 leadingHex(const QString& text, qsizetype maxDigits) {
  // Eight digits fill the 32 bits exactly, so callers must not ask for more or the value wraps.
  // "1Fz" gives 1 * 16 + 15 = 31.
  quint32 value = 0;
  for (qsizetype i = 0; i < text.size() && i < maxDigits; ++i) {
    const char16_t c = text[i].unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) break;
    value = value * 16 + quint32(digit);
  }
  return value;
}

// Padding never cuts: 0x12345 with minDigits 4 keeps its five digits.
QString upperHex(quint32 value, int minDigits) {
  return QString::number(value, 16).toUpper().rightJustified(minDigits, QLatin1Char('0'));
}

}  // namespace

bool plainDecimal(QStringView text, qint32& value) {
  const qsizetype first = !text.isEmpty() && text.front() == u'-' ? 1 : 0;
  // Refuses an empty text and a lone minus. Nine digits reach 999999999 at most, which fits
  // qint32, so the loop needs no overflow check. On false, value is left as it was.
  if (text.size() <= first || text.size() - first > 9) return false;
  qint32 v = 0;
  for (qsizetype i = first; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  value = first ? -v : v;
  return true;
}

qint32 definitionFieldFor(qint32 symbolField) {
  switch (symbolField) {
    case SYMFLD_TYPE: return 9;                // DEFNFLD_QXTYPENUMBER
    case SYMFLD_NAME: return 7;                // DEFNFLD_QXNAME
    case SYMFLD_UPDATEDATE: return 10;         // DEFNFLD_QXUPDATEDATE
    case SYMFLD_AUDITID: return 3;             // DEFNFLD_QXAUDITID
    case SYMFLD_DDIDENTITY: return 4;          // DEFNFLD_QXIDENTITY
    case SYMFLD_UPDATETIMEINTL: return 11;     // DEFNFLD_QXUPDATETIME
    case SYMFLD_QXMAJORTYPE: return 6;         // DEFNFLD_QXMAJORTYPE
    case SYMFLD_QXMAJORTYPENUMBER: return 1;   // DEFNFLD_QXMAJORTYPENUMBER
    case SYMFLD_TYPENAME: return 8;            // DEFNFLD_QXTYPE
    default: return -1;
  }
}

qint32 pairFirst(const QString& text, const QString& source) {
  return decimal(QStringView(text).left(blankOf(text, source)));
}

qint32 pairSecond(const QString& text, const QString& source) {
  return decimal(QStringView(text).mid(blankOf(text, source) + 1));
}

QString withPairFirst(const QString& text, qint32 value, const QString& source) {
  // The kept part starts at the blank itself: "120 45" with 7 becomes "7" + " 45".
  return QString::number(value) + text.mid(blankOf(text, source));
}

QString withPairSecond(const QString& text, qint32 value, const QString& source) {
  return text.left(blankOf(text, source) + 1) + QString::number(value);
}

QString flagText(bool value) { return value ? QStringLiteral("0x0001") : QStringLiteral("0x0000"); }

bool flagValue(const QString& text) { return IsTrueText(text); }

qint32 hexValue(const QString& text) {
  const bool prefixed = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
  // Eight digits may set the sign bit: "0xFFFFFFFF" reads as -1.
  return qint32(leadingHex(prefixed ? text.mid(2) : text, 8));
}

QString hexText(qint32 value) { return QStringLiteral("0x") + upperHex(quint32(value), 1); }

// The cast to 16 bits comes first; widening -1 directly would give eight digits instead of four.
QString fontHeightText(qint16 height) { return QStringLiteral("0x") + upperHex(quint16(height), 4); }

// Going through quint16 restores the sign: "0xFFF6" is 65526, which becomes -10.
qint16 fontHeightValue(const QString& text) { return qint16(quint16(leadingHex(text.mid(2), 4))); }

QString fontFlagsText(qint32 flags) { return QStringLiteral("0x") + upperHex(quint32(flags), 4); }

qint32 fontFlagsValue(const QString& text) {
  if (!text.startsWith(QLatin1String("0x"))) return 0;
  return qint32(leadingHex(text.mid(2), 8));
}

FontFields fontFields(qint32 part) {
  switch (part) {
    case 1: return {SYMFLD_FONTNAME_FORNAME, SYMFLD_FONTHEIGHT_FORNAME, SYMFLD_FONTFLAGS_FORNAME};
    case 2: return {SYMFLD_FONTNAME_FORGC, SYMFLD_FONTHEIGHT_FORGC, SYMFLD_FONTFLAGS_FORGC};
    case 3: return {SYMFLD_FONTNAME_FOROTHER, SYMFLD_FONTHEIGHT_FOROTHER, SYMFLD_FONTFLAGS_FOROTHER};
    default: return {SYMFLD_FONTNAME, SYMFLD_FONTHEIGHT, SYMFLD_FONTFLAGS};
  }
}

qint32 colourValue(const Colour& colour) {
  if (colour.enabled == 0) return 0;
  // The masks stop a component above 255 from spilling into its neighbour. Red 255, green 128,
  // blue 0 gives 255 + 32768 = 33023.
  return (colour.red & 0xFF) + 256 * (colour.green & 0xFF) + 65536 * (colour.blue & 0xFF);
}

Colour colourOf(qint32 value, qint32 enabled) {
  const quint32 v = quint32(value);
  return {enabled, qint32(v & 0xFF), qint32((v >> 8) & 0xFF), qint32((v >> 16) & 0xFF)};
}

}  // namespace qx::main::symbolcoding
