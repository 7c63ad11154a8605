/*
 * Carries out toolbar, menu and named commands by passing each to a function of the program's
 * modules. Commands arrive in two ways: the typed overrides get a toolbar and tool, a tool name or
 * a command number, while RunRoutine gets a routine's name with a list of variants and looks it up
 * in the table from routines(). The table's entries convert the variants and fill in many of the
 * absent ones before calling the module. The class has no data members: the table is one static
 * object, and the main window is read from the program state at each use.
 */
#include "main/startup/ProgramCommandHandlers.h"

#include "main/startup/BrowserActions.h"

#include "main/heatmaps/HeatMapManager.h"

#include "main/commands/BrowserCommands.h"
#include "main/commands/EditCommands.h"
#include "main/commands/ColorCommands.h"
#include "main/commands/PenCommands.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/ToolStates.h"
#include "main/links/OSLCUpdate.h"
#include "main/menus/MenuPrc.h"
#include "main/commands/ExtensionToolCommand.h"
#include "main/commands/SearchCommand.h"
#include "main/commands/MatrixCommands.h"
#include "main/shell/BrowserWindows.h"
#include "main/shell/CommandRouting.h"
#include "main/shell/EncyToolStates.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/KorvanePortal.h"
#include "main/shell/LodestarIntegration.h"
#include "main/shell/PendingSelection.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/ui/WindowHandles.h"

#include <QHash>

