/*
 * Turns special-folder numbers into disk paths and carries out folder checks, copies and
 * deletions. A lookup enters at GetSpecialFolderPath, which may swap a local number for its
 * roaming twin, then folderOf picks the rule for it. Product folders and their subfolders call
 * GetSpecialFolderPath again for their parent, so the parent is resolved and created first, and
 * the chain ends at a plain shell or system folder. Library settings can move product folders to a
 * per-run place, which is then registered with the temporary data for deletion at unload. The
 * install folder comes from an override, the registry or the running program.
 */
#include "FolderService.h"

#include "LibrarySettings.h"
#include "TempData.h"

#include <Folders.h>
#include <Paths.h>
#include <Registry.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qx::native {

using namespace qx::win;

namespace {

// Product folder names below the application-data folders, and the temporary and
// connections subfolders (the texts of string ids 55093 and 55094).
const QString kProductFolder = QStringLiteral("Vantorin/Modelhall/");
// The subfolder names carry no final '/', because GetSpecialFolderPath adds it; the product folder
// has one since a GUID or a subfolder is appended directly.
const QString kTempSubfolder = QStringLiteral("Temp");
const QString kConnectionsSubfolder = QStringLiteral("Connections");

// A function-local static is built at first use, so the override can be set or read from another
// file's static initialisation.
QString& installFolderOverride() {
  static QString folder;
  return folder;
}

// The default value of an HKEY_LOCAL_MACHINE key, "" when missing.
QString machineDefaultValue(const QString& subKey) {
  // The empty value name below selects the key's default value. The key is closed before the
  // status is examined, so a failed query leaves no open handle; a value that is not text counts
  // as missing.
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return QString();
  DWORD type = REG_NONE;
  QByteArray data;
  const LSTATUS status = RegQueryValueEx(key, QString(), &type, &data);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return QString();
  return regStringFromData(data);
}

// The folder part of a registered server command: the program path (quoted, or up to its
// first option) up to and including its last separator.
QString serverFolder(QString command) {
  command = command.trimmed();
  if (command.startsWith(u'"')) {
    const qsizetype close = command.indexOf(u'"', 1);
    command = close < 0 ? command.mid(1) : command.mid(1, close - 1);
  } else {
    for (const QString& option : {QStringLiteral(" -"), QStringLiteral(" /")}) {
      const qsizetype at = command.indexOf(option);
      // Position 0 is not cut, as that would leave no path at all.
      if (at > 0) command.truncate(at);
    }
  }
  // Registry commands may use either separator, so the later of the two decides; without one there
  // is no folder part.
  const qsizetype last = qMax(command.lastIndexOf(u'\\'), command.lastIndexOf(u'/'));
  return last < 0 ? QString() : command.left(last + 1);
}

// Resolves in two steps: the ProgID's Clsid key gives the class id, and the server keys below that
// class id give the command. The in-process server is tried only when no local server is
// registered and the caller allows it.
QString registeredServer(const QString& progId, bool inprocFallback) {
  const QString clsid = machineDefaultValue(QStringLiteral("SOFTWARE\\Classes\\") + progId +
                                            QStringLiteral("\\Clsid"));
  if (clsid.isEmpty()) return QString();
  const QString base = QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + clsid;
  QString command = machineDefaultValue(base + QStringLiteral("\\LocalServer32"));
  if (command.isEmpty() && inprocFallback)
    command = machineDefaultValue(base + QStringLiteral("\\InprocServer32"));
  return command.isEmpty() ? QString() : serverFolder(command);
}

// applicationDirPath needs an application object; a host without one is located through the link
// to the running executable.
QString programFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// Makes the path with all missing levels and returns the first level it made ("" when
// nothing was made or it could not be made).
QString createFolderPath(const QString& path, bool* ok) {
  const QString disk = QDir::cleanPath(toDiskPath(path));
  QString firstCreated;
  QString existing = disk;
  // Walks up to the nearest existing level before anything is made. With only /a present and
  // /a/b/c wanted, firstCreated becomes /a/b/c, then /a/b, and the loop stops at /a, so /a/b is
  // returned.
  while (!existing.isEmpty() && !QFileInfo(existing).exists()) {
    firstCreated = existing;
    const qsizetype slash = existing.lastIndexOf(u'/');
    if (slash <= 0) break;
    existing.truncate(slash);
  }
  *ok = QDir().mkpath(disk) && QFileInfo(disk).isDir();
  return *ok ? firstCreated : QString();
}

// True when the folder path can be created; leaves nothing new behind.
bool folderPathCreatable(const QString& path) {
  if (path.isEmpty()) return false;
  bool ok = false;
  const QString made = createFolderPath(path, &ok);
  // Deleting from the topmost new level removes what the trial made and leaves older folders
  // alone. The empty check matters: QDir of an empty path means the current directory, which would
  // be deleted instead.
  if (ok && !made.isEmpty()) QDir(made).removeRecursively();
  return ok;
}

// The per-run profile folder (profile path followed by the folder GUID) when both settings
// are set and the path can be made; registered for deletion at unload.
QString perRunProfileBase() {
  const LibrarySettings& s = librarySettings();
  if (s.ProfilePath.isEmpty() || s.FolderGUID.isEmpty()) return QString();
  if (!folderPathCreatable(s.ProfilePath)) return QString();
  const QString base = withTrailingSeparator(s.ProfilePath) + withTrailingSeparator(s.FolderGUID);
  // One registration covers both the roaming and the local branch, since both lie below this base.
  // Repeated lookups register the same text, which AddFolder ignores.
  TempDataFolderToDelete(base);
  return base;
}

// The product folder below an application-data folder, with the folder GUID when set.
QString productFolder(int baseNumber, const QString& profileSuffix) {
  const QString profileBase = perRunProfileBase();
  // The base already contains the GUID here, so only the branch suffix is added and baseNumber
  // plays no part.
  if (!profileBase.isEmpty()) return profileBase + profileSuffix;
  const QString base = GetSpecialFolderPath(baseNumber);
  if (base.isEmpty()) return QString();
  const QString guid = librarySettings().FolderGUID;
  QString folder = base + kProductFolder;
  if (!guid.isEmpty()) {
    folder += withTrailingSeparator(guid);
    // Only a folder with a GUID belongs to one run; the plain product folder is shared and must
    // not be registered for deletion.
    TempDataFolderToDelete(folder);
  }
  return folder;
}

// The parent path ends in '/', so the name is appended directly. An empty parent must stay empty,
// or the result would be a relative folder in the working directory.
QString subfolder(int parent, const QString& name) {
  const QString folder = GetSpecialFolderPath(parent);
  return folder.isEmpty() ? QString() : folder + name;
}

QString folderOf(int number) {
  switch (number) {
    case QXSF_WindowsFolder: return GetWindowsDirectory();
    case QXSF_SystemFolder: return GetSystemDirectory();
    // Has no roaming case of its own: the parent lookup turns 267 into 261 when roaming is on, so
    // this stays the same folder as number 268.
    case QXSF_TemporaryFolder: return subfolder(QXSF_QXLocalAppData, kTempSubfolder);
    case QXSF_QXModelerInstallPath: return InstallFolder();
    case QXSF_QXAppData:
      return productFolder(QXSF_AppData, QStringLiteral("Application Data/"));
    case QXSF_QXAppDataTemp: return subfolder(QXSF_QXAppData, kTempSubfolder);
    case QXSF_QXAppDataConnections: return subfolder(QXSF_QXAppData, kConnectionsSubfolder);
    // Does not pass through productFolder, so neither FolderGUID nor ProfilePath moves the common
    // folders.
    case QXSF_QXCommonAppData: {
      const QString base = GetSpecialFolderPath(QXSF_COMMON_APPDATA);
      return base.isEmpty() ? QString() : base + kProductFolder;
    }
    case QXSF_QXCommonAppDataTemp: return subfolder(QXSF_QXCommonAppData, kTempSubfolder);
    case QXSF_QXCommonAppDataConnections:
      return subfolder(QXSF_QXCommonAppData, kConnectionsSubfolder);
    case QXSF_QXLocalAppData:
      return productFolder(QXSF_LOCAL_APPDATA, QStringLiteral("Local Settings/Application Data/"));
    case QXSF_QXLocalAppDataTemp: return subfolder(QXSF_QXLocalAppData, kTempSubfolder);
    case QXSF_QXLocalAppDataConnections:
      return subfolder(QXSF_QXLocalAppData, kConnectionsSubfolder);
    default:
      // Numbers between the last shell number and 257, and those above 269, have no folder.
      return number <= CSIDL_LAST ? specialFolderPath(number) : QString();
  }
}

}  // namespace

