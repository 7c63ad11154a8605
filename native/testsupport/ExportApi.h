#pragma once
// The exports of the built QXDUtils library, bound as an outside native caller binds them:
// the library file is opened with dlopen and each function looked up by its name.
//
//   #define MY_FUNCTIONS(X, P) X(P, Init) X(P, Shutdown)
//   QX_EXPORT_API(MY_FUNCTIONS, QXGDIPlus_, QXDUTILS_PATH)
// declares `struct Api` with a member per function (named without the prefix P) and
// `const Api& api()`; api().error names what could not be bound.
#include <dlfcn.h>

#include <string>
#ifdef QX_BUILD_PATHS
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)
#endif

#define QX_EXPORT_API_MEMBER(prefix, name) decltype(&::prefix##name) name = nullptr;
#define QX_EXPORT_API_RESOLVE(prefix, name)                                   \
  a.name = reinterpret_cast<decltype(a.name)>(dlsym(library, #prefix #name)); \
  if (!a.name) a.error += " missing " #prefix #name;

#define QX_EXPORT_API(LIST, PREFIX, PATH)                    \
  struct Api {                                               \
    LIST(QX_EXPORT_API_MEMBER, PREFIX)                       \
    std::string error;                                       \
  };                                                         \
  const Api& api() {                                         \
    static const Api loaded = [] {                           \
      Api a;                                                 \
      void* library = dlopen(PATH, RTLD_NOW | RTLD_LOCAL);   \
      if (!library) {                                        \
        a.error = dlerror();                                 \
        return a;                                            \
      }                                                      \
      LIST(QX_EXPORT_API_RESOLVE, PREFIX)                    \
      return a;                                              \
    }();                                                     \
    return loaded;                                           \
  }
