#pragma once
// The one road from a report document's link (its "xlink:href") to the file of the linked
// sub-report. A report names its sub-reports by bare file names in its own folder; an href
// that holds a separator, a ".." or "." part, a drive or a NUL, or whose file (after links on
// disk are followed) lies outside that folder, is refused, so that a report from elsewhere
// cannot make the program read or delete files outside its folder.
#include <QString>

namespace qx::main {

struct LinkedReportPath {
  QString path;    // the disk path of the linked report; empty when refused
  QString reason;  // why it was refused (for the log); empty when accepted
  bool ok() const { return !path.isEmpty(); }
};

// The linked report `href` of a report that lies in `folder` (either separator; a drive
// prefix is dropped). The folder must be given: a report read from text has none, and its
// links are refused. An existing file whose name differs only in case is found.
LinkedReportPath ResolveLinkedReport(const QString& folder, const QString& href);

}  // namespace qx::main
