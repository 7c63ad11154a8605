#include "main/infrastructure/EngineLibrary.h"

#include "platform/com/ComError.h"
#include "platform/win/Library.h"

#include <QString>

namespace qx::main {

namespace {

// The library is looked for once: a library the installation lacks stays missing for the
// session, and a failed look (the loader reads its cache and every folder) is costly to repeat
// for each command state.
struct EngineModule {
  qx::win::HMODULE handle = 0;
  bool missing = false;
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
  if (!loaded(library, libraryName)) qx::com::raiseError(53, QStringLiteral("File not found: %1").arg(libraryName), libraryName);
  if (QFunctionPointer f = qx::win::GetProcAddress(library.handle, name)) return f;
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
