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
// Callers name their functions with literals, so a name is looked up by its address first (its
// text compared, so that another text at a reused address is never taken for it), then by text.
struct EngineModule {
  struct Found {
    QByteArray name;
    QFunctionPointer function = nullptr;
  };
  qx::win::HMODULE handle = 0;
  bool missing = false;
  std::mutex lock;
  QHash<QByteArray, QFunctionPointer> functions;
  QHash<const char*, Found> byAddress;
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
    const auto atAddress = library.byAddress.constFind(name);
    if (atAddress != library.byAddress.constEnd() && qstrcmp(atAddress->name.constData(), name) == 0)
      return atAddress->function;
    const auto found = library.functions.constFind(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
    if (found != library.functions.constEnd()) {
      library.byAddress.insert(name, {found.key(), *found});
      return *found;
    }
  }
  if (!loaded(library, libraryName)) qx::com::raiseError(53, QStringLiteral("File not found: %1").arg(libraryName), libraryName);
  if (QFunctionPointer f = qx::win::GetProcAddress(library.handle, name)) {
    const std::lock_guard<std::mutex> held(library.lock);
    const QByteArray text(name);
    library.functions.insert(text, f);
    library.byAddress.insert(name, {text, f});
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
  return loaded(library, QStringLiteral("qxdesign")) && qx::win::GetProcAddress(library.handle, name);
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
