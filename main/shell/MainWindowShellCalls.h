#pragma once
// The main window's answers to the ground floor's ShellCalls seam
// (main/infrastructure/ShellCalls.h).

namespace qx::main {

// Installs MainWindowShellCalls as the ShellCalls seam, the command routing as the thread hooks'
// message router (ThreadHooks.h), the main window and its active diagram window as the Symbol
// Style band's windows and the matrix windows' caption setter. Part of InstallProgramSeams
// (main/startup/ProgramSeams.h).
void InstallMainWindowShellCalls();

}  // namespace qx::main
