/*
 * Holds one process-wide pointer to the library's state, through which the other functions reach
 * it.
 */
#include "native/files/LibraryAccess.h"

#include <QtGlobal>

#include <utility>

namespace qx::native {

namespace {

LibraryAccess*& installed() {
  static LibraryAccess* access = nullptr;
  return access;
}

}  // namespace

LibraryAccess& libraryAccess() {
  LibraryAccess* access = installed();
  if (!access) qFatal("QXDUtils: the library's state was not filled in (native/files/LibraryAccess.h)");
  return *access;
}

// Does not delete the previous access; the caller gets its pointer back and can reinstall it.
LibraryAccess* setLibraryAccess(LibraryAccess* access) { return std::exchange(installed(), access); }

FileState& fileState() { return libraryAccess().files(); }

}  // namespace qx::native
