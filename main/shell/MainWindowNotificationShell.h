#pragma once
// The main window's answers to the object model's NotificationShell seam
// (main/objectmodel/NotificationShell.h).

namespace qx::main {

// Installs MainWindowNotificationShell as the NotificationShell seam. Part of
// InstallProgramSeams (main/startup/ProgramSeams.h).
void InstallMainWindowNotificationShell();

}  // namespace qx::main
