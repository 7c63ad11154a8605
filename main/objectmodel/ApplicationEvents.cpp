// The Application events: the raisers, their own work and the fan-out over the client registry.
//
// A raiser, in this order: the work that comes before the suppression check (done even while
// events are suppressed, so the shared Encyclopedia is made and freed in any case); the check;
// the work after it; the fan-out to the clients (main Application only); the event on this
// instance; the work after the event.
//
// The raisers' own work never keeps an event from its clients: a step that fails is logged and
// the raiser goes on (a client that never hears EncyClose would keep using a closed
// encyclopedia).
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/ClientRegistry.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/NotificationShell.h"

#include "platform/com/ComError.h"

#include <QFile>

#include <exception>

namespace qx::main {
namespace {

// Symbol events that only change the selection: they do not change the model.
constexpr qint32 SYM_SELECTED = 256;
constexpr qint32 SYM_DESELECTED = 257;
constexpr qint32 kDefinitionClass = 1;
// The cancel value with which a client keeps the main instance from raising the event.
constexpr qint32 kCancelAll = -1;

// Runs one step of a raiser's own work; a failure is logged under the event's name.
template <class F>
void workStep(const char* event, const char* step, F&& f) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("AppEvent %1: %2 failed: %3 - %4")
                 .arg(QLatin1String(event), QLatin1String(step))
                 .arg(e.number())
                 .arg(e.description()));
  } catch (const std::exception& e) {
    WriteLog(QStringLiteral("AppEvent %1: %2 failed: %3")
                 .arg(QLatin1String(event), QLatin1String(step), QString::fromLocal8Bit(e.what())));
  }
}

bool suppressed() { return objectModelState().gEventsSuppressed; }
// The workspace events and EncyAboutToChange also stay out of an object-history run.
bool suppressedInHistory() {
  return objectModelState().gEventsSuppressed || objectModelState().gProcessingObjectHistory;
}

Encyclopedia* currentEncyclopedia() { return objectModelState().gEncyclopedia.get(); }

}  // namespace

bool Application::isMainInstance() const { return objectModelState().gApplication.get() == this; }

void Application::RefreshCaption(const char* event) {
  workStep(event, "the caption refresh", [] { notificationShell().UpdateMainCaption(); });
}

template <class Visit>
void Application::FireEventToClients(Visit&& visit) {
  if (suppressed()) return;
  if (!isMainInstance()) return;
  // The entries as they are now (a shared copy); each client is looked up again just before
  // its turn and held only for it, since a handler may create or release instances. While the
  // registry is unchanged the copy's entry is the current one; after a change the key is looked
  // up afresh.
  const QList<ClientEntry> entries = objectModelState().gClients;
  for (const ClientEntry& entry : entries) {
    qx::com::Ptr<Application> client;
    if (objectModelState().gClients.constData() == entries.constData()) {
      // An instance nobody holds yet is still being made; one that is ending is gone.
      Application* raw = entry.instance.get();
      if (raw && raw->refCount() > 0 && !raw->isTerminating()) client = qx::com::Ptr<Application>(raw);
    } else {
      client = FindClient(entry.key);
    }
    Application* app = client.get();
    if (!app || app == this) continue;
    if (!visit(*app)) return;
  }
}

void Application::FireCancelToClients(qint32& cancel, void (Application::*raiser)(qint32&)) {
  FireEventToClients([&](Application& client) {
    qint32 answer = 0;
    (client.*raiser)(answer);
    cancel = answer;
    return answer == 0;
  });
}

// ---- events without work of their own ------------------------------------------------------

void Application::RaiseMainMenuUpdate() {
  if (suppressed()) return;
  FireEventToClients([](Application& c) { return c.RaiseMainMenuUpdate(), true; });
  emit MainMenuUpdate();
}

void Application::RaiseToolsMenuUpdate() {
  if (suppressed()) return;
  FireEventToClients([](Application& c) { return c.RaiseToolsMenuUpdate(), true; });
  emit ToolsMenuUpdate();
}

void Application::RaiseMethodMenuUpdate() {
  if (suppressed()) return;
  FireEventToClients([](Application& c) { return c.RaiseMethodMenuUpdate(), true; });
  emit MethodMenuUpdate();
}

void Application::RaiseReportsMenuUpdate() {
  if (suppressed()) return;
  FireEventToClients([](Application& c) { return c.RaiseReportsMenuUpdate(), true; });
  emit ReportsMenuUpdate();
}

void Application::RaiseStartup() {
  if (suppressed()) return;
  FireEventToClients([](Application& c) { return c.RaiseStartup(), true; });
  emit Startup();
}

void Application::RaiseShutDown() {
  if (suppressed()) return;
  FireEventToClients([](Application& c) { return c.RaiseShutDown(), true; });
  emit ShutDown();
}

