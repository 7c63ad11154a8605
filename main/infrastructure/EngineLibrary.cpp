#include "main/infrastructure/EngineLibrary.h"

#include "platform/com/ComError.h"
#include "platform/win/Library.h"

#include <QString>

namespace qx::main {

namespace {

QFunctionPointer libraryFunction(qx::win::HMODULE& library, const QString& libraryName, const char* name) {
  if (!library) {
    library = qx::win::LoadLibrary(libraryName + QStringLiteral(".dll"));
    if (!library) qx::com::raiseError(53, QStringLiteral("File not found: %1").arg(libraryName), libraryName);
  }
  if (QFunctionPointer f = qx::win::GetProcAddress(library, name)) return f;
  qx::com::raiseError(453, QStringLiteral("Can't find DLL entry point %1 in %2").arg(QLatin1String(name), libraryName),
                      libraryName);
}

}  // namespace

QFunctionPointer EngineLibraryFunction(const char* name) {
  static qx::win::HMODULE library = 0;
  return libraryFunction(library, QStringLiteral("qxdesign"), name);
}

QFunctionPointer EditLibraryFunction(const char* name) {
  static qx::win::HMODULE library = 0;
  return libraryFunction(library, QStringLiteral("qxedit"), name);
}

QFunctionPointer DbioLibraryFunction(const char* name) {
  static qx::win::HMODULE library = 0;
  return libraryFunction(library, QStringLiteral("qxdbio"), name);
}

QFunctionPointer AdoioLibraryFunction(const char* name) {
  static qx::win::HMODULE library = 0;
  return libraryFunction(library, QStringLiteral("qxadoio"), name);
}

}  // namespace qx::main
