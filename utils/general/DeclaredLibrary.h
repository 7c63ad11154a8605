#pragma once
// A library of the system bound by name at run time, as a VB Declare binds a DLL: loaded from
// the QXUtils library's folder on first use and never unloaded (bound functions stay valid).
// A library that cannot be loaded raises 53 (file not found), a missing function 453 (DLL
// entry point not found).
#include <QFunctionPointer>
#include <QString>

namespace qx::utils {

class DeclaredLibrary {
 public:
  explicit DeclaredLibrary(QString fileName);

  // The function of that name; raises 53 or 453 as above.
  QFunctionPointer resolve(const char* name);
  template <class Fn>
  Fn function(const char* name) {
    return reinterpret_cast<Fn>(resolve(name));
  }

  // The file bound (the override when one is set).
  QString path();
  // For tests only: bind from another library file from now on (empty: the default again).
  void setPathOverride(const QString& path);

 private:
  struct State;
  State* m_state;  // never destroyed: bound functions may be called at exit
};

}  // namespace qx::utils
