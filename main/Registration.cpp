#include "Registration.h"

#include "ComServers.h"

#include <QDir>

namespace qx::main {

QStringList serverLibraryNames() {
  return {QStringLiteral("libQXDUtils.so"), QStringLiteral("libQXUtils.so"), QStringLiteral("libQXXRes.so")};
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
