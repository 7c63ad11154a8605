#pragma once
// The engine library qxdesign, bound the way the program declares its functions: by name, at
// the first call. The edit-state library qxedit, the database library qxdbio and the
// conversion library qxadoio are bound the same way. A library that cannot be loaded raises 53
// (file not found), a function it does not export raises 453 (no such entry point). Once loaded, the library stays for the run.
#include <QtGlobal>

namespace qx::main {

QFunctionPointer EngineLibraryFunction(const char* name);
// Whether the engine library loads and exports that function, without raising: for the
// questions asked on every tool-state pass.
bool EngineLibraryHasFunction(const char* name);

QFunctionPointer EditLibraryFunction(const char* name);

template <class F>
F editLibraryFunction(const char* name) {
  return reinterpret_cast<F>(EditLibraryFunction(name));
}

// The database library qxdbio, bound the same way.
QFunctionPointer DbioLibraryFunction(const char* name);

template <class F>
F dbioLibraryFunction(const char* name) {
  return reinterpret_cast<F>(DbioLibraryFunction(name));
}

// The repository-status and conversion library qxadoio, bound the same way.
QFunctionPointer AdoioLibraryFunction(const char* name);

template <class F>
F adoioLibraryFunction(const char* name) {
  return reinterpret_cast<F>(AdoioLibraryFunction(name));
}

template <class F>
F engineLibraryFunction(const char* name) {
  return reinterpret_cast<F>(EngineLibraryFunction(name));
}

}  // namespace qx::main
