#pragma once
// Loading a shared library by name and finding its functions, with the Windows shapes.
#include "platform/win/WinTypes.h"

#include <QString>
#include <QtGlobal>

namespace qx::win {

// Loads a library and returns its handle (0 on failure). A ".dll" ending is dropped and the
// platform's "lib" prefix and ".so" suffix are tried. A bare name is looked for in the
// program's own folder first, then where the dynamic linker looks; the current folder is
// never searched. A path may use either separator.
HMODULE LoadLibrary(const QString& fileName, QString* error = nullptr);

// The function of that name, or nullptr. A decorated name "_Name@N" (how stdcall exports
// are bound on Windows) also finds the plain exported name "Name".
QFunctionPointer GetProcAddress(HMODULE module, const char* procName);

// Unloads a library loaded by LoadLibrary; 0 for an unknown handle.
BOOL FreeLibrary(HMODULE module);

}  // namespace qx::win
