/*
 * Hands out typed pointers to the setting readers of a native library, loading it on first use.
 * Both getters go through resolve, which works under the mutex of one process-wide Binding and
 * throws a ComError when the library or the entry point is missing.
 */
#include "NativeSettingsExports.h"

#include "LibraryFolder.h"

#include "ComError.h"

#include <QDir>
#include <QLibrary>
#include <QMutex>

namespace qx::utils {
namespace {

// VB's numbers for a failed Declare.
constexpr int kFileNotFound = 53;
constexpr int kEntryPointNotFound = 453;

struct Binding {
  QMutex lock;
  QString overridePath;
  QString loadedPath;
  QLibrary* library = nullptr;  // never unloaded: bound functions stay valid
};

Binding& binding() {
  static Binding* b = new Binding;  // never destroyed: bound functions may be called at exit
  return *b;
}

QString pathOf(const Binding& b) {
  return b.overridePath.isEmpty() ? QDir(libraryFolder()).filePath(QStringLiteral("libQXDUtils.so")) : b.overridePath;
}

QFunctionPointer resolve(const char* name) {
  Binding& b = binding();
  QMutexLocker lock(&b.lock);
  const QString path = pathOf(b);
  // A changed path loads the new library at the next lookup. The earlier one stays loaded, so
  // pointers already handed out keep calling into it.
  if (!b.library || b.loadedPath != path) {
    auto* library = new QLibrary(path);
    if (!library->load()) {
      delete library;
      throw qx::com::ComError(kFileNotFound, QStringLiteral("File not found: %1").arg(path), QStringLiteral("QXUtils"));
    }
    // Reached only after a successful load; a failure above leaves the earlier library and path
    // bound.
    b.library = library;
    b.loadedPath = path;
  }
  const QFunctionPointer f = b.library->resolve(name);
  if (!f)
    throw qx::com::ComError(kEntryPointNotFound,
                            QStringLiteral("Can't find DLL entry point %1 in %2").arg(QLatin1String(name), path),
                            QStringLiteral("QXUtils"));
  return f;
}

}  // namespace

ReadSettingExport readSettingExport() {
  return reinterpret_cast<ReadSettingExport>(resolve("QXDUtils_ReadSetting"));
}

ReadSettingSectionExport readSettingSectionExport() {
  return reinterpret_cast<ReadSettingSectionExport>(resolve("QXDUtils_ReadSettingSection"));
}

QString nativeLibraryPath() {
  Binding& b = binding();
  QMutexLocker lock(&b.lock);
  return pathOf(b);
}

// Takes effect at the next lookup and loads nothing itself; an empty path brings back the default
// in the library folder.
void setNativeLibraryPathForTests(const QString& path) {
  Binding& b = binding();
  QMutexLocker lock(&b.lock);
  b.overridePath = path;
}

}  // namespace qx::utils
