#include "utils/general/DeclaredLibrary.h"

#include "utils/general/LibraryFolder.h"

#include "platform/com/ComError.h"

#include <QDir>
#include <QLibrary>
#include <QMutex>

#include <memory>

namespace qx::utils {
namespace {
// VB's numbers for a failed Declare.
constexpr int kFileNotFound = 53;
constexpr int kEntryPointNotFound = 453;
}  // namespace

struct DeclaredLibrary::State {
  QMutex lock;
  QString fileName;
  QString overridePath;
  QString loadedPath;
  // The binding in use. Replacing it deletes the object but never unloads the library (Qt
  // unloads only on request), so functions bound earlier stay valid.
  std::unique_ptr<QLibrary> library;

  QString path() const {
    return overridePath.isEmpty() ? QDir(libraryFolder()).filePath(fileName) : overridePath;
  }
};

DeclaredLibrary::DeclaredLibrary(QString fileName) : m_state(new State) { m_state->fileName = std::move(fileName); }

QFunctionPointer DeclaredLibrary::resolve(const char* name) {
  State& s = *m_state;
  QMutexLocker lock(&s.lock);
  const QString path = s.path();
  if (!s.library || s.loadedPath != path) {
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
      throw qx::com::ComError(kFileNotFound, QStringLiteral("File not found: %1").arg(path), QStringLiteral("QXUtils"));
    s.library = std::move(library);
    s.loadedPath = path;
  }
  const QFunctionPointer f = s.library->resolve(name);
  if (!f)
    throw qx::com::ComError(kEntryPointNotFound,
                            QStringLiteral("Can't find DLL entry point %1 in %2").arg(QLatin1String(name), path),
                            QStringLiteral("QXUtils"));
  return f;
}

QString DeclaredLibrary::path() {
  QMutexLocker lock(&m_state->lock);
  return m_state->path();
}

void DeclaredLibrary::setPathOverride(const QString& path) {
  QMutexLocker lock(&m_state->lock);
  m_state->overridePath = path;
}

}  // namespace qx::utils
