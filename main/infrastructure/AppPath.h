#pragma once
// The registered program folder: the value "Path" of the machine-wide key
// SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\qxmodeler.exe, which the program's
// registration step writes.
#include <QString>

namespace qx::main {

// The folder, read once and then answered from the cache; empty while the registry has no
// value (each call then reads again).
QString GetAppPath();

}  // namespace qx::main
