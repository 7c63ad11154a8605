// The search commands and the encyclopedia's reports reach the report display through their
// seam (main/commands/ReportDisplayCalls.h), filled here with the display's own class;
// installed by the program's start-up.
#include "main/display/QXDisplayReportCalls.h"

#include "main/commands/ReportDisplayCalls.h"
#include "main/display/QXDisplay.h"
#include "main/display/ReportCleanup.h"

#include <memory>

namespace qx::main {
namespace {

class QXDisplayReportCalls final : public ReportDisplayCalls {
 public:
  bool LoadGridFromReportXML(const QString& report, bool fromFile, const QString& heading, QString& error) override {
    return qx::com::makePtr<QXDisplay>()->LoadGridFromReportXML(report, fromFile, heading, error);
  }
  void DeepDeleteReportXML(const QString& report, bool isFile, bool onlyIfInTempFolder) override {
    qx::main::DeepDeleteReportXML(report, isFile, onlyIfInTempFolder);
  }
};

}  // namespace

void InstallQXDisplayReportCalls() { setReportDisplayCalls(std::make_shared<QXDisplayReportCalls>()); }

}  // namespace qx::main
