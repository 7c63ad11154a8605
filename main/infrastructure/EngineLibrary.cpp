#include "main/infrastructure/EngineLibrary.h"

#include "platform/com/ComError.h"
#include "platform/win/Library.h"

#include <QString>

namespace qx::main {

QFunctionPointer EngineLibraryFunction(const char* name) {
  static qx::win::HMODULE library = 0;
  const QString libraryName = QStringLiteral("qxdesign");
  if (!library) {
    library = qx::win::LoadLibrary(libraryName + QStringLiteral(".dll"));
    if (!library) qx::com::raiseError(53, QStringLiteral("File not found: qxdesign"), libraryName);
  }
  if (QFunctionPointer f = qx::win::GetProcAddress(library, name)) return f;
  qx::com::raiseError(453, QStringLiteral("Can't find DLL entry point %1 in qxdesign").arg(QLatin1String(name)),
                      libraryName);
}

}  // namespace qx::main
