#pragma once
// The command-handler services around the toolbar files: where the user toolbar file lies, and
// the comparison of the program version texts that the toolbar files record.
#include <QString>

namespace qx::main {

// The product folder in the user's local application data (special folder 267, which ends in a
// separator) followed by the texts of strings 55905 and 55906. Built anew on every call; the
// file is neither created nor tested. Failures of the file utilities and the string table
// reach the caller.
QString GetUserToolbarFile();

// Version texts "V<major>_<minor>_<third>": the first character is dropped, the rest split at
// "_", and the fields compared as 32-bit numbers from the left. True when `second` is greater
// than `first`; False when equal or smaller. A field is read only when the fields before it
// are equal; a field that is read and is missing or not a number raises 13 to the caller.
bool IsVersionGreater(const QString& first, const QString& second);

}  // namespace qx::main
