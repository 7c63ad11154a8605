#pragma once
// The output window QXDisplay as the commands' ReportDisplayCalls seam
// (main/commands/ReportDisplayCalls.h).

namespace qx::main {

// Installs it. Part of InstallProgramSeams (main/startup/ProgramSeams.h).
void InstallQXDisplayReportCalls();

}  // namespace qx::main
