#pragma once
// The start code of QXUtils, run once per thread when the library's shared Resource object is
// first needed: it creates QXXRes.Resource and points it at the string-table folder.
#include "platform/com/Object.h"

#include <QString>

namespace qx::utils {

// The string-table folder for the folder of the QXUtils library: below a folder "QXUtils"
// (a developer tree such as /opt/QXUtils/bin) it is that folder's sibling "win32/bin"
// (/opt/win32/bin); any other folder is kept. Both separators are accepted.
QString stringtableFolderFor(const QString& libraryFolder);

// Creates the Resource object and, unless done before in this thread, sets its string-table
// folder. Errors pass to the caller.
qx::com::Ptr<qx::com::Object> runStartCode(bool& stringtablePathSet);

}  // namespace qx::utils
