/*
 * Makes text that XML cannot carry storable, and restores it. Each forbidden UTF-16 unit becomes
 * U+E000 followed by its four hex digits. U+E000 itself is escaped the same way, so unescaping an
 * escaped text gives back the original. Both directions return the text unchanged when there is
 * nothing to do.
 */
#include "platform/xml/ForbiddenCharacters.h"

namespace qx::xml {
namespace {

constexpr char16_t kEscape = 0xE000;

bool allowedControl(char16_t c) { return c == 0x09 || c == 0x0A || c == 0x0D; }

// The length of the character at i (1 or 2 units), 0 when XML forbids it.
int allowedLength(const QString& text, qsizetype i) {
  const char16_t c = text.at(i).unicode();
  if (c < 0x20) return allowedControl(c) ? 1 : 0;
  // A low surrogate seen here has no partner, since a valid pair is stepped over as two units.
  if (c == 0xFFFE || c == 0xFFFF || QChar::isLowSurrogate(c)) return 0;
  if (QChar::isHighSurrogate(c)) return i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 0;
  return 1;
}

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

}  // namespace

// The index counts UTF-16 units; -1 means the text can be stored as it is.
qsizetype firstForbiddenCharacter(const QString& text) {
  for (qsizetype i = 0; i < text.size();) {
    const int n = allowedLength(text, i);
    if (n == 0) return i;
    i += n;
  }
  return -1;
}

QString escapeForbiddenCharacters(const QString& text) {
  if (firstForbiddenCharacter(text) < 0 && !text.contains(QChar(kEscape))) return text;
  QString out;
  out.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size();) {
    const int n = allowedLength(text, i);
    if (n == 0 || text.at(i).unicode() == kEscape) {
      out += QChar(kEscape);
      // U+0001 becomes U+E000 and "0001", and U+E000 becomes U+E000 and "E000". The width is fixed
      // at four, so a digit that follows in the text is not taken for part of the number.
      out += QString::number(text.at(i).unicode(), 16).toUpper().rightJustified(4, u'0');
      ++i;
      continue;
    }
    out += text.mid(i, n);
    i += n;
  }
  return out;
}

QString unescapeForbiddenCharacters(const QString& text) {
  if (!text.contains(QChar(kEscape))) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The marker needs four units after it. With fewer, or with one that is not a hex digit, it is
    // copied as ordinary text.
    if (text.at(i).unicode() == kEscape && i + 4 < text.size()) {
      int value = 0;
      bool ok = true;
      for (int k = 1; k <= 4 && ok; ++k) {
        const int d = hexValue(text.at(i + k));
        ok = d >= 0;
        value = value * 16 + d;
      }
      if (ok) {
        out += QChar(char16_t(value));
        // Skips the four digits; the loop's own ++i steps over the marker.
        i += 4;
        continue;
      }
    }
    out += text.at(i);
  }
  return out;
}

}  // namespace qx::xml