void Application::RaiseAuditIDChanged(QString& NewAuditID) {
  if (suppressed()) return;
  FireEventToClients([&](Application& c) { return c.RaiseAuditIDChanged(NewAuditID), true; });
  emit AuditIDChanged(NewAuditID);
}

void Application::RaiseShowNode(qint16 TabIndex, const QString& TabName, qint32 ddId, qint32 Major, qint32 Minor,
                                const QString& name, const QString& Memo, qint32 LockFlags, qint32& RetCode) {
  if (suppressed()) return;
  // Every client gets the caller's own return code: each sees what the ones before it left.
  FireEventToClients([&](Application& c) {
    c.RaiseShowNode(TabIndex, TabName, ddId, Major, Minor, name, Memo, LockFlags, RetCode);
    return true;
  });
  emit ShowNode(TabIndex, TabName, ddId, Major, Minor, name, Memo, LockFlags, RetCode);
}

void Application::RaiseInsertBrowserMenuItem(qx::com::ObjectRef& collSelectedItems, qint32& lMenuID,
                                             QString& strMenuName, qint32& bFlags) {
  if (suppressed()) return;
  // The clients work on the caller's own values, so their changes reach the views explorer.
  FireEventToClients([&](Application& c) {
    c.RaiseInsertBrowserMenuItem(collSelectedItems, lMenuID, strMenuName, bFlags);
    return true;
  });
  emit InsertBrowserMenuItem(collSelectedItems, lMenuID, strMenuName, bFlags);
}

void Application::RaiseUserBrowserMenuItem(const qx::com::ObjectRef& Items, qint32 lMenuID) {
  if (suppressed()) return;
  FireEventToClients([&](Application& c) { return c.RaiseUserBrowserMenuItem(Items, lMenuID), true; });
  emit UserBrowserMenuItem(Items, lMenuID);
}

void Application::RaiseProgress(qint32 lProgPerc) {
  if (suppressed()) return;
  FireEventToClients([&](Application& c) { return c.RaiseProgress(lProgPerc), true; });
  emit Progress(lProgPerc);
}

void Application::RaiseInitProgress(qint32 lMin, qint32 lMax) {
  if (suppressed()) return;
  FireEventToClients([&](Application& c) { return c.RaiseInitProgress(lMin, lMax), true; });
  emit InitProgress(lMin, lMax);
}

// ---- the cancellable events ------------------------------------------------------------------

void Application::RaiseEncyAboutToChange(qint32& r_lngCancel) {
  if (suppressedInHistory()) return;
  FireCancelToClients(r_lngCancel, &Application::RaiseEncyAboutToChange);
  if (r_lngCancel != kCancelAll) emit EncyAboutToChange(r_lngCancel);
}

void Application::RaiseWorkspaceBeforeOpen(qint32& r_lngCancel) {
  if (suppressedInHistory()) return;
  FireCancelToClients(r_lngCancel, &Application::RaiseWorkspaceBeforeOpen);
  if (r_lngCancel != kCancelAll) emit WorkspaceBeforeOpen(r_lngCancel);
}

// ---- encyclopedia, workspace and diagram events ---------------------------------------------

void Application::RaiseEncyOpen() {
  if (isMainInstance()) {
    workStep("EncyOpen", "making the Encyclopedia", [this] {
      auto ency = qx::com::makePtr<Encyclopedia>();
      objectModelState().gEncyclopedia = ency;
      ency->SetApplication(this);
      ency->InitEncyclopedia();
    });
    workStep("EncyOpen", "the settings library's open status", [] { notificationShell().SetEncyOpenStatus(true); });
    workStep("EncyOpen", "the workspace tools", [] { notificationShell().UpdateWorkspaceTools(); });
  }
  if (suppressed()) return;
  RefreshCaption("EncyOpen");
  FireEventToClients([](Application& c) { return c.RaiseEncyOpen(), true; });
  emit EncyOpen();
}

void Application::RaiseEncyClose() {
  ObjectModelState& om = objectModelState();
  if (isMainInstance()) {
    workStep("EncyClose", "closing the Encyclopedia", [] {
      if (Encyclopedia* ency = currentEncyclopedia()) ency->CloseEncyclopedia();
    });
    // Freed in any case: clients must not reach a closed encyclopedia.
    om.gEncyclopedia.reset();
    workStep("EncyClose", "the settings library's open status", [] { notificationShell().SetEncyOpenStatus(false); });
  }
  // The connection rules belong to the closed encyclopedia's metamodel: a reopened one builds
  // its own.
  om.gConnTuplesCache.reset();
  workStep("EncyClose", "the connection-tuple cache", [] { notificationShell().ReleaseConnTuplesCache(); });
  workStep("EncyClose", "the band tools", [] {
    notificationShell().HideBandTools(true);
    notificationShell().InitSymbolStyleBand();
  });
  if (!om.gEncyTabsTempFile.isEmpty()) {
    workStep("EncyClose", "deleting the browser-tab file", [&om] {
      QFile file(om.gEncyTabsTempFile);
      // A file that cannot be deleted stays named, so the main window's close tries again.
      if (file.exists() && !file.remove())
        qx::com::raiseError(75, QStringLiteral("%1: %2").arg(om.gEncyTabsTempFile, file.errorString()));
      om.gEncyTabsTempFile.clear();
    });
  }
  if (suppressed()) return;
  RefreshCaption("EncyClose");
  FireEventToClients([](Application& c) { return c.RaiseEncyClose(), true; });
  emit EncyClose();
}

