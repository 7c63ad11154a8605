#pragma once
// The picture-conversion library that the JPEG and PNG exports of QXUtilities bind by name
// ("libpixconv.so" beside QXUtils; tests may bind another file through it).
#include "utils/general/DeclaredLibrary.h"

namespace qx::utils {

DeclaredLibrary& pixconvLibrary();

}  // namespace qx::utils
