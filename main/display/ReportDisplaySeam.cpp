// The search commands and the encyclopedia's reports reach the report display through their
// seam (main/commands/ReportDisplayCalls.h), filled here with the display's own class.
#include "main/commands/ReportDisplayCalls.h"
#include "main/display/QXDisplay.h"
#include "main/display/ReportCleanup.h"

#include <memory>

namespace qx::main {
namespace {

class ProgramReportDisplayCalls final : public ReportDisplayCalls {
 public:
  bool LoadGridFromReportXML(const QString& report, bool fromFile, const QString& heading, QString& error) override {
    return qx::com::makePtr<QXDisplay>()->LoadGridFromReportXML(report, fromFile, heading, error);
  }
  void DeepDeleteReportXML(const QString& report, bool isFile, bool onlyIfInTempFolder) override {
    qx::main::DeepDeleteReportXML(report, isFile, onlyIfInTempFolder);
  }
};

const bool g_installed = (setReportDisplayCalls(std::make_shared<ProgramReportDisplayCalls>()), true);

}  // namespace
}  // namespace qx::main

// Named in qxmain's link options, so that every program that links the main program's code has
// the seam filled.
extern "C" void qx_main_report_display_anchor() {}
