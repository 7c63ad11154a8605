/*
 * Calls the functions of a native font library that is loaded on first use. Each call goes through
 * resolve, which works out the path, loads the library if needed and looks up the entry point,
 * while holding the mutex of one process-wide Binding. A missing library or entry point reaches
 * the caller as a ComError.
 */
#include "FontLibrary.h"

#include "LibraryFolder.h"

#include "ComError.h"

#include <QDir>
#include <QLibrary>
#include <QMutex>

#include <cstdint>

namespace qx::utils {
namespace {

constexpr int kFileNotFound = 53;
constexpr int kEntryPointNotFound = 453;

struct Binding {
  QMutex lock;
  QString overridePath;
  QString loadedPath;
  QLibrary* library = nullptr;  // never unloaded: bound functions stay valid
};

Binding& binding() {
  static Binding* b = new Binding;
  return *b;
}

// The caller must hold b.lock, as overridePath can be changed from another thread.
QString pathOf(const Binding& b) {
  return b.overridePath.isEmpty() ? QDir(libraryFolder()).filePath(QStringLiteral("libfonts.so")) : b.overridePath;
}

QFunctionPointer resolve(const char* name) {
  Binding& b = binding();
  QMutexLocker lock(&b.lock);
  const QString path = pathOf(b);
  if (!b.library || b.loadedPath != path) {
    auto* library = new QLibrary(path);
    if (!library->load()) {
      delete library;
      throw qx::com::ComError(kFileNotFound, QStringLiteral("File not found: %1").arg(path), QStringLiteral("QXUtils"));
    }
    // Replaced only after a successful load, so a failed one leaves the earlier binding in place.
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

qint16 fonts_bApplyFontLocalisation() {
  using Fn = int16_t (*)();
  return reinterpret_cast<Fn>(resolve("bApplyFontLocalisation"))();
}

qint16 fonts_GetQXFont(qint16 kind, QByteArray& name, qint32 length, qint32& size) {
  using Fn = int16_t (*)(int16_t, char*, int32_t, int32_t*);
  const Fn f = reinterpret_cast<Fn>(resolve("GetQXFont"));
  // The native function gets the buffer together with length, so that many bytes must exist: a
  // 3-byte name with length 8 gains five blanks, while a longer name is not cut.
  if (name.size() < length) name.resize(length, ' ');
  int32_t s = size;
  const int16_t result = f(kind, name.data(), length, &s);
  size = s;
  return result;
}

QString fontLibraryPath() {
  Binding& b = binding();
  QMutexLocker lock(&b.lock);
  return pathOf(b);
}

void setFontLibraryPathForTests(const QString& path) {
  Binding& b = binding();
  QMutexLocker lock(&b.lock);
  b.overridePath = path;
}

}  // namespace qx::utils