QString withTrailingSeparator(const QString& path) {
  // Adding a separator to an empty path would turn "no folder" into the root.
  if (path.isEmpty()) return QString();
  QString disk = toDiskPath(path);
  if (!disk.endsWith(u'/')) disk += u'/';
  return disk;
}

QString GetSpecialFolderPath(int number, bool /*shortForm*/) {
  if (GetUtilsSetting(QStringLiteral("UseRoamingProfile")).toUpper() == u"TRUE") {
    switch (number) {
      case QXSF_LOCAL_APPDATA: number = QXSF_AppData; break;
      case QXSF_QXLocalAppData: number = QXSF_QXAppData; break;
      case QXSF_QXLocalAppDataTemp: number = QXSF_QXAppDataTemp; break;
      case QXSF_QXLocalAppDataConnections: number = QXSF_QXAppDataConnections; break;
      default: break;
    }
  }
  // The mask keeps the low nine bits, enough for numbers up to 511, and drops flags above them:
  // 32794 (32768 + 26) is looked up as 26.
  const QString folder = folderOf(number & 511);
  if (folder.isEmpty()) return QString();
  QDir().mkpath(toDiskPath(folder));  // a folder that cannot be made is still returned
  return withTrailingSeparator(folder);
}

QString InstallFolder() {
  if (!installFolderOverride().isEmpty()) return withTrailingSeparator(installFolderOverride());
  const QString registered = registeredServer(QStringLiteral("QXModeler.Application"), true);
  // Registered folders may come with backslashes; withTrailingSeparator also brings them into disk
  // form.
  if (!registered.isEmpty()) return withTrailingSeparator(registered);
  return withTrailingSeparator(programFolder());
}