namespace qx::main {
namespace {

// The main window, for the routines it carries out (91 while there is none).
FQXMain& mainWindow() {
  // Read at each call and not kept, since the window can be destroyed during the run and the
  // pointer is then null.
  FQXMain* form = state().gMainForm.data();
  // The error leaves the function by exception, so the dereference below is reached only with a
  // window. CloseMDIChild in the routine table relies on this.
  if (!form) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *form;
}

// The toolbar a routine is given as its argument (null for anything else).
QXToolbar* toolbarOf(const QVariant& argument) {
  // The cast gives null for an object of another class as well as for no object, and the callers
  // in the table pass that null on as it is.
  return qobject_cast<QXToolbar*>(qx::com::toObjectRef(argument).get());
}

}  // namespace

void ProgramCommandHandlers::RunExtensionToolCommand(QXToolbar* toolbar, QXToolbarTool* tool) {
  // The namespace is spelled out here and in the similar forwards because the plain name would
  // find this member first and recurse.
  qx::main::RunExtensionToolCommand(toolbar, tool);
}

bool ProgramCommandHandlers::IsToolIdInRange(QXToolbar* toolbar, QXToolbarTool* tool) {
  return qx::main::IsToolIdInRange(toolbar, tool);
}

void ProgramCommandHandlers::RunMatrixCommand(QXToolbar* toolbar, QXToolbarTool* tool) {
  qx::main::RunMatrixCommand(toolbar, tool);
}

bool ProgramCommandHandlers::IsEditCommand(QXToolbar* toolbar, QXToolbarTool* tool) {
  return qx::main::IsEditCommand(toolbar, tool);
}

void ProgramCommandHandlers::RunEditCommand(QXToolbar* toolbar, QXToolbarTool* tool) {
  qx::main::RunEditCommand(toolbar, tool);
}

void ProgramCommandHandlers::ExecuteMenuCommand(qint32 command) { qx::main::ExecuteMenuCommand(command); }

// Decides in three steps whether a command number belongs to the browser: a number outside the
// browser's set is refused, one the browser carries out is accepted, and for the rest the engine
// is asked.
bool ProgramCommandHandlers::IsBrowserCommandID(qint32 command) {
  if (!qx::main::IsBrowserCommandID(command)) return false;
  // Answering here spares the engine query for the commands the browser handles itself.
  if (IsBrowserCommandCarriedOut(command)) return true;
  // A browser command tool whose code the classic explorer does not carry out is the engine's
  // when the engine carries out its number (All Lines of the line jumps, Move to Layer 1).
  qint32 flags = 0;
  // Only the answer kEngineNotAvailable leaves the command with the browser; with any other state
  // this returns false, so the command is not claimed here. The flags are needed for the call but
  // are not read afterwards.
  return GetCommandState(kQueryCommand, QString::number(command), flags, nullptr) == kEngineNotAvailable;
}

void ProgramCommandHandlers::RunBrowserCommand(qint32 command) { qx::main::RunBrowserCommand(command); }

bool ProgramCommandHandlers::IsSearchContextTool(const QString& toolName) { return qx::main::IsSearchContextTool(toolName); }

void ProgramCommandHandlers::RunSearch(QXToolbar* toolbar, QXToolbarTool* tool) { qx::main::RunSearch(toolbar, tool); }

// Maps each routine name to a function that unpacks its argument list. HasRoutine and RunRoutine
// both read this table, so a new entry is at once both reported and runnable.
const QHash<QString, ProgramCommandHandlers::Routine>& ProgramCommandHandlers::routines() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The entries capture nothing, which lets one table serve every handler object.
  static const QHash<QString, Routine> table = {
      {QStringLiteral("ShowLodestarIntegration"),
       [](const QVariantList& a) {
         // A position past the end of the list takes the default given with it: an empty list runs
         // this with true, 0 and false, and a list holding only false runs it with false, 0 and
         // false.
         ShowLodestarIntegration(qx::vb::CBool(a.value(0, true)), qx::vb::CLng(a.value(1, 0)), qx::vb::CBool(a.value(2, false)));
       }},
      {QStringLiteral("OpenURL"), [](const QVariantList& a) { OpenURL(qx::vb::CStr(a.value(0))); }},
      // Lifecycle links (OSLCUpdate.h): providers, change management, global configuration and
      // the active change request of the work-reference lists.
      {QStringLiteral("ConfigureOSLCProviders"), [](const QVariantList&) { oslc::ConfigureOSLCProviders(); }},
      {QStringLiteral("ConfigureOSLCChangeManagement"), [](const QVariantList&) { oslc::ConfigureOSLCChangeManagement(); }},
      {QStringLiteral("SelectOSLCGlobalConfiguration"), [](const QVariantList&) { oslc::SelectOSLCGlobalConfiguration(); }},
      {QStringLiteral("SetActiveChangeRequest"),
       [](const QVariantList& a) { oslc::SetActiveChangeRequest(qx::vb::CStr(a.value(0))); }},
      // The link commands on the active diagram and its selected symbols.
      {QStringLiteral("CreateSymbolCMLinks"), [](const QVariantList&) { oslc::CreateSymbolCMLinks(); }},
      {QStringLiteral("CreateDiagramCMLink"), [](const QVariantList&) { oslc::CreateDiagramCMLink(); }},
      {QStringLiteral("CreateSymbolAMLinks"), [](const QVariantList&) { oslc::CreateSymbolAMLinks(); }},
      {QStringLiteral("CreateDiagramAMLink"), [](const QVariantList&) { oslc::CreateDiagramAMLink(); }},
      {QStringLiteral("CreateSymbolRMLinks"), [](const QVariantList&) { oslc::CreateSymbolRMLinks(); }},
      {QStringLiteral("CreateDiagramRMLink"), [](const QVariantList&) { oslc::CreateDiagramRMLink(); }},
      {QStringLiteral("ShowSymbolIncomingOSLCLinks"), [](const QVariantList&) { oslc::ShowSymbolIncomingOSLCLinks(); }},
      {QStringLiteral("ShowDiagramIncomingOSLCLinks"), [](const QVariantList&) { oslc::ShowDiagramIncomingOSLCLinks(); }},
      {QStringLiteral("RemoveSymbolOSLCLinks"), [](const QVariantList&) { oslc::RemoveSymbolOSLCLinks(); }},
      {QStringLiteral("RemoveDiagramOSLCLinks"), [](const QVariantList&) { oslc::RemoveDiagramOSLCLinks(); }},
      {QStringLiteral("ClearRecentOSLCLinks"), [](const QVariantList&) { oslc::ClearRecentOSLCLinks(); }},
      {QStringLiteral("RefreshAfterOSLCLink"), [](const QVariantList&) { oslc::RefreshAfterOSLCLink(); }},
      // Items named by a followed link: class, type, id, remind, edit, option.
      {QStringLiteral("OpenItemFromBrowser"),
       [](const QVariantList& a) {
         // The first three positions have no default of their own, so the caller should supply
         // them. A list of just three values opens the item with remind and edit false and option
         // 0.
         OpenItemFromBrowser(qx::vb::CLng(a.value(0)), qx::vb::CLng(a.value(1)), qx::vb::CLng(a.value(2)),
                             qx::vb::CBool(a.value(3, false)), qx::vb::CBool(a.value(4, false)), qx::vb::CLng(a.value(5, 0)));
       }},
      {QStringLiteral("LoadHeatMapManager"), [](const QVariantList&) { heatmaps::LoadHeatMapManager(); }},
      {QStringLiteral("FocusHeatMapManager"), [](const QVariantList&) { heatmaps::FocusHeatMapManager(); }},
      {QStringLiteral("CloseHeatMapManager"), [](const QVariantList&) { heatmaps::CloseHeatMapManager(); }},
      {QStringLiteral("CloseMDIChild"),
       [](const QVariantList& a) { mainWindow().CloseMDIChild(qx::ui::widgetFromVariant(a.value(0))); }},
      // The pending-update pass's refreshes for the active child's control: the toolbar and
      // whether the active child hosts such a control.
      {QStringLiteral("EnableMatrixTools"),
       [](const QVariantList& a) { EnableMatrixTools(toolbarOf(a.value(0)), qx::vb::CBool(a.value(1, false))); }},
      {QStringLiteral("UpdateEditToolStates"),
       [](const QVariantList& a) { UpdateEditToolStates(toolbarOf(a.value(0)), qx::vb::CBool(a.value(1, false))); }},
      {QStringLiteral("UpdateSymbolStyleToolStates"),
       [](const QVariantList& a) { UpdateSymbolStyleToolStates(qx::vb::CBool(a.value(0, false)), qx::vb::CStr(a.value(1))); }},
      {QStringLiteral("UpdateChangeManagementMenu"),
       [](const QVariantList& a) {
         // Both switches are true when the caller passes no arguments. They are named variables
         // whose values are not used again after the call.
         bool show = qx::vb::CBool(a.value(0, true)), reset = qx::vb::CBool(a.value(1, true));
         UpdateChangeManagementMenu(show, reset);
       }},
  };
  return table;
}