void Application::RaiseWorkspaceOpen() {
  if (suppressedInHistory()) return;
  workStep("WorkspaceOpen", "the Encyclopedia's workspace open", [] {
    if (Encyclopedia* ency = currentEncyclopedia()) ency->OnWorkspaceOpen();
  });
  RefreshCaption("WorkspaceOpen");
  FireEventToClients([](Application& c) { return c.RaiseWorkspaceOpen(), true; });
  emit WorkspaceOpen();
}

void Application::RaiseDiagramOpen(qint32 hDgm) {
  if (isMainInstance()) {
    workStep("DiagramOpen", "the Encyclopedia's diagram open", [hDgm] {
      if (Encyclopedia* ency = currentEncyclopedia()) ency->OnDiagramOpen(hDgm);
    });
  }
  if (suppressed()) return;
  FireEventToClients([hDgm](Application& c) { return c.RaiseDiagramOpen(hDgm), true; });
  emit DiagramOpen(hDgm);
}

void Application::RaiseDiagramClose(qint32 hDgm) {
  if (isMainInstance()) {
    workStep("DiagramClose", "the Encyclopedia's diagram close", [hDgm] {
      if (Encyclopedia* ency = currentEncyclopedia()) ency->OnDiagramClose(hDgm);
    });
  }
  if (suppressed()) return;
  FireEventToClients([hDgm](Application& c) { return c.RaiseDiagramClose(hDgm), true; });
  emit DiagramClose(hDgm);
}

// ---- events that mark the model as changed ---------------------------------------------------

void Application::RaiseDiagramSave() {
  if (suppressed()) return;
  FireEventToClients([](Application& c) { return c.RaiseDiagramSave(), true; });
  emit DiagramSave();
  objectModelState().g_bDiagramEdited = false;
}

void Application::RaiseSymbolEvent(qint32 hDgm, qint32 hSym, qint32 hSymOther, qint32 SymEvent, qint32 lData) {
  if (suppressed()) return;
  const bool edits = SymEvent != SYM_SELECTED && SymEvent != SYM_DESELECTED;
  // The most frequent event (every selection): each client gets what its own raiser would do
  // as a client (the event, then the mark), without that raiser's checks for the main instance.
  FireEventToClients([&](Application& c) {
    if (suppressed()) return true;
    emit c.SymbolEvent(hDgm, hSym, hSymOther, SymEvent, lData);
    if (edits) objectModelState().g_bDiagramEdited = true;
    return true;
  });
  emit SymbolEvent(hDgm, hSym, hSymOther, SymEvent, lData);
  // One line per event: the clients' raisers would only repeat it.
  if (isMainInstance()) workStep("SymbolEvent", "the heat-map log", [&] {
    QString line = QStringLiteral("(((((((((++++++++++++++++++++++)))))))))))))))))))))) == ");
    line += QString::number(SymEvent);
    line += QLatin1String(" ====== ");
    line += QString::number(lData);
    notificationShell().WriteHeatMapLog(line);
  });
  if (edits) objectModelState().g_bDiagramEdited = true;
}

void Application::RaiseEditDefinitionPostOK(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID) {
  if (suppressed()) return;
  FireEventToClients([&](Application& c) { return c.RaiseEditDefinitionPostOK(v_lngClass, v_lngType, v_lngDDID), true; });
  emit EditDefinitionPostOK(v_lngClass, v_lngType, v_lngDDID);
  if (v_lngClass == kDefinitionClass) objectModelState().g_bDiagramEdited = true;
}

void Application::RaiseEditDefinitionPostApply(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID) {
  if (suppressed()) return;
  FireEventToClients(
      [&](Application& c) { return c.RaiseEditDefinitionPostApply(v_lngClass, v_lngType, v_lngDDID), true; });
  emit EditDefinitionPostApply(v_lngClass, v_lngType, v_lngDDID);
  if (v_lngClass == kDefinitionClass) objectModelState().g_bDiagramEdited = true;
}

}  // namespace qx::main
