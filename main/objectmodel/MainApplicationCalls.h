#pragma once
// The main Application and its encyclopedia as the ground floor's ApplicationCalls seam
// (main/infrastructure/ApplicationCalls.h).

namespace qx::main {

// Installs them. Part of InstallProgramSeams (main/startup/ProgramSeams.h).
void InstallMainApplicationCalls();

}  // namespace qx::main
