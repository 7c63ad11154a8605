#pragma once
// Small services of the native library: GUID text, comparison of dotted version numbers, the
// user's decimal and list separators, and the command line of the process.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qx::native {

// A new GUID as 36 characters: lower-case hexadecimal digits and four hyphens, no braces.
QByteArray GuidText();

// -1, 0 or 1 as the first dotted version is lower than, equal to or higher than the second.
// Each text is split at every "." (no "." is one part, "" one empty part); a version of exactly
// three parts a.b.c compares as a.b.0.c. Parts compare as integers taken from their leading
// digits (none gives 0); when every compared part is equal, fewer parts is smaller.
std::int32_t QXVersionCheck(const QString& version1, const QString& version2);

// The decimal ("sDecimal", default ".") and list ("sList", default ",") separators of section
// "INTL" of the user's "win.ini", at most 3 bytes each; "." and "," when both begin with the
// same character. Returns 1.
std::int32_t GetInternationalSeparators(QByteArray* decimalSeparator, QByteArray* listSeparator);

// The command line of the process: the program and its arguments separated by spaces, an
// argument that is empty or holds a space or a tab in double quotes.
QString ProcessCommandLine();

}  // namespace qx::native
