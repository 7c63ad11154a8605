// The services engine: start, second start, end, shutdown and the shell's callbacks.
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ToolsReports.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/NamedReports.h"
#include "platform/engine/services/ServicesSupport.h"
#include "platform/engine/services/ShellHost.h"
#include "platform/engine/components/WindowedConnectionDialogs.h"
#include "platform/engine/components/WindowedKestorDialogs.h"
#include "platform/engine/imf/WindowedDialogs.h"

#include <QApplication>

namespace qx::engine {

using namespace services;

namespace {

template <class Proc>
Proc procAt(qint64 address) {
  return reinterpret_cast<Proc>(static_cast<quintptr>(address));
}

// A start with a frame window in a program with widgets and a user (not quiet) asks the user
// through windows: the engine's own dialogs and the login, open and workspace dialogs. Dialogs
// installed before the start (by a host or a test) are kept.
void installWindowedDialogs(qint32 hwndMain) {
  if (!hwndMain || session().quietMode || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  std::shared_ptr<EngineDialogs> engine = setEngineDialogs(std::make_shared<WindowedEngineDialogs>());
  std::shared_ptr<ConnectionDialogs> connection = setConnectionDialogs(std::make_shared<WindowedConnectionDialogs>());
  if (engine) setEngineDialogs(std::move(engine));
  if (connection) setConnectionDialogs(std::move(connection));
  std::shared_ptr<KestorDialogs> kestor = setKestorDialogs(std::make_shared<WindowedKestorDialogs>());
  if (kestor) setKestorDialogs(std::move(kestor));
  servicesState().windowedDialogs = true;
}

void removeWindowedDialogs() {
  if (!servicesState().windowedDialogs) return;
  if (dynamic_cast<WindowedEngineDialogs*>(&engineDialogs())) setEngineDialogs(nullptr);
  if (dynamic_cast<WindowedConnectionDialogs*>(&connectionDialogs())) setConnectionDialogs(nullptr);
  if (dynamic_cast<WindowedKestorDialogs*>(&kestorDialogs())) setKestorDialogs(nullptr);
  servicesState().windowedDialogs = false;
}

}  // namespace

qint32 ServicesEngine::impl_SetOpenDiagramWindowCallback(qint64 address) {
  ShellHost::instance().openDiagramWindow = procAt<OpenDiagramWindowProc>(address);
  return 0;
}

qint32 ServicesEngine::impl_SetFindWindowCallback(qint64 address) {
  ShellHost::instance().findWindow = procAt<FindWindowProc>(address);
  return 0;
}

qint32 ServicesEngine::impl_SetStatusTextCallback(qint64 address) {
  ShellHost::instance().statusText = procAt<StatusTextProc>(address);
  return 0;
}

qint32 ServicesEngine::impl_SetStatusPanelCallback(qint64 address) {
  ShellHost::instance().statusPanel = procAt<StatusPanelProc>(address);
  return 0;
}

qint32 ServicesEngine::impl_QXObjStart(qint32 hwndMain, qint32 hwndFrame, const QString& commandLine,
                                       qint32& hMainMenu) {
  Q_UNUSED(hwndFrame);
  Q_UNUSED(commandLine);
  // The shell is reached through its callbacks and QXUI, unless a host was set already.
  if (!state().host()) state().setHost(&ShellHost::instance());
  session().frameWindow = hwndMain;
  installWindowedDialogs(hwndMain);
  installReportsMenu();
  tools::installComparisonComponent();
  hMainMenu = qint32(EngineMenus::instance().build());
  servicesState().started = true;
  return hMainMenu ? 0 : 2;
}

qint32 ServicesEngine::impl_QXObjStart2() { return servicesState().started ? 0 : 1; }

qint32 ServicesEngine::impl_NotifyStartupComplete() { return 0; }

qint32 ServicesEngine::impl_QXObjEnd() {
  if (!servicesState().started) return 0;
  state().closeEncyclopedia();
  EngineMenus::instance().destroy();
  removeWindowedDialogs();
  tools::removeComparisonComponent();
  servicesState().started = false;
  if (state().host() == &ShellHost::instance()) state().setHost(nullptr);
  ShellHost::instance().release();
  return 0;
}

qint32 ServicesEngine::impl_QueryShutdown(qint32& value) {
  // An item open in an engine edit dialog keeps the program open.
  value = 0;
  for (qint32 h : state().openDefinitions())
    if (const OpenDefinition* d = state().definition(h); d && isItemBeingEdited(d->record.item.ddId)) value = 1;
  return 0;
}

qint32 ServicesEngine::impl_NotifyShutdown() { return 0; }

}  // namespace qx::engine
