#pragma once
// The report display (the output windows' class QXDisplay) as the search commands and the
// encyclopedia's reports use it: a report shown in a new grid window, and the clean-up of a
// report's files. The display area stands above these floors: it fills this seam
// (QXDisplayReportCalls, main/display/QXDisplayReportCalls.h, installed by the program's
// start-up). Until then there is
// no display to make: 429, as the creation of a class that nobody registered.
#include <QString>

#include <memory>

namespace qx::main {

class ReportDisplayCalls {
 public:
  virtual ~ReportDisplayCalls() = default;
  // A new display's LoadGridFromReportXML: the report (its text, or its file) in a new grid
  // window under the heading; False with the reason in error when it cannot be shown.
  virtual bool LoadGridFromReportXML(const QString& report, bool fromFile, const QString& heading, QString& error);
  // A display's DeepDeleteReportXML: deletes the report's files and those of its sub-reports.
  virtual void DeepDeleteReportXML(const QString& report, bool isFile, bool onlyIfInTempFolder);
};

// The installed calls, or the stand-in described above.
ReportDisplayCalls& reportDisplayCalls();
// Installs them (null: none); returns the ones installed before.
std::shared_ptr<ReportDisplayCalls> setReportDisplayCalls(std::shared_ptr<ReportDisplayCalls> calls);

}  // namespace qx::main