void setInstallFolderOverride(const QString& folder) { installFolderOverride() = folder; }

QString ActiveXRegisteredPath(const QString& progId) { return registeredServer(progId, false); }

bool CheckFolderExists(const QString& folder, bool create) {
  if (folder.isEmpty()) return false;
  const QString disk = toDiskPath(folder);
  const QString found = findExistingPath(disk);
  // An existing file of that name does not count as the folder.
  if (!found.isEmpty() && QFileInfo(found).isDir()) return true;
  if (!create) return false;
  bool ok = false;
  createFolderPath(disk, &ok);
  return ok;
}

bool CopyFolder(const QString& source, const QString& target, bool overwrite) {
  // Cleaning drops a final '/', which the cutting of relative paths below relies on.
  const QString from = QDir::cleanPath(toDiskPath(source));
  const QString to = QDir::cleanPath(toDiskPath(target));
  if (!QFileInfo(from).isDir() || !QDir().mkpath(to)) return false;
  bool ok = true;
  QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    // The part cut off keeps its leading '/': from /a/src to /b, the entry /a/src/x/f.txt goes to
    // /b/x/f.txt.
    const QString destination = to + path.mid(from.size());
    if (info.isDir() && !info.isSymLink()) {
      // The call stands before "&& ok" so that it still runs after an earlier failure; one bad
      // entry does not stop the rest.
      ok = QDir().mkpath(destination) && ok;
      continue;
    }
    if (QFileInfo::exists(destination)) {
      // A file kept this way is not a failure, so the result can still be true.
      if (!overwrite) continue;
      // QFile::copy refuses an existing target, hence the removal first.
      QFile::remove(destination);
    }
    ok = QFile::copy(path, destination) && ok;
  }
  return ok;
}

bool DeleteFolder(const QString& folder, bool force) {
  const QString disk = QDir::cleanPath(toDiskPath(folder));
  // Refuses the root and an empty path, which QDir would take as the current directory.
  if (disk.isEmpty() || disk == u"/" || !QFileInfo(disk).isDir()) return false;
  if (force) {
    // Folders without write permission would keep their content; open them up first.
    QDirIterator it(disk, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    // The iterator yields only entries below the root, so the root is opened up separately.
    // Removing an entry needs both write and search permission on its folder. Links are filtered
    // out above because setPermissions would change their target.
    QFile(disk).setPermissions(QFile(disk).permissions() | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
    while (it.hasNext()) {
      QFile dir(it.next());
      dir.setPermissions(dir.permissions() | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
  }
  return QDir(disk).removeRecursively();
}

}  // namespace qx::native
