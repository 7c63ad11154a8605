/*
 * Decides in one pass which toolbar tools fit the encyclopedia that is open now, or the lack of
 * one. UpdateEncyclopediaToolStates queries the IMF engine for the name and connection string,
 * lets followEngineCommands send the requests for tools tied to engine commands, then takes either
 * the branch for an open encyclopedia or the one for none. Its input is state shared with the
 * menus, command bars, browser and start-up settings; it writes back the display name and the
 * dirty flag, and the tool changes themselves leave as requests through toolCalls().
 */
#include "main/shell/EncyToolStates.h"

#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/ADOUtils.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/BrowserCommands.h"
#include "main/menus/MenusState.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/KorvanePortal.h"
#include "main/shell/PaneNeighbours.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/ExplorerPanes.h"

#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

#include <QString>
#include <QVariantList>
#include <QWidget>

namespace qx::main {
namespace {

// File > Import and File > Export, XML and BPMN: they work on the open encyclopedia.
constexpr const char* kFileXmlTools[] = {"QXIDM_344", "QXIDM_10069", "QXIDM_345", "QXIDM_10070"};

void enable(const char* tool, bool on) { toolCalls().EnableTool(QLatin1String(tool), on); }
void show(const char* tool, bool on) { toolCalls().ShowTool(QLatin1String(tool), on); }

// The tools that run commands of the engine's menus, and every tool whose click ends in the
// engine, follow the engine's state of each command: without an encyclopedia (or a diagram, a
// selection) what needs one is disabled, and enabled again once it is there; what the engine
// does not carry out, and what needs an outside component that is not installed, stays
// disabled and says so.
void followEngineCommands() {
  ProgramState& s = state();
  FQXMain* main = s.gMainForm.data();
  QXToolbar* atb = main ? main->ATB() : nullptr;
  // Without a toolbar, a services engine or the engine's main menu there is nothing to ask, so the
  // tools keep their present state.
  if (!atb || !s.gServicesEngine || menusState().gEngineMainMenu == 0) return;
  QXToolbarTools* tools = atb->Tools();
  const qint32 count = tools->Count();
  for (qint32 i = 0; i < count; ++i) {
    const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
    // The ID doubles as the engine's command number, so a tool without a positive one cannot be
    // looked up.
    if (!tool || tool->toolID() <= 0) continue;
    const qint32 menuState = qx::com::call(s.gServicesEngine, "GetEngineMenuState",
                                           {menusState().gEngineMainMenu, tool->toolID(), 0})
                                 .toInt();
    // One true condition is enough for a request. A tool that answers -1, has no engine command,
    // lacks no component and is no browser command left undone gets none, and this loop leaves it
    // alone.
    if (menuState != -1 || main->EngineCommandOf(tool.get()) != 0 || !FQXMain::MissingComponentOf(tool->name()).isEmpty() ||
        (IsBrowserCommandID(tool->toolID()) && !IsBrowserCommandCarriedOut(tool->toolID())))
      toolCalls().EnableTool(tool->name(), true);
  }
}

}  // namespace

void UpdateTool10048State() { enable("QXIDM_10048", true); }

void UpdateEncyclopediaToolStates() {
  ProgramState& s = state();
  CommandBarsState& bars = commandBarsState();
  // The engine writes its answer back into the argument list: element 0 becomes the text, and 1024
  // is the size offered for it.
  QVariantList nameArgs{QString(), 1024};
  qx::com::call(s.gImfEngine, "QXGetEncyclopediaDisplayName", nameArgs);
  QVariantList connectionArgs{QString(), 1024};
  const qint32 connectionResult =
      qx::vb::CLng(qx::com::call(s.gImfEngine, "QXGetEncyConnectionString", connectionArgs));
  // Stored before the test below, so an empty answer also replaces the name of the encyclopedia
  // that was open before.
  menusState().gEncyDisplayName = nameArgs.value(0).toString();
  const QString connectString = connectionArgs.value(0).toString();

  followEngineCommands();
  enable("QXIDM_60301", true);
  enable("QXIDM_818", true);

  // Both signs are needed. A name together with a connection result of 5, for example, still
  // counts as no encyclopedia.
  if (!menusState().gEncyDisplayName.isEmpty() && connectionResult == 0) {
    UpdateTool10048State();
    const QString provider = GetConnectStringValue(QStringLiteral("Provider="), connectString);
    const bool sqlServer =
        qx::vb::CBool(qx::com::call(ADOUtilitiesObject(), "QX_ADO_GetConnectionStringProviderIsSQL", {provider}));
    // QXIDM_821 is shown for SQL Server connections alone, and even then it is usable just when
    // server information is there.
    if (sqlServer) {
      show("QXIDM_821", true);
      enable("QXIDM_821", HasKorvaneServerInfo());
    } else {
      show("QXIDM_821", false);
    }
    enable("QXIDM_798", true);
    // Greyed once the number of views explorers reaches the limit, the same count at which
    // OpenViewsExplorer refuses another.
    enable("QXIDM_30005", bars.gViewsExplorers->Count() != kMaxViewsExplorers);
    enable("QXIDM_731", true);
    enable("QXIDM_10043", true);
    show("QXIDM_60299", startupSettings().gEnableClassicExplorer);
    enable("QXIDM_60299", startupSettings().gEnableClassicExplorer);
    if (bars.gClassicExplorerLoaded) {
      QObject* browser = paneOf<ClassicExplorerPane>(bars.gClassicExplorerForm.data()).ctlBrowse();
      if (paneOf<BrowserControl>(browser).TabHasBrowser()) {
        enable("QXIDM_140", true);
        // A tab with a browser but no diagrams gets QXIDM_140 and not QXIDM_145; a tab without a
        // browser gets neither.
        enable("QXIDM_145", paneOf<BrowserControl>(browser).TabHasDiagrams());
      } else {
        enable("QXIDM_145", false);
        enable("QXIDM_140", false);
      }
      enable("QXIDM_10007", true);
    } else {
      enable("QXIDM_145", true);
      enable("QXIDM_140", true);
      // Left as it is while a views explorer has the focus, since the tool can then still serve
      // that explorer.
      if (!browserState().gViewsExplorerFocused) enable("QXIDM_10007", false);
    }
    paneNeighbours().RefreshOSLCProviderFlags();
    enable("QXIDM_9", true);
    for (const char* tool : kFileXmlTools) enable(tool, true);
  } else {
    for (const char* tool : kFileXmlTools) enable(tool, false);
    // QXIDM_826 to QXIDM_829 are named in this branch alone; the open branch sends no request of
    // its own for them.
    for (const char* tool : {"QXIDM_30005", "QXIDM_60299", "QXIDM_10007", "QXIDM_145", "QXIDM_140", "QXIDM_731",
                             "QXIDM_10043", "QXIDM_10048", "QXIDM_826", "QXIDM_827", "QXIDM_828", "QXIDM_829",
                             "QXIDM_9"})
      enable(tool, false);
  }
  bars.gMenusDirty = true;
}

}  // namespace qx::main
