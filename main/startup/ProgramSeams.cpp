#include "main/startup/ProgramSeams.h"

#include "main/diagram/DiagramSymbolWrappers.h"
#include "main/diagram/EncyclopediaMenuDiagrams.h"
#include "main/display/QXDisplayReportCalls.h"
#include "main/metamodel/MetaModelClassCalls.h"
#include "main/objectmodel/MainApplicationCalls.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/CommandObjectCalls.h"
#include "main/shell/MainWindowNotificationShell.h"
#include "main/shell/MainWindowShellCalls.h"
#include "main/startup/EndMain.h"

namespace qx::main {

void InstallProgramSeams() {
  // The ground floor's: the main window and the command areas (ShellCalls), the main Application
  // (ApplicationCalls), the open encyclopedia (ObjectModelAccess), the unload of the main window
  // (Shutdown.h's UnloadMainForm).
  InstallMainWindowShellCalls();
  InstallMainApplicationCalls();
  InstallOpenEncyclopediaAccess();
  InstallEndMainUnload();
  // The object model's: the main window's notifications, the diagram and symbol wrappers, the
  // metamodel classes.
  InstallMainWindowNotificationShell();
  InstallDiagramSymbolWrappers();
  InstallMetaModelClassCalls();
  // The command and menu areas': their seams onto the object model (search reports, symbol
  // styles, workspace tools), the report display, the open encyclopedia's diagrams; and the
  // seams onto the program's QXUI.
  InstallCommandObjectCalls();
  InstallQXDisplayReportCalls();
  InstallEncyclopediaMenuDiagrams();
  InstallQXUISeams();
}

}  // namespace qx::main
