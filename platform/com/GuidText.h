#pragma once
// GUID texts that name things outside the program (assets, folders of a store): only the
// registry form 8-4-4-4-12 hex digits, optionally enclosed in one pair of braces, is a GUID.
#include <QString>
#include <QStringView>

namespace qx::com {

inline bool isGuidText(QStringView text) {
  if (text.size() == 38) {
    if (text.front() != u'{' || text.back() != u'}') return false;
    text = text.mid(1, 36);
  }
  if (text.size() != 36) return false;
  for (qsizetype i = 0; i < 36; ++i) {
    const char16_t c = text[i].unicode();
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != u'-') return false;
    } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
      return false;
    }
  }
  return true;
}

// The GUID in lower case without braces, or "" when the text is no GUID.
inline QString canonicalGuidText(QStringView text) {
  if (!isGuidText(text)) return {};
  return (text.size() == 38 ? text.mid(1, 36) : text).toString().toLower();
}

}  // namespace qx::com
