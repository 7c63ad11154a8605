#include "main/infrastructure/AppPath.h"

#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/win/Registry.h"

namespace qx::main {

QString GetAppPath() {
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
