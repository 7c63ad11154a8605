/*
 * Converts texts between the forms used by C buffers, captions, file names, the registry and the
 * log. The functions keep no state between calls, and the buffer conversions answer a null buffer
 * with an empty text or 0 instead of an error. Some build on others: both caption functions run
 * RemoveSubstring once for each mark, and StringFromCStringPtr ends in TrimAtNull.
 * SanitiseFileName differs in that it also changes the caller's variable.
 */
#include "main/infrastructure/TextHelpers.h"

#include "main/infrastructure/MainStrings.h"

#include "platform/vb/Conversions.h"
#include "platform/win/Registry.h"

#include <QTextStream>

#include <algorithm>
#include <cstring>

namespace qx::main {
namespace {

// The characters SanitiseFileName replaces; the code written for each is its index.
const QString& fileNameCharacters() {
  // The order is part of the result: backslash is 0 and line feed 10. Inserting a character would
  // shift the codes behind it and give different file names for the same items.
  static const QString chars = QStringLiteral("\\/:*?\"<>|\r\n");
  return chars;
}

bool startsWithIgnoringCase(const QString& text, QLatin1StringView start) {
  return text.startsWith(start, Qt::CaseInsensitive);
}

}  // namespace

QString StringFromCStringPtr(const char* address) {
  // The text has to end in a NUL, since no size limits the read; StringFromAnsiBytes serves
  // buffers of known size.
  if (!address || !*address) return QString();
  return TrimAtNull(QString::fromUtf8(address));
}

QString TrimAtNull(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return nul < 0 ? text : text.left(nul);
}

qsizetype StringToAnsiBytes(const QString& text, char* target, qsizetype capacity) {
  if (!target || capacity <= 0) return 0;
  const QByteArray bytes = text.toUtf8();
  // One byte is held back for the NUL. For "aé" (61 C3 A9) and capacity 3 the length starts at 2;
  // byte 2 is a continuation byte, so it drops to 1 and only "a" is written.
  qsizetype length = std::min(bytes.size(), capacity - 1);
  // Never end inside a multibyte sequence: step back over continuation bytes.
  if (length < bytes.size())
    while (length > 0 && (quint8(bytes[length]) & 0xC0) == 0x80) --length;
  std::memcpy(target, bytes.constData(), size_t(length));
  target[length] = '\0';
  return length;
}

QString StringFromAnsiBytes(const char* source, qsizetype size) {
  if (!source || size <= 0) return QString();
  const void* nul = std::memchr(source, '\0', size_t(size));
  qsizetype length = nul ? static_cast<const char*>(nul) - source : size;
  // A sequence cut off at the end goes: find its lead byte and the length that byte announces.
  qsizetype lead = length;
  while (lead > 0 && length - lead < 4 && (quint8(source[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    // For the bytes 61 E2 82 the search stops behind E2, which announces three bytes where only
    // two are present, so the length becomes 1 and "a" remains. A complete sequence such as C3 A9
    // is kept.
    const quint8 b = quint8(source[lead - 1]);
    const qsizetype announced = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (announced > 1 && length - (lead - 1) < announced) length = lead - 1;
  }
  return QString::fromUtf8(source, length);
}

bool IsTrueValue(const QVariant& value) {
  // Texts are settled before CBool sees them, so the text "1" is false although the number 1 is
  // true, and a trailing space also makes "true" false.
  if (value.typeId() == QMetaType::QString) return value.toString().compare(u"true", Qt::CaseInsensitive) == 0;
  return qx::vb::CBool(value);
}

QString HexCToVB(const QString& text) {
  // Only the prefix is looked at. The digits are neither checked nor changed, and a text that
  // already begins with "&h" keeps its lower-case letter.
  if (startsWithIgnoringCase(text, QLatin1StringView("0x"))) return QStringLiteral("&H") + text.mid(2);
  if (startsWithIgnoringCase(text, QLatin1StringView("&H"))) return text;
  return QStringLiteral("&H") + text;
}

QString HexVBToC(const QString& text) {
  if (startsWithIgnoringCase(text, QLatin1StringView("&H"))) return QStringLiteral("0x") + text.mid(2);
  if (startsWithIgnoringCase(text, QLatin1StringView("0x"))) return text;
  return QStringLiteral("0x") + text;
}

QString SanitiseFileName(QString& name, const QString& prefix) {
  const QString& chars = fileNameCharacters();
  // A prefix holding one of the characters would bring it back into the name.
  if (std::any_of(prefix.begin(), prefix.end(), [&](QChar c) { return chars.contains(c); })) {
    // Clears the caller's variable too, so that a refused name is not used by mistake.
    name.clear();
    return name;
  }
  // A replacement holds none of the listed characters, since the prefix was checked and the codes
  // are digits. Later passes therefore leave it alone, and the search may go on one position
  // further even when the prefix is empty.
  for (qsizetype code = 0; code < chars.size(); ++code) {
    const QString replacement = prefix + QString::number(code);
    qsizetype position = name.indexOf(chars[code]);
    while (position >= 0) {
      name.replace(position, 1, replacement);
      position = name.indexOf(chars[code], position + 1);
    }
  }
  return name;
}

QString MajorTypeName(qint32 majorType) {
  if (majorType >= 1 && majorType <= 3) return LocalString(491 + majorType);
  return QString();
}

qint32 MajorTypeFromName(const QString& name) {
  for (qint32 type = 1; type <= 3; ++type)
    if (name == LocalString(491 + type)) return type;
  return 0;
}

QString RemoveSubstring(const QString& text, const QString& part) {
  // An empty part would be found at every position without shortening the text, and the loop below
  // would not end.
  if (part.isEmpty()) return text;
  QString result = text;
  // Searching again from the start after each removal takes the occurrences that a removal
  // joins; from the removal point is enough, since nothing before it changed.
  qsizetype position = result.indexOf(part);
  while (position >= 0) {
    result.remove(position, part.size());
    // A newly joined occurrence can begin at most part.size() - 1 characters before the removal
    // point. For "aabb" minus "ab" the first removal is at 1, the search resumes at 0 and finds
    // the joined "ab".
    position = result.indexOf(part, std::max<qsizetype>(0, position - part.size() + 1));
  }
  return result;
}

QString NormaliseCaption(const QString& caption) {
  QString text = caption;
  // The longer marks "[G'" and "Ii|]" have to go before the single brackets; with the brackets
  // removed first they would no longer match, leaving "G'" and "Ii|" behind.
  for (const char* part : {" ", "&", "...", "(", ")", "[G'", "Ii|]", "[", "]"})
    text = RemoveSubstring(text, QLatin1String(part));
  return text;
}

QString StripAccelerator(const QString& caption) {
  QString text = caption;
  for (const char* part : {"&", "[G'", "Ii|]"}) text = RemoveSubstring(text, QLatin1String(part));
  return text;
}

QString GetExtensionToolKey(const QString& extensionGuid, qint32 toolId) {
  return QStringLiteral("EXT_") + extensionGuid + u'_' + QString::number(toolId);
}

void CopyStreamText(QTextStream* source, QTextStream* target) {
  // Copying starts at the source's current position and leaves it at its end; working in pieces
  // bounds the memory a long text needs.
  if (!source || !target) return;
  while (!source->atEnd()) *target << source->read(10000);
}

QVariant QueryRegistryValue(qx::win::HKEY root, const QString& subKey, const QString& valueName) {
  using namespace qx::win;
  HKEY key = 0;
  if (RegOpenKeyEx(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return QString();
  // Starts as an empty text rather than an invalid QVariant, so a failure after opening looks the
  // same as a missing key. A REG_DWORD shorter than four bytes also ends here, and 0xFFFFFFFF
  // comes back as -1.
  QVariant result = QString();
  DWORD type = REG_NONE;
  QByteArray data;
  if (RegQueryValueEx(key, valueName, &type, &data) == ERROR_SUCCESS) {
    if (type == REG_SZ)
      result = regStringFromData(data);
    else if (type == REG_DWORD && data.size() >= 4)
      result = qint32(regDwordFromData(data));
  }
  RegCloseKey(key);
  return result;
}

QString EscapeControlCharacters(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // A tab becomes "\x09". Backslashes are not escaped, so the result is for reading and cannot
    // be turned back with certainty.
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
      out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
    } else if (u == 0x2028 || u == 0x2029) {
      out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace qx::main