// Looks only in this class's table, by exact spelling and case. A name that gets false here can
// still be given to RunRoutine, which passes it to the base class.
bool ProgramCommandHandlers::HasRoutine(const QString& routine) { return routines().contains(routine); }

void ProgramCommandHandlers::RunRoutine(const QString& routine, const QVariantList& arguments) {
  const auto found = routines().constFind(routine);
  if (found == routines().cend()) {
    // The base class is named explicitly, since a plain call would come back to this override and
    // never end. The return after it matters too: the iterator is at the end of the table and must
    // not be dereferenced.
    CommandHandlers::RunRoutine(routine, arguments);
    return;
  }
  (*found)(arguments);
}

// Pen tools are the only ones this handler reports as commands of the active child; the test rests
// wholly on IsPenTool.
bool ProgramCommandHandlers::IsActiveChildCommand(QXToolbar* toolbar, QXToolbarTool* tool) {
  return qx::main::IsPenTool(toolbar, tool);
}

void ProgramCommandHandlers::SelectPen(QXToolbar* toolbar, QXToolbarTool* tool) { qx::main::SelectPen(toolbar, tool); }

void ProgramCommandHandlers::RunColorCommand(QXToolbar* toolbar, QXToolbarTool* tool) {
  qx::main::RunColorCommand(toolbar, tool);
}

bool ProgramCommandHandlers::IsWorkspaceEnabled() { return qx::main::IsWorkspaceEnabled(); }

// Despite its name, this only has the address built and returns it; showing the page is left to
// the caller.
QString ProgramCommandHandlers::OpenKorvanePortal() {
  QString address;
  BuildKorvanePortalAddress(address);
  return address;
}

}  // namespace qx::main
