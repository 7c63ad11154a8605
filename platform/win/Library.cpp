/*
 * Loads shared libraries through QLibrary and hands out handles for them in place of pointers.
 * LoadLibrary() tries its candidates in order and stores the first that loads in a table shared by
 * all callers; GetProcAddress() and FreeLibrary() look the handle up there. The mutex guards the
 * table only: loading, resolving and unloading run outside it.
 */
#include "platform/win/Library.h"

#include "platform/com/HandleTable.h"
#include "platform/win/Paths.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QRegularExpression>

#include <memory>
#include <mutex>

namespace qx::win {
namespace {

std::mutex& libraryMutex() {
  static std::mutex m;
  return m;
}

qx::com::HandleTable<std::shared_ptr<QLibrary>>& libraries() {
  static auto& table = *new qx::com::HandleTable<std::shared_ptr<QLibrary>>(qx::com::HandleRanges::Module);
  return table;
}

}  // namespace

HMODULE LoadLibrary(const QString& fileName, QString* error) {
  QString name = fileName;
  if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) name.chop(4);
  if (name.isEmpty()) {
    if (error) *error = QStringLiteral("No library name.");
    return 0;
  }
  QStringList candidates;
  if (isBareFileName(name)) {
    if (QCoreApplication::instance())
      candidates.append(QCoreApplication::applicationDirPath() + u'/' + name);
    candidates.append(name);
  } else {
    candidates.append(resolvePathCase(toDiskPath(name)));
  }
  QString lastError;
  for (const QString& candidate : candidates) {
    auto library = std::make_shared<QLibrary>(candidate);
    // No lock is held during load(), because it runs the library's own start-up code, which may
    // call back into these functions, and a std::mutex must not be locked twice by one thread.
    if (library->load()) {
      std::lock_guard<std::mutex> lock(libraryMutex());
      return libraries().add(library);
    }
    lastError = library->errorString();
  }
  if (error) *error = lastError;
  return 0;
}

QFunctionPointer GetProcAddress(HMODULE module, const char* procName) {
  if (!procName) return nullptr;
  std::shared_ptr<QLibrary> library;
  {
    std::lock_guard<std::mutex> lock(libraryMutex());
    // The copied shared_ptr keeps the QLibrary object alive once the lock is released, even if
    // FreeLibrary() drops the table's copy meanwhile.
    if (auto* found = libraries().find(module)) library = *found;
  }
  if (!library) return nullptr;
  if (QFunctionPointer f = library->resolve(procName)) return f;
  // The name as given was tried first; "_Foo@12" is then retried as "Foo".
  static const QRegularExpression decorated(QStringLiteral("^_(\\w+)@\\d+$"));
  const auto match = decorated.match(QString::fromLatin1(procName));
  return match.hasMatch() ? library->resolve(match.captured(1).toLatin1().constData()) : nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  std::shared_ptr<QLibrary> library;
  {
    std::lock_guard<std::mutex> lock(libraryMutex());
    if (auto* found = libraries().find(module)) library = *found;
    libraries().remove(module);
  }
  if (!library) return 0;
  library->unload();
  return 1;
}

}  // namespace qx::win
