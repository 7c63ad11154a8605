#pragma once
// The texts of the engine's symbol fields as the Symbol object reads and writes them: "x y"
// pairs, hexadecimal numbers, flags, font heights and font flags, the font fields of each
// text part, the symbol fields a definition can answer, and colours as OLE_COLOR values.
// Pure functions, so that each coding is tested on its own.
#include <QString>

namespace qx::main::symbolcoding {

// Symbol field ids (SYMBOLFIELD) that the Symbol object uses.
enum SymbolField : qint32 {
  SYMFLD_TYPE = 0,
  SYMFLD_LOC = 2,
  SYMFLD_SIZE = 3,
  SYMFLD_FLAGS_NEWTYPE = 6,
  SYMFLD_FLAGS_FROMCARDINALITY = 7,
  SYMFLD_FLAGS_BFROMARROW = 8,
  SYMFLD_FLAGS_TOCARDINALITY = 9,
  SYMFLD_FLAGS_BTOARROW = 10,
  SYMFLD_FLAGS_BTOTUNNEL = 11,
  SYMFLD_PENSTYLE = 12,
  SYMFLD_FONTNAME = 14,
  SYMFLD_FONTHEIGHT = 15,
  SYMFLD_FONTFLAGS = 16,
  SYMFLD_NAME = 23,
  SYMFLD_UPDATEDATE = 40,
  SYMFLD_AUDITID = 41,
  SYMFLD_DDIDENTITY = 42,
  SYMFLD_UPDATETIMEINTL = 44,
  SYMFLD_LINESTYLE = 51,
  SYMFLD_QXMAJORTYPE = 79,
  SYMFLD_QXMAJORTYPENUMBER = 80,
  SYMFLD_TYPENAME = 81,
  SYMFLD_HASFROMARROW = 86,
  SYMFLD_HASTOARROW = 87,
  SYMFLD_HASFROMTUNNEL = 88,
  SYMFLD_HASTOTUNNEL = 89,
  SYMFLD_FONTNAME_FORNAME = 126,
  SYMFLD_FONTHEIGHT_FORNAME = 127,
  SYMFLD_FONTFLAGS_FORNAME = 128,
  SYMFLD_FONTNAME_FORGC = 129,
  SYMFLD_FONTHEIGHT_FORGC = 130,
  SYMFLD_FONTFLAGS_FORGC = 131,
  SYMFLD_FONTNAME_FOROTHER = 132,
  SYMFLD_FONTHEIGHT_FOROTHER = 133,
  SYMFLD_FONTFLAGS_FOROTHER = 134,
};

// The definition field that answers a symbol field while the diagram is not open; -1 for a
// field a definition does not have.
qint32 definitionFieldFor(qint32 symbolField);

// Text of plain decimal digits (a minus sign at most, nine digits at most), as the engine writes
// its numbers: true and its value. Other text is left to the VB conversions, which read it alike.
bool plainDecimal(QStringView text, qint32& value);

// Pairs ("120 45"): the numbers before and after the first blank, and the text with one of
// them replaced (the other half kept as it stands). A text without a blank raises error 13
// under `source`; a half that is no number raises 13 as well.
qint32 pairFirst(const QString& text, const QString& source);
qint32 pairSecond(const QString& text, const QString& source);
QString withPairFirst(const QString& text, qint32 value, const QString& source);
QString withPairSecond(const QString& text, qint32 value, const QString& source);

// Flags: written "0x0001" / "0x0000"; true when read as "T", "1" or "-1".
QString flagText(bool value);
bool flagValue(const QString& text);

// Hexadecimal fields: read with or without "0x" (any case), reading stops at the first
// character that is no hex digit ("zz" gives 0); written "0x" + upper-case digits without
// leading zeros (19 gives "0x13", 0 gives "0x0").
qint32 hexValue(const QString& text);
QString hexText(qint32 value);

// Font heights: "0x" + four upper-case digits of the 16-bit value (10 "0x000A", -1
// "0xFFFF"); read by dropping the first two characters and taking the rest as 16 bits.
QString fontHeightText(qint16 height);
qint16 fontHeightValue(const QString& text);

// Font flags: "0x" + at least four, at most eight upper-case digits; read only after a
// leading "0x" (lower-case x), up to eight digits; any other text gives 0.
QString fontFlagsText(qint32 flags);
qint32 fontFlagsValue(const QString& text);

// The face, height and flags fields of a text part (SymFontFor): 1 name, 2 GC, 3 other; any
// other value, FONT_FOR_ALL included, the fields of all texts.
struct FontFields {
  qint32 face, height, flags;
};
FontFields fontFields(qint32 part);

// OLE_COLOR = red + 256 * green + 65536 * blue; a colour that is not enabled reads 0. The
// components of a value come from its lowest three bytes (the top byte is dropped).
struct Colour {
  qint32 enabled = 0, red = 0, green = 0, blue = 0;
};
qint32 colourValue(const Colour& colour);
Colour colourOf(qint32 value, qint32 enabled);

}  // namespace qx::main::symbolcoding
