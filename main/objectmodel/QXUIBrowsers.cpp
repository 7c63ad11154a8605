// QXUI's browser members: object changes, node opens and the encyclopedia's release passed to
// every loaded browser, the selection the panes follow, the explorers shown or closed, and the
// auto-refresh question.
#include "main/objectmodel/QXUI.h"
#include "main/infrastructure/PaneInterfaces.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/dialogs/FAutoRefreshOpt.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/engine/controls/QXTreeBrowser.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QList>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <exception>
#include <functional>

namespace qx::main {
namespace {

constexpr qint32 kAutoRefreshKeyText = 55164;  // settings key of the auto-refresh answer
constexpr qint32 kErrorTitleText = 55022;

// What a loaded form is to the browser walk.
enum class BrowserKind { None, Classic, Views, Control };

struct Browser {
  BrowserKind kind = BrowserKind::None;
  QObject* target = nullptr;  // the form, or the QXBrowser control a generic window hosts
};

// The window class of a form (as the program names its forms), else its class name.
QString classOf(QObject* object) {
  if (!object) return {};
  if (auto* w = qobject_cast<QWidget*>(object)) return qx::ui::windowClassName(qx::ui::handleOf(w));
  return qx::com::className(object);
}

// The generic window's hosted control; null when it has none.
QObject* hostedControl(QObject* form) {
  auto* window = dynamic_cast<GenericWindow*>(form);
  return window ? window->ctlUser() : nullptr;
}

Browser browserOf(QWidget* form) {
  const QString kind = classOf(form);
  if (kind == u"FBrowse") return {BrowserKind::Classic, form};
  if (kind == u"FViewBrowser") return {BrowserKind::Views, form};
  if (kind == u"FGeneric" || kind == u"FGenericMDI") {
    QObject* control = hostedControl(form);
    if (control && classOf(control) == u"QXBrowser") return {BrowserKind::Control, control};
  }
  return {};
}

// Runs `visit` on every browser of the loaded forms, first to last; an error ends the walk.
void forEachBrowser(const std::function<void(const Browser&)>& visit) {
  QList<QPointer<QWidget>> forms;
  for (QWidget* form : notificationShell().LoadedForms()) forms << form;
  for (const QPointer<QWidget>& form : forms) {
    if (!form) continue;  // closed by an earlier browser
    const Browser browser = browserOf(form);
    if (browser.kind != BrowserKind::None) visit(browser);
  }
}

bool anyBrowserOpen() {
  for (QWidget* form : notificationShell().LoadedForms())
    if (browserOf(form).kind != BrowserKind::None) return true;
  return false;
}

// The object change to the classic browsers and browser controls, the views explorers refresh
// themselves.
void broadcastChange(const std::function<void(BrowserTreeUpdates&)>& tell) {
  forEachBrowser([&](const Browser& b) {
    if (b.kind == BrowserKind::Views)
      paneOf<ViewsExplorerPane>(b.target).AutoRefreshViewBrowser();
    else
      tell(paneOf<BrowserTreeUpdates>(b.target));
  });
}

}  // namespace

void QXUI::UpdateSelection(qint32 v_lngMajor, qint32 v_lngMinor, qint32 v_lngID) {
  try {
    notificationShell().SetPendingSelection(v_lngMajor, v_lngMinor, v_lngID);
  } catch (const qx::com::ComError&) {
  }
}

void QXUI::UpdateRefBy(qint32 v_lngID) {
  try {
    notificationShell().SetPendingRefBy(v_lngID);
  } catch (const qx::com::ComError&) {
  }
}

void QXUI::AdjustForDeletedObject(qint32& KeyOfDeletedObject) {
  AskAutoRefreshOnce();
  // Each browser gets its own copy of the keys.
  broadcastChange([&](BrowserTreeUpdates& b) {
    qint32 key = KeyOfDeletedObject;
    b.AdjustForDeletedObject(key);
  });
}

void QXUI::AdjustForDeletedObjectDDID(qint32 DDIDOfDeletedObject) {
  if (DDIDOfDeletedObject == state().gPendingSelection.Id) notificationShell().ClearPanesForDeletedObject();
}

void QXUI::AdjustForRekeyedObject(qint32& OldKeyOfObject, qint32& NewKeyOfObject) {
  AskAutoRefreshOnce();
  broadcastChange([&](BrowserTreeUpdates& b) {
    qint32 oldKey = OldKeyOfObject, newKey = NewKeyOfObject;
    b.AdjustForRekeyedObject(oldKey, newKey);
  });
}

void QXUI::AdjustForNewObject(qint32& KeyOfNewObject) {
  if (objectModelState().gOpeningEncyclopedia) return;
  AskAutoRefreshOnce();
  broadcastChange([&](BrowserTreeUpdates& b) {
    qint32 key = KeyOfNewObject;
    b.AdjustForNewObject(key);
  });
}

void QXUI::OpenCloseNode(qint32 ControlBlock, qint32 LineagePtr, qint32 OpenNode) {
  forEachBrowser([&](const Browser& b) {
    if (b.kind == BrowserKind::Views) return;
    qint32 block = ControlBlock, lineage = LineagePtr, open = OpenNode;
    paneOf<BrowserTreeUpdates>(b.target).OpenCloseNode(block, lineage, open);
  });
}

void QXUI::BrowserCloseEncy() {
  forEachBrowser([](const Browser& b) {
    if (b.kind == BrowserKind::Classic) paneOf<ClassicExplorerPane>(b.target).BrowserCloseUnlockEncy();
    else if (b.kind == BrowserKind::Views) paneOf<ViewsExplorerPane>(b.target).BrowserCloseUnlockEncy();
    else paneOf<BrowserControl>(b.target).BrowserCloseUnlockEncy();
  });
}

void QXUI::FViewBrowserCloseEncy() {
  forEachBrowser([](const Browser& b) {
    if (b.kind == BrowserKind::Views) paneOf<ViewsExplorerPane>(b.target).BrowserCloseUnlockEncy();
  });
}

void QXUI::RefreshBrowser() { notificationShell().RefreshAllBrowsers(); }

void QXUI::RefreshDetails() {
  forEachBrowser([](const Browser& b) {
    if (b.kind == BrowserKind::Classic) paneOf<ClassicExplorerPane>(b.target).RefreshDetail();
  });
}

qint32 QXUI::ShowBrowser(qint32 lDoWhat) {
  const CommandBarsState& bars = commandBarsState();
  const ObjectModelState& om = objectModelState();
  const bool explorer = bars.gViewsExplorers->Count() > 0 || bars.gShowExplorer || om.gShowViewsExplorerRequest ||
                        bars.gClassicExplorerForm || bars.gClassicExplorerLoaded || bars.gShowClassicExplorer ||
                        om.gShowClassicExplorerRequest;
  if (lDoWhat == 1)
    notificationShell().ShowBrowserPanes();
  else if (lDoWhat == 0)
    notificationShell().CloseExplorers();
  return explorer ? 1 : 0;
}

qint32 QXUI::ShowNewBrowser(qint32) { return 0; }

qint32 QXUI::SelectedExplorerItem() {
  const PendingSelection& p = state().gPendingSelection;
  return p.Id > 0 ? p.Id : 0;
}

bool QXUI::LocateInExplorer(qint32 v_lngClass, qint32 v_lngType, qint32 v_lngDDID) {
  if (!anyBrowserOpen()) notificationShell().ShowBrowserPanes();
  // In the trees shown (a tab not shown keeps its own selection).
  bool found = false;
  forEachBrowser([&](const Browser& b) {
    auto* form = qobject_cast<QWidget*>(b.target);
    if (found || !form || b.kind == BrowserKind::Views) return;
    for (auto* tree : form->findChildren<qx::engine::QXTreeBrowser*>())
      if (!found && tree->isVisible() && tree->locate(v_lngClass, v_lngType, v_lngDDID)) found = true;
  });
  return found;
}

void QXUI::AskAutoRefreshOnce() {
  // A change the engine reports while the question is up asks nothing more.
  static bool asking = false;
  if (asking) return;
  if (state().gQuietMode) return;
  if (qxdesign().GetAutoRefresh() != 0) return;
  if (!anyBrowserOpen()) return;
  const auto fail = [](const QString& description) {
    qx::win::MsgBox(description, qx::win::vbExclamation, LocalString(kErrorTitleText));
  };
  try {
    const QString section = MainSection();
    const QString key = LocalString(kAutoRefreshKeyText);
    const QString answer = GetIni(section, key, QStringLiteral("A")).toUpper();
    if (answer == u"Y" || answer == u"N") return;
    FAutoRefreshOpt question;
    asking = true;
    const auto done = qScopeGuard([] { asking = false; });
    qx::ui::showModal(&question);
    const bool on = question.AutoRefresh();
    WriteIni(section, key, on ? QStringLiteral("Y") : QStringLiteral("N"));
    qxdesign().SetAutoRefresh(on ? 1 : 0);
  } catch (const qx::com::ComError& e) {
    fail(e.description());
  } catch (const std::exception& e) {
    fail(QString::fromLocal8Bit(e.what()));
  }
}

}  // namespace qx::main
