/*
 * Looks up the Path value registered for qxmodeler.exe and keeps it in the program state, so that
 * later calls skip the registry.
 */
#include "AppPath.h"

#include "ProgramState.h"

#include "Registry.h"

namespace qx::main {

QString GetAppPath() {
  QString& cache = state().appPathCache;
  // A failed lookup leaves the cache empty, so the next call asks the registry again.
  if (cache.isEmpty()) {
    using namespace qx::win;
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qxmodeler.exe"),
                     0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
      DWORD type = 0;
      QByteArray data;
      if (RegQueryValueEx(key, QStringLiteral("Path"), &type, &data) == ERROR_SUCCESS &&
          (type == REG_SZ || type == REG_EXPAND_SZ))
        cache = regStringFromData(data);
      RegCloseKey(key);
    }
  }
  return cache;
}

}  // namespace qx::main
