/*
 * Calls the outside font library through one shared DeclaredLibrary, looking up each function by
 * name and casting it to its C signature.
 */
#include "utils/windows/FontLibrary.h"

#include "utils/general/DeclaredLibrary.h"

#include <cstdint>

namespace qx::utils {
namespace {

DeclaredLibrary& library() {
  static DeclaredLibrary* l = new DeclaredLibrary(QStringLiteral("libfonts.so"));
  return *l;
}

}  // namespace

qint16 fonts_bApplyFontLocalisation() {
  using Fn = int16_t (*)();
  return library().function<Fn>("bApplyFontLocalisation")();
}

qint16 fonts_GetQXFont(qint16 kind, QByteArray& name, qint32 length, qint32& size) {
  using Fn = int16_t (*)(int16_t, char*, int32_t, int32_t*);
  const Fn f = library().function<Fn>("GetQXFont");
  // Only ever grows the buffer, since the library is told it may write length bytes. A failed
  // lookup above leaves name and size untouched.
  if (name.size() < length) name.resize(length, ' ');
  int32_t s = size;
  const int16_t result = f(kind, name.data(), length, &s);
  size = s;
  return result;
}

QString fontLibraryPath() {
  return library().path();
}

void setFontLibraryPathForTests(const QString& path) {
  library().setPathOverride(path);
}

}  // namespace qx::utils
