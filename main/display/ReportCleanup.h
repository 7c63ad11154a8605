#pragma once
// The clean-up of a report run's files: a report document (a file, or text whose header names
// an extract file), its extract file and, breadth-first, every sub-report it links, each file
// once. Linked names are resolved only inside the folder of the report that names them (the
// loader's resolver); with bOnlyIfInTempFolder nothing outside the program's temporary folder
// is deleted or followed. A report given as text is always held to the temporary folder: the
// folder its header names is refused (logged) when it is another one.
#include <QString>

namespace qx::main {

void DeepDeleteReportXML(const QString& v_strReport, bool v_blnFile, bool bOnlyIfInTempFolder);

}  // namespace qx::main
