#pragma once
// Where the files of the file-location list are: the folders that the user chose for them
// (section "File Paths" of "FileLocations.ini", behind the "///UserIniFileDefined" locations)
// with their per-process cache, the resolved path of a file, the list of a file's locations,
// and the profile path of the web edition.
#include "native/files/StringKeyedList.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace qx::native {

// Lower-cased file name -> folder text (possibly empty) last read or written.
class UserIniFolders : public StringKeyedList<QString> {};

// "=" becomes "<Equals>" and "[" becomes "<OpenSquareBrackets>", so that any file name can
// be a key of "File Paths"; escaping an escaped text changes nothing.
QString EscapeIniKey(const QString& text);

// The folder defined for a file name ("" when none), read once per process from "File Paths"
// and cached; `refresh` reads it again.
QString GetUserIniFolder(const QString& fileName, bool refresh);

// Where a file is to be read and written ("" = "qxmodeler.ini"): looked up in the list in the
// given mode (an `DefaultLocation` value; this may migrate the file) unless `skipList`; the
// user-defined folder (without file name), the repository copy (`isEncyFile` set), or the
// write location's full path; otherwise the folder recorded in "File Paths". "" for none.
// Short forms are the long forms here.
QString ResolveFileLocation(const QString& fileName, bool shortPath, bool skipList,
                            bool* isEncyFile, int mode);

// Records the folder for a file name in "File Paths" (null deletes the record) and in the cache:
// 1 when the write succeeded.
std::int32_t StoreFileLocation(const QString& fileName, const std::optional<QString>& folder);

// The file's Current (or Previous) locations, each a folder followed by the file name, joined
// by "|"; a location that is not a folder appears as its token, "" and the file name. "" for a
// name without entry (no entry is made and nothing migrates).
QString ReadApplicationFileLocationList(const QString& fileName, bool previous);

// The profile folder of the web edition: "" when the install folder's "FilePaths.xml" says
// UseRoamingProfile "true", else its `ProfilePath` `Location`.
QString ReadQXZWProfilePath();

}  // namespace qx::native
