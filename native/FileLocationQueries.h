#pragma once
// Folders that the user chose for files of the file-location list (section "File Paths" of
// "FileLocations.ini", behind the "///UserIniFileDefined" locations), with their per-process
// cache.
#include "StringKeyedList.h"

#include <QString>

namespace qx::native {

// Lower-cased file name -> folder text (possibly empty) last read or written.
class UserIniFolders : public StringKeyedList<QString> {};

// "=" becomes "<Equals>" and "[" becomes "<OpenSquareBrackets>", so that any file name can
// be a key of "File Paths"; escaping an escaped text changes nothing.
QString EscapeIniKey(const QString& text);

// The folder defined for a file name ("" when none), read once per process from "File Paths"
// and cached; `refresh` reads it again.
QString GetUserIniFolder(const QString& fileName, bool refresh);

}  // namespace qx::native
