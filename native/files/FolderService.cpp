/*
 * Answers folder questions and carries out folder operations, mostly by handing the request to the
 * file-utilities object through CallUtilitiesObject and turning a missing result into an empty
 * string or false. The install folder is worked out here instead, from the override, the registry
 * and the running program, in that order. RemoveFolderTree works through Qt alone, so it needs no
 * utilities object.
 */
#include "native/files/FolderService.h"

#include "native/files/UtilitiesClasses.h"

#include "platform/com/Dispatch.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qx::native {

using namespace qx::win;
using qx::com::call;

namespace {

QString& installFolderOverride() {
  static QString folder;
  return folder;
}

// The default value of an HKEY_LOCAL_MACHINE key, "" when missing.
QString machineDefaultValue(const QString& subKey) {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return QString();
  DWORD type = REG_NONE;
  QByteArray data;
  const LSTATUS status = RegQueryValueEx(key, QString(), &type, &data);
  // Closed before the status is tested, so a failed read releases the key as well.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return QString();
  return regStringFromData(data);
}

QString programFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // With no application object to ask, the folder comes from the link to the running executable.
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

}  // namespace

QString withTrailingSeparator(const QString& path) {
  // An empty path must stay empty: with a separator added, "no folder" would become the root
  // folder.
  if (path.isEmpty()) return QString();
  QString disk = toDiskPath(path);
  if (!disk.endsWith(u'/')) disk += u'/';
  return disk;
}

QString GetSpecialFolderPath(int number, bool shortForm) {
  const auto folder = CallUtilitiesObject(kFileUtilsProgId, [&](qx::com::Object* utils) {
    return call(utils, "QX_File_GetFolderLocation", {0, number, shortForm}).toString();
  });
  return withTrailingSeparator(folder.value_or(QString()));
}

QString InstallFolder() {
  if (!installFolderOverride().isEmpty()) return withTrailingSeparator(installFolderOverride());
  const QString registered = ActiveXRegisteredPath(QStringLiteral("QXModeler.Application"));
  // Already ends in a separator, and is empty when the class, its server or a separator in the
  // server path is missing.
  if (!registered.isEmpty()) return registered;
  return withTrailingSeparator(programFolder());
}

void setInstallFolderOverride(const QString& folder) { installFolderOverride() = folder; }

QString ActiveXRegisteredPath(const QString& progId) {
  // Our registration writes the server's path alone (no quotes, no options).
  const QString clsid = machineDefaultValue(QStringLiteral("SOFTWARE\\Classes\\") + progId +
                                            QStringLiteral("\\Clsid"));
  if (clsid.isEmpty()) return QString();
  const QString server = machineDefaultValue(QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + clsid +
                                             QStringLiteral("\\LocalServer32"));
  // Either separator counts, whichever comes last. For "C:\QX\app.exe" the index is 5, so left(6)
  // keeps "C:\QX\"; a bare file name gives -1 and thus no folder.
  const qsizetype last = qMax(server.lastIndexOf(u'\\'), server.lastIndexOf(u'/'));
  return last < 0 ? QString() : withTrailingSeparator(server.left(last + 1));
}

bool CheckFolderExists(const QString& folder, bool create) {
  const auto exists = CallUtilitiesObject(kFileUtilsProgId, [&](qx::com::Object* utils) {
    QVariant path = folder;
    if (call(utils, "QX_File_FolderExists", {qx::com::byRef(path)}).toBool()) return true;
    // Reached only when the folder was not found; without create nothing is constructed and the
    // answer is false.
    return create && call(utils, "QX_File_ConstructFolderPath", {folder}).toBool();
  });
  return exists.value_or(false);
}

bool CopyFolder(const QString& source, const QString& target, bool overwrite) {
  return CallUtilitiesObject(kFileUtilsProgId, [&](qx::com::Object* utils) {
           call(utils, "QX_File_FolderCopy", {source, target, overwrite});
           return true;
         })
      .value_or(false);
}

bool DeleteFolder(const QString& folder, bool force) {
  return CallUtilitiesObject(kFileUtilsProgId, [&](qx::com::Object* utils) {
           call(utils, "QX_File_FolderDelete", {folder, force});
           return true;
         })
      .value_or(false);
}

void RemoveFolderTree(const QString& folder) {
  // Cleaning drops a trailing separator, so the link test below looks at the link itself and not
  // at the folder behind it.
  const QString disk = QDir::cleanPath(toDiskPath(folder));
  const QFileInfo info(disk);
  // isDir follows links, so a link to a folder would pass it; the separate link test keeps the
  // target's content from being deleted.
  if (disk.isEmpty() || disk == u"/" || info.isSymLink() || !info.isDir()) return;
  // Folders without write permission would keep their content; open them up first.
  QFile(disk).setPermissions(QFile(disk).permissions() | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner);
  // Links are left out because setting permissions through one would change its target, possibly
  // outside the tree.
  QDirIterator it(disk, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile dir(it.next());
    dir.setPermissions(dir.permissions() | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QDir(disk).removeRecursively();  // removes links, never what they point at
}

}  // namespace qx::native
