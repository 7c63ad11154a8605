#include "utils/general/LibraryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace qx::utils {

QString libraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) == 0 || !info.dli_fname) return QString();
  return QDir::cleanPath(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath());
}

}  // namespace qx::utils
