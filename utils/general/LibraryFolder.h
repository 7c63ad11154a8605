#pragma once
// Where the QXUtils library file lies: the native library QXDUtils is bound from this folder,
// and the string-table folder is derived from it.
#include <QString>

namespace qx::utils {

// The folder of the QXUtils library file, without a trailing separator.
QString libraryFolder();

}  // namespace qx::utils
