#pragma once
// The folders the native library works in: the Windows shell folders by number and the
// product folders built on them (numbers 257 to 269), the install folder, and the folder
// operations the file-location list needs (exists or create, copy a tree, delete a tree).
// Folder paths are disk paths with '/' and end in '/'; "" means no folder.
#include <QString>

namespace qx::native {

// Special-folder numbers the library uses (the shell numbers 0 to 48 keep their values).
enum SpecialFolder : int {
  QXSF_MyDocuments = 5,
  QXSF_AppData = 26,
  QXSF_LOCAL_APPDATA = 28,
  QXSF_COMMON_APPDATA = 35,
  QXSF_Windows = 36,
  QXSF_SYSTEM = 37,
  QXSF_MYPICTURES = 39,
  QXSF_WindowsFolder = 257,
  QXSF_SystemFolder = 258,
  QXSF_TemporaryFolder = 259,
  QXSF_QXModelerInstallPath = 260,
  QXSF_QXAppData = 261,
  QXSF_QXAppDataTemp = 262,
  QXSF_QXAppDataConnections = 263,
  QXSF_QXCommonAppData = 264,
  QXSF_QXCommonAppDataTemp = 265,
  QXSF_QXCommonAppDataConnections = 266,
  QXSF_QXLocalAppData = 267,
  QXSF_QXLocalAppDataTemp = 268,
  QXSF_QXLocalAppDataConnections = 269,
};

// The folder of a special-folder number, created when missing (errors ignored), ending in '/';
// "" for a number without a folder. Short (8.3) forms are the long forms here, so
// `shortForm` changes nothing. With the library setting "UseRoamingProfile" "TRUE" the local
// folders 28, 267, 268 and 269 become their roaming twins 26, 261, 262 and 263. The product
// folders 261 and 267 honour the settings "FolderGUID" and "ProfilePath" (a per-run profile
// folder, registered for deletion when the library unloads).
QString GetSpecialFolderPath(int number, bool shortForm = true);

// The main program's install folder, ending in '/': the folder set for tests, else the folder
// registered for "QXModeler.Application" (local server, else in-process server), else the
// folder of the running program.
QString InstallFolder();
// Sets (non-empty) or clears (empty) the install folder, for tests and embedding hosts.
void setInstallFolderOverride(const QString& folder);

// The folder of the local server registered for a ProgID (under HKEY_LOCAL_MACHINE
// SOFTWARE\Classes), ending in a separator; "" when not registered.
QString ActiveXRegisteredPath(const QString& progId);

// True when the folder exists, or, with `create`, when it could be created with all its
// missing levels.
bool CheckFolderExists(const QString& folder, bool create);

// Copies the folder tree `source` onto `target` (created as needed); existing files are
// replaced only with `overwrite`. False when something could not be copied.
bool CopyFolder(const QString& source, const QString& target, bool overwrite);

// Deletes the folder tree; with `force` also below folders that were read-only.
bool DeleteFolder(const QString& folder, bool force);

// The path with one trailing '/' (none added to ""), in disk form.
QString withTrailingSeparator(const QString& path);

}  // namespace qx::native
