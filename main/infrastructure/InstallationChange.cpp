#include "main/infrastructure/InstallationChange.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/SettingsAccess.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/Dispatch.h"
#include "platform/win/Profile.h"

#include <QDate>
#include <QSaveFile>

namespace qx::main {
namespace {


QString folderLocation(qint32 folder) {
  return qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, folder, false}).toString();
}

// Copies the file over the target, replacing it only once the copy is complete, so that a
// failed copy leaves an earlier copy of the same day as it was.
// Only a regular settings file of a sane size is copied (ReadSettingsFile says why not).
void copyReplacing(const QString& source, const QString& target) {
  QByteArray content;
  if (!qx::win::ReadSettingsFile(source, &content)) return;
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return;
  if (out.write(content) != content.size()) {
    out.cancelWriting();
    return;
  }
  out.commit();
}

}  // namespace

void HandleInstallationChange() {
  const QString installFolder = folderLocation(qx::contracts::QXSF_QXModelerInstallPath);
  const QString lastFolderKey = LocalString(56383);
  if (installFolder == GetIni(MainSection(), lastFolderKey)) return;

  const QString localFolder =
      qx::com::call(FileUtilsObject(), "QX_File_AddSlashIfNeeded", {folderLocation(qx::contracts::QXSF_QXLocalAppData)}).toString();
  const QDate today = QDate::currentDate();
  const QString source = localFolder + LocalString(55832);
  const QString target =
      localFolder + FormatLocalString(LocalString(55833), {today.day(), today.month(), today.year()});
  copyReplacing(source, target);

  for (const qint32 keyId : {55114, 55104, 55106, 55107, 55185}) ClearSettingIfSet(keyId);
  WriteIni(MainSection(), lastFolderKey, installFolder);
}

void ClearSettingIfSet(qint32 keyId) {
  const QString key = LocalString(keyId);
  if (!GetIni(MainSection(), key).isEmpty()) WriteIni(MainSection(), key, QString());
}

}  // namespace qx::main
