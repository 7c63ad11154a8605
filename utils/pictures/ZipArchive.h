#pragma once
// Unpacking a ZIP archive into a folder (libzip), for the archives a repository stores. An
// entry whose name is absolute (a leading "/" or "\", a drive letter) or holds a ".." part
// would land outside the folder: such an archive is refused as a whole, before anything is
// written. Entries are written as plain files ("\" in a name separates folders as "/" does).
#include <QString>

namespace qx::utils {

// Unpacks every entry of the archive into the existing folder: "" on success, else a message
// saying what failed (the archive cannot be opened or read, an entry name is refused, a file
// cannot be written).
QString extractZipFile(const QString& archivePath, const QString& folder);

// Whether an entry name stays inside the folder it is unpacked into.
bool isSafeZipEntryName(const QString& name);

}  // namespace qx::utils
