#include "main/infrastructure/AppPath.h"

#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/win/Registry.h"

#include <QCoreApplication>
#include <QDir>

namespace qx::main {

QString GetAppPath() {
  // The reduced shell is not registered: its folder is that of its executable, every time.
  if (reducedShell()) return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
  QString& cache = state().appPathCache;
  if (cache.isEmpty()) {
    const QVariant path = QueryRegistryValue(
        qx::win::HKEY_LOCAL_MACHINE,
        QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qxmodeler.exe"), QStringLiteral("Path"));
    if (path.typeId() == QMetaType::QString) cache = path.toString();
  }
  return cache;
}

}  // namespace qx::main
