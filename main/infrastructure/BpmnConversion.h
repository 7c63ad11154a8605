#pragma once
// Business-process models between the classes XML of the export and import commands and BPMN
// files, through the BPMN interchange component ("QXBPMNXMLInterchange.QXBPMNXMLInterchange")
// and the zip component ("QX.NET.Utils.ZipUtils"), each created for the call and called by
// member name. Both operations show their progress in panel 1 of the status line with the
// hourglass pointer, and report their own failures: a zip error text with message 8214, any
// other error with its description through ShowMessage. Panel and pointer are reset on every
// way out.
#include <QString>

namespace qx::main {

// Turns the classes XML file into BPMN files. Without makeArchive they are written into the
// output folder; with it into a temporary folder "~tmpBPMN" inside the output folder, packed
// into the archive file, and the temporary folder is removed whatever happens. True when the
// files were written (and packed, when asked).
bool ConvertXmlToBPMN(const QString& xmlFile, const QString& archiveFile, const QString& outputFolder, bool makeArchive);

// Unpacks the archive into the work folder (unless skipExtraction) and turns the BPMN files
// of the work folder into one classes XML file. xmlFile holds the caller's working folder on
// entry and the path of the produced XML file on return. True when that file was produced.
bool ConvertBPMNToXml(const QString& workFolder, const QString& archiveFile, QString& xmlFile, bool skipExtraction);

}  // namespace qx::main
