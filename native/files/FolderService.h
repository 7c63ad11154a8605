#pragma once
// The folders the native library works in and the folder operations it needs. The answers come
// from the file utilities of QXUtils (QXUtils.QX_File_Utils, reached through the class registry):
// special and product folders, folder tests and creation, copy and delete. When that class
// cannot be created the answer is empty ("" or false), and an error raised by it is shown
// unless the library is quiet (UtilitiesClasses.h).
//
// The library keeps two answers of its own: the folder of a registered local server (which it
// needs for the install folder, whatever else is registered) and the deletion of its registered
// temporary items at unload, which may run at process exit after the other library has gone.
// Folder paths are disk paths with '/' and end in '/'; "" means no folder.
#include "contracts/SpecialFolders.h"

#include <QString>

namespace qx::native {

// The special-folder numbers (QXSF_...), as the file utilities take them.
using enum qx::contracts::SpecialFolder;

// The folder of a special-folder number as QX_File_GetFolderLocation gives it (created, with
// the roaming, folder-GUID and per-run profile rules of the file utilities), ending in '/'.
// Short (8.3) forms are the long forms here.
QString GetSpecialFolderPath(int number, bool shortForm = true);

// The main program's install folder, ending in '/': the folder set for tests, else the folder
// registered for "QXModeler.Application" (ActiveXRegisteredPath), else the folder of the
// running program.
QString InstallFolder();
// Sets (non-empty) or clears (empty) the install folder, for tests and embedding hosts.
void setInstallFolderOverride(const QString& folder);

// The folder of the local server registered for a ProgID (under HKEY_LOCAL_MACHINE
// SOFTWARE\Classes: the LocalServer32 path up to and including its last separator); "" when
// not registered.
QString ActiveXRegisteredPath(const QString& progId);

// True when the folder exists, or, with `create`, when it could be created with all its
// missing levels (QX_File_FolderExists, then QX_File_ConstructFolderPath).
bool CheckFolderExists(const QString& folder, bool create);

// Copies the folder tree `source` onto `target` (QX_File_FolderCopy); existing files are
// replaced only with `overwrite`. False when it failed or could not be asked.
bool CopyFolder(const QString& source, const QString& target, bool overwrite);

// Deletes the folder tree (QX_File_FolderDelete); with `force` also read-only items. False
// when it failed or could not be asked.
bool DeleteFolder(const QString& folder, bool force);

// The library's own deletion of a folder tree, for its teardown: never follows a symbolic link
// out of the tree, opens up read-only folders first; errors are passed over.
void RemoveFolderTree(const QString& folder);

// The path with one trailing '/' (none added to ""), in disk form.
QString withTrailingSeparator(const QString& path);

}  // namespace qx::native
