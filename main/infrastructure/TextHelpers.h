#pragma once
// Small conversions many parts of the main program share: texts from and to the engine's C
// interfaces (8-bit texts are UTF-8), flag and hexadecimal texts of the object model, file
// names made from item names, the names of the three item classes, the tool key of add-in
// tools, copying text between streams, and reading one registry value.
#include "platform/win/WinTypes.h"

#include <QString>
#include <QVariant>

class QTextStream;

namespace qx::main {

// The NUL-terminated 8-bit text at `address`; "" for a null address or an empty text.
QString StringFromCStringPtr(const char* address);
// The text before its first NUL; the whole text when it has none.
QString TrimAtNull(const QString& text);

// Text from outside made safe for one log line: control characters (C0, DEL, C1) and the
// Unicode line and paragraph separators become "\xHH" or "\uHHHH", so that the text cannot
// start a line of its own.
QString EscapeControlCharacters(const QString& text);
// Writes the text as UTF-8 followed by one NUL into the caller's buffer of `capacity` bytes.
// A text that does not fit is cut at a character boundary so that the NUL still fits.
// Returns the bytes written before the NUL; nothing is written for no buffer or capacity 0.
qsizetype StringToAnsiBytes(const QString& text, char* target, qsizetype capacity);
// The UTF-8 text in a buffer of `size` bytes that a C function filled: cut at its first NUL
// (the whole buffer when it has none; nothing is read past `size`), and without a multibyte
// sequence cut off at the end. "" for no buffer or size 0 or less.
QString StringFromAnsiBytes(const char* source, qsizetype size);

// A text is true exactly when it is "true" in any case; other values go through VB's
// Boolean conversion (non-zero numbers true), which raises 13 for what it cannot convert.
bool IsTrueValue(const QVariant& value);

// "0x..." (any case) becomes "&H..."; "&H..." stays; anything else gets "&H" in front.
QString HexCToVB(const QString& text);
// "&H..." (any case) becomes "0x..."; "0x..." stays; anything else gets "0x" in front.
QString HexVBToC(const QString& text);

// Replaces in `name` every \ / : * ? " < > | CR LF by `prefix` followed by the character's
// code 0 to 10 in that order ("A/B:C" with "_" gives "A_1B_2C") and returns the result, so no
// path separator or character that file systems refuse is left. The prefix must hold none of
// the eleven characters; otherwise the result (and `name`) is "".
QString SanitiseFileName(QString& name, const QString& prefix);

// The class names of the three item classes: 1 string 492, 2 string 493, 3 string 494,
// anything else "".
QString MajorTypeName(qint32 majorType);
// The class number of an exact (case-sensitive) class name; 0 for anything else.
qint32 MajorTypeFromName(const QString& name);

// A caption as tools and bands compare it: every " ", "&", "...", "(", ")", "[G'", "Ii|]", "["
// and "]" removed, in that order, each with RemoveSubstring; the case is kept.
QString NormaliseCaption(const QString& caption);
// A caption without its accelerator marks: "&", "[G'" and "Ii|]" removed, in that order.
QString StripAccelerator(const QString& caption);
// The text with every occurrence of part (never empty) removed, searching again from the start
// after each removal, so that occurrences a removal brings together go too ('aabb' minus 'ab'
// gives ''). An empty part leaves the text as it is.
QString RemoveSubstring(const QString& text, const QString& part);

// "EXT_" + the GUID text as given + "_" + the tool id: the key of an add-in tool.
QString GetExtensionToolKey(const QString& extensionGuid, qint32 toolId);

// Copies the rest of the source stream to the target in pieces of up to 10000 characters,
// adding no line separator. Nothing happens when either is missing.
void CopyStreamText(QTextStream* source, QTextStream* target);

// A value of an existing key: REG_SZ as text (up to its first NUL), REG_DWORD as a 32-bit
// number, "" for any other type, a missing key or value, or a failed read.
QVariant QueryRegistryValue(qx::win::HKEY root, const QString& subKey, const QString& valueName);

}  // namespace qx::main
