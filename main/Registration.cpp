#include "Registration.h"

#include "ComServers.h"
#include "Registry.h"

#include <QDir>
#include <QFileInfo>

namespace qx::main {

QStringList serverLibraryNames() {
  return {QStringLiteral("libQXDUtils.so"), QStringLiteral("libQXUtils.so"), QStringLiteral("libQXXRes.so")};
}

QStringList registerProgram(const QString& executable) {
  using namespace qx::win;
  QStringList failures;
  // The automation server is the program itself; its command is just the executable, so
  // that the folder is everything up to the last separator.
  if (const LSTATUS st = registerLocalServer(QStringLiteral("QXModeler.Application"), executable); st != ERROR_SUCCESS)
    failures.append(QStringLiteral("QXModeler.Application: registration failed (%1)").arg(st));
  HKEY key = 0;
  LSTATUS st = RegCreateKey(HKEY_LOCAL_MACHINE,
                            QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qxmodeler.exe"), &key);
  if (st == ERROR_SUCCESS) {
    st = RegSetValueEx(key, QString(), REG_SZ, regStringData(executable));
    if (st == ERROR_SUCCESS)
      st = RegSetValueEx(key, QStringLiteral("Path"), REG_SZ, regStringData(QFileInfo(executable).absolutePath()));
    RegCloseKey(key);
  }
  if (st != ERROR_SUCCESS) failures.append(QStringLiteral("App Paths: registration failed (%1)").arg(st));
  return failures;
}

QStringList registerServerLibraries(const QString& folder) {
  QStringList failures;
  for (const QString& name : serverLibraryNames()) {
    const QString path = QDir(folder).filePath(name);
    qx::win::LSTATUS st = 0;
    qx::win::registerComServer(path, &st);
    if (st != qx::win::ERROR_SUCCESS)
      failures.append(QStringLiteral("%1: registration failed (%2)").arg(path).arg(st));
  }
  return failures;
}

}  // namespace qx::main
