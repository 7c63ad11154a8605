#include "main/infrastructure/EngineLibrary.h"

#include "platform/com/ComError.h"
#include "platform/win/Library.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>

namespace qx::main {

namespace {

// The library is looked for once: a library the installation lacks stays missing for the
// session, and a failed look (the loader reads its cache and every folder) is costly to repeat
// for each command state.
//
// The functions found are kept by name: the metamodel's readers call a few functions thousands
// of times, and each search of the library's symbols by name costs more than the call.
struct EngineModule {
  qx::win::HMODULE handle = 0;
  bool missing = false;
  std::mutex lock;
  QHash<QByteArray, QFunctionPointer> functions;
  QSet<QByteArray> absent;  // names looked for and not found (the library stays as loaded)
};

// Loads the library at the first look; false when it is missing.
bool loaded(EngineModule& library, const QString& libraryName) {
  if (!library.handle && !library.missing) {
    library.handle = qx::win::LoadLibrary(libraryName + QStringLiteral(".dll"));
    library.missing = !library.handle;
  }
  return !library.missing;
}

QFunctionPointer libraryFunction(EngineModule& library, const QString& libraryName, const char* name) {
  {
    const std::lock_guard<std::mutex> held(library.lock);
    if (const QFunctionPointer f = library.functions.value(QByteArray::fromRawData(name, qsizetype(qstrlen(name))))) return f;
  }
  if (!loaded(library, libraryName)) qx::com::raiseError(53, QStringLiteral("File not found: %1").arg(libraryName), libraryName);
  if (QFunctionPointer f = qx::win::GetProcAddress(library.handle, name)) {
    const std::lock_guard<std::mutex> held(library.lock);
    library.functions.insert(QByteArray(name), f);
    return f;
  }
  qx::com::raiseError(453, QStringLiteral("Can't find DLL entry point %1 in %2").arg(QLatin1String(name), libraryName),
                      libraryName);
}

EngineModule& engineModule() {
  static EngineModule library;
  return library;
}

}  // namespace

QFunctionPointer EngineLibraryFunction(const char* name) {
  return libraryFunction(engineModule(), QStringLiteral("qxdesign"), name);
}

bool EngineLibraryHasFunction(const char* name) {
  EngineModule& library = engineModule();
  const QByteArray key = QByteArray::fromRawData(name, qsizetype(qstrlen(name)));
  {
    // Asked at every tool-state pass: a failed search of the library's symbols is costly, and
    // the loaded library does not change.
    const std::lock_guard<std::mutex> held(library.lock);
    if (library.functions.contains(key)) return true;
    if (library.absent.contains(key)) return false;
  }
  if (!loaded(library, QStringLiteral("qxdesign"))) return false;
  const QFunctionPointer f = qx::win::GetProcAddress(library.handle, name);
  const std::lock_guard<std::mutex> held(library.lock);
  if (f)
    library.functions.insert(QByteArray(name), f);
  else
    library.absent.insert(QByteArray(name));
  return f != nullptr;
}

QFunctionPointer EditLibraryFunction(const char* name) {
  static EngineModule library;
  return libraryFunction(library, QStringLiteral("qxedit"), name);
}

QFunctionPointer DbioLibraryFunction(const char* name) {
  static EngineModule library;
  return libraryFunction(library, QStringLiteral("qxdbio"), name);
}

QFunctionPointer AdoioLibraryFunction(const char* name) {
  static EngineModule library;
  return libraryFunction(library, QStringLiteral("qxadoio"), name);
}

}  // namespace qx::main
