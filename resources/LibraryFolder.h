#pragma once
// Where the resource library's file lies: its folder is the default string-table folder, and
// data/ below it holds the icons the library carries.
#include <QString>

namespace qx::res {

// The folder of the QXXRes library file, without a trailing separator.
QString libraryFolder();

}  // namespace qx::res
