#include "main/infrastructure/EngineLibrary.h"

#include "platform/com/ComError.h"
#include "platform/win/Library.h"

#include <QByteArray>
#include <QHash>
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
};

QFunctionPointer libraryFunction(EngineModule& library, const QString& libraryName, const char* name) {
  {
    const std::lock_guard<std::mutex> held(library.lock);
    const auto found = library.functions.constFind(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
    if (found != library.functions.constEnd()) return *found;
  }
  if (!library.handle && !library.missing) {
    library.handle = qx::win::LoadLibrary(libraryName + QStringLiteral(".dll"));
    library.missing = !library.handle;
  }
  if (library.missing) qx::com::raiseError(53, QStringLiteral("File not found: %1").arg(libraryName), libraryName);
  if (QFunctionPointer f = qx::win::GetProcAddress(library.handle, name)) {
    const std::lock_guard<std::mutex> held(library.lock);
    library.functions.insert(QByteArray(name), f);
    return f;
  }
  qx::com::raiseError(453, QStringLiteral("Can't find DLL entry point %1 in %2").arg(QLatin1String(name), libraryName),
                      libraryName);
}

}  // namespace

QFunctionPointer EngineLibraryFunction(const char* name) {
  static EngineModule library;
  return libraryFunction(library, QStringLiteral("qxdesign"), name);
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
