#include "utils/general/LibraryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace qx::utils {

QString libraryFolder() {
  // The library does not move while it is loaded: its folder is found once (each setting read
  // binds its native function from it, and dladdr walks the loaded libraries' symbols).
  static const QString folder = [] {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) == 0 || !info.dli_fname) return QString();
    return QDir::cleanPath(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath());
  }();
  return folder;
}

}  // namespace qx::utils
