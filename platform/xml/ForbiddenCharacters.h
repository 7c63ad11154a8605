#pragma once
// Characters that XML 1.0 does not allow in a document: the control characters other than tab,
// line feed and carriage return (U+0000-U+0008, U+000B, U+000C, U+000E-U+001F), U+FFFE,
// U+FFFF and surrogates that are not part of a pair. The layer refuses to put them into a
// document (it would not load again); callers whose data may hold them (registry values, error
// descriptions) encode them with the reversible escape below before writing.
//
// The escape: each forbidden character, and the escape character U+E000 (private use) itself,
// becomes U+E000 followed by the four upper-case hexadecimal digits of its UTF-16 code unit;
// every other character stays as it is. A text with neither is unchanged, so documents
// written without the escape read back the same. Decoding leaves an U+E000 that is not
// followed by four hexadecimal digits as it is.
#include <QString>

namespace qx::xml {

// The position of the first forbidden character, -1 when there is none.
qsizetype firstForbiddenCharacter(const QString& text);

QString escapeForbiddenCharacters(const QString& text);
QString unescapeForbiddenCharacters(const QString& text);

}  // namespace qx::xml
