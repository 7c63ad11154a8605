#pragma once
// A system library that only some features use, opened the first time one of them needs it
// instead of at every start of the program: the dynamic loader then maps and relocates it, and
// what it pulls in, only in the runs that use it. The user keeps a table of the library's
// functions, filled once:
//
//   #define ZIP_FUNCTIONS(X) X(zip_open) X(zip_close)
//   struct ZipApi { ZIP_FUNCTIONS(QX_ON_DEMAND_MEMBER) QString error; };
//   const ZipApi& zipApi() {
//     static const ZipApi api = qx::com::openOnDemand<ZipApi>(
//         "libzip.so.4", [](qx::com::OnDemandLibrary& library, ZipApi& table) { ZIP_FUNCTIONS(QX_ON_DEMAND_RESOLVE) });
//     return api;  // the caller reports api.error on its own road when it is not empty
//   }
//
// The name given is the library's run-time name (its SONAME, "libzip.so.4"), which the
// system's runtime package provides. A library once opened stays loaded for the process.
#include <QString>

#include <type_traits>

// A member of a function table: a pointer of the declared function's own type.
#define QX_ON_DEMAND_MEMBER(name) decltype(&::name) name = nullptr;
// Its lookup, within the fill function given to openOnDemand.
#define QX_ON_DEMAND_RESOLVE(name) library.resolve(table.name, #name);

namespace qx::com {

class OnDemandLibrary {
 public:
  // Opens the library now (a second opening of the same library only takes a reference).
  explicit OnDemandLibrary(const char* soname);

  // Looks the function up in the library and the libraries it needs; a missing one stays
  // nullptr and is named in error().
  template <class F>
  void resolve(F& function, const char* name) {
    static_assert(std::is_pointer_v<F>);
    function = reinterpret_cast<F>(symbol(name));
  }

  // A variable of the library is looked up the same way (F: a pointer to its type).

  // "" when the library and every function looked up were found, else the first failure:
  // "The library libzip.so.4 cannot be loaded: <the loader's reason>" or "The library
  // libzip.so.4 has no function zip_open."
  QString error() const { return m_error; }

 private:
  void* symbol(const char* name);

  QString m_soname;
  void* m_handle = nullptr;
  QString m_error;
};

// Opens the library and fills a table (a struct with a QString member `error`) by
// fill(library, table); the table's error is then the library's error().
template <class Table, class Fill>
Table openOnDemand(const char* soname, Fill fill) {
  Table table;
  OnDemandLibrary library(soname);
  fill(library, table);
  table.error = library.error();
  return table;
}

}  // namespace qx::com
