/*
 * Opens, selects and closes the docked panes around the main window: the explorers, properties,
 * referenced-by, preview and pictures. An opener gets its form, hands it to the dock system under
 * a pane type and then selects or fills it; closers find the pane again and destroy it. An
 * explorer that cannot open yet leaves a flag in the shell state, pending while the window is
 * minimised or retry while a modal form is up. The open-pane flags, the classic explorer's form
 * and the list of views explorers are shared through the command bar state.
 */
#include "main/shell/ExplorerPanes.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FQXMain.h"
#include "main/browser/QXBrowser.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/commandbars/PaneForm.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Statline.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/shell/ShellState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QWidget>

namespace qx::main {
namespace {

using qx::com::ComError;

constexpr qint32 kBrowserCommandProperties = 8;

QString uiSection() { return QString::fromLatin1(kUserInterfaceSection); }

// Answers false when there is no main window, so the openers then go on instead of waiting for a
// restore.
bool mainWindowMinimised() {
  const FQXMain* form = state().gMainForm.data();
  return form && form->isMinimized();
}

// True when the IMF engine answers the encyclopedia's display name (one is open).
bool encyclopediaOpen() {
  // The name itself is not used; an answer of 0 is the sign that an encyclopedia is open.
  QVariantList args{QString(), 1024};
  return qx::com::call(state().gImfEngine, "QXGetEncyclopediaDisplayName", args).toInt() == 0;
}

// Shows the message first and writes the log after the user has closed it. The error source goes
// to the log alone.
void reportOpenError(const ComError& e, const QString& logText) {
  ShowMessage(LocalString(31) + e.description() + LocalString(32) + QString::number(e.number()), qx::win::vbCritical);
  WriteLog(logText + e.description() + QStringLiteral(", code:") + QString::number(e.number()) +
           QStringLiteral(", Source:") + e.source());
}

// The pane object of the last pane of a type; 91 when there is none.
qx::ui::DockingPane& lastPaneOfType(qint32 paneType) {
  qx::ui::DockingPane* pane = MainDock().GetPaneByID(MainDock().FindLastPaneByType(paneType));
  if (!pane) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *pane;
}

}  // namespace

// Both openers handle errors of their docking work themselves, so this catch serves what they
// raise outside it, such as a failed settings write.
void ShowBrowserPanes() {
  try {
    OpenViewsExplorer(0);
    OpenClassicExplorer(false);
    // Lowered after both explorers are up, because the openers process waiting events, and
    // handlers run by those should still see the open in progress.
    objectModelState().gOpeningEncyclopedia = false;
  } catch (const ComError& e) {
    ShowMessage(LocalString(31) + e.description() + LocalString(32) + QString::number(e.number()), qx::win::vbCritical);
  }
}

// Shows the classic explorer, reusing its pane when there is one. The force argument overrides the
// user's show setting but not gEnableClassicExplorer, which can rule the explorer out altogether.
void OpenClassicExplorer(bool force) {
  ProgramState& s = state();
  CommandBarsState& bars = commandBarsState();
  if (!((force || bars.gShowClassicExplorer) && startupSettings().gEnableClassicExplorer)) return;
  // While a retry is due, further calls are dropped so that two attempts do not overlap.
  if (shellState().gClassicExplorerRetry || s.gQuietMode) return;
  // Saved ahead of the minimised check, so the choice is kept even when the opening itself has to
  // wait.
  WriteIni(uiSection(), QStringLiteral("ShowClassicExplorer"), QStringLiteral("T"));
  if (mainWindowMinimised()) {
    // Records an opening still owed; CloseClassicExplorer withdraws it.
    shellState().gClassicExplorerOpenPending = true;
    return;
  }
  try {
    QXDockSystem& dock = MainDock();
    const qint32 id = dock.FindLastPaneByType(PaneTypeClassicExplorer);
    // Both are needed: a pane without a loaded form, or a form without a pane, leads to a new form
    // below.
    if (bars.gClassicExplorerLoaded && id != 0) {
      // The pane is there with its form: put the form back when the pane lost it.
      if (!dock.IsPaneDisplayingContent(id)) {
        dock.Dock(bars.gClassicExplorerForm.data(), QXDOCKState_Right, PaneTypeClassicExplorer,
                  LocalString(347), nullptr, true, true, 0);
        dock.ShowPane(id);
      }
      SelectClassicExplorer();
      return;
    }
    if (!encyclopediaOpen()) return;
    QWidget* form = paneNeighbours().NewForm(QStringLiteral("FBrowse"));
    // Has to be set before SelectClassicExplorer, which takes the form from here and not from an
    // argument.
    bars.gClassicExplorerForm = form;
    qint16 command = kBrowserCommandProperties;
    bool visible = dock.IsPaneVisible(id);
    paneOf<ClassicBrowseControl>(paneOf<ClassicExplorerPane>(form).ctlBrowse()).CheckMenu(command, visible);
    dock.Dock(form, QXDOCKState_Right, PaneTypeClassicExplorer, LocalString(347), nullptr, true, true, 0);
    SelectClassicExplorer();
    DoEvents();
  } catch (const ComError& e) {
    if (e.number() == 401) {
      // A form cannot be shown while a modal form is up: the periodic tick tries again.
      bars.gClassicExplorerLoaded = false;
      if (s.gHoldBackUI) {
        shellState().gClassicExplorerRetry = true;
        return;
      }
    }
    reportOpenError(e, QStringLiteral("Error Opening Browser, "));
  }
}

// Adds one more views explorer. A paneId other than 0 names the pane to fill; 0 takes the first
// closed pane of this type.
void OpenViewsExplorer(qint32 paneId) {
  ProgramState& s = state();
  if (shellState().gViewsExplorerRetry || s.gQuietMode) return;
  // Checked before anything is created. At the limit the tool is disabled too, so the user is not
  // led to try again.
  if (commandBarsState().gViewsExplorers->Count() >= kMaxViewsExplorers) {
    toolCalls().EnableTool(QStringLiteral("QXIDM_30005"), false);
    ShowMessage(FormatLocalString(LocalString(459), {kMaxViewsExplorers}), qx::win::vbInformation);
    return;
  }
  if (mainWindowMinimised()) {
    shellState().gViewsExplorerOpenPending = true;
    return;
  }
  // The text must be removed on both ways out: after the work, and in the catch before the error
  // is dealt with.
  SetStatusPanelText(1, LocalString(560));
  try {
    QXDockSystem& dock = MainDock();
    const qint32 pane = paneId != 0 ? paneId : dock.FindFirstClosedPaneByType(PaneTypeViewsExplorer);
    if (encyclopediaOpen()) {
      // Unlike the classic explorer, the setting is saved only once an encyclopedia is known to be
      // open.
      WriteIni(uiSection(), QStringLiteral("ShowExplorer"), QStringLiteral("T"));
      QWidget* form = paneNeighbours().NewForm(QStringLiteral("FViewBrowser"));
      // Kept hidden until the dock has taken it over, so it does not appear as a window of its
      // own.
      form->hide();
      dock.Dock(form, QXDOCKState_Left, PaneTypeViewsExplorer, LocalString(447), nullptr, true, false, pane);
      form->show();
      // This list supplies the count for the limit above, and CloseViewsExplorers walks it and
      // removes entries by the same window key.
      commandBarsState().gViewsExplorers->Add(qx::com::toVariant(qx::com::ObjectRef(form)), WindowKey(form));
      SelectViewsExplorer(form);
      qx::com::put(paneOf<ViewsExplorerPane>(form).uctViewBrowserctl(), "ReadOnlyMode", commandsState().gOpenReadOnly);
      DoEvents();
    }
    SetStatusPanelText(1, QString());
  } catch (const ComError& e) {
    // Guarded separately, so a failing status bar does not replace the error being handled.
    qx::com::ignoreComError([] { SetStatusPanelText(1, QString()); });
    // Error 401 is put off only while the UI is held back; at other times it is reported like the
    // rest.
    if (e.number() == 401 && s.gHoldBackUI) {
      shellState().gViewsExplorerRetry = true;
      return;
    }
    reportOpenError(e, QStringLiteral("Error Opening New Browser, "));
  }
}

// Brings the explorer's pane to the front and gives its tree the focus. These are two separate
// attempts: the focus is tried even when selecting failed or was skipped because the UI is held
// back after start-up.
void SelectViewsExplorer(QWidget* form) {
  const ProgramState& s = state();
  if (!(s.gStartupDone && s.gHoldBackUI)) {
    qx::com::ignoreComError([&] {
      QXDockSystem& dock = MainDock();
      qx::ui::DockingPane* pane = dock.GetPaneByhWnd(qint32(qx::ui::handleOf(form)));
      // Raised just to leave the block; the guard around it swallows the error.
      if (!pane) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      if (dock.IsPaneVisible(pane->Id())) dock.SelectPane(pane->Id());
    });
  }
  if (form) qx::com::ignoreComError([&] { paneOf<ViewsExplorerPane>(form).SetFocusToBrowserTree(); });
}

void SelectClassicExplorer() {
  const ProgramState& s = state();
  // Here the held-back UI stops the focus as well, not merely the selection as for the views
  // explorer.
  if (s.gStartupDone && s.gHoldBackUI) return;
  qx::com::ignoreComError([&] {
    QXDockSystem& dock = MainDock();
    const qint32 id = dock.FindLastPaneByType(PaneTypeClassicExplorer);
    if (!dock.IsPaneVisible(id)) return;
    dock.SelectPane(id);
    paneOf<ClassicBrowseControl>(
        paneOf<ClassicExplorerPane>(commandBarsState().gClassicExplorerForm.data()).ctlBrowse())
        .SetFocusToBrowserTree();
  });
}

void OpenPropertiesPane() {
  ProgramState& s = state();
  qx::com::ignoreComError([&] {
    QXDockSystem& dock = MainDock();
    // Read before docking, because the new pane may become the active form and hide which one the
    // user was working in.
    QWidget* active = dock.GetActiveForm();
    QWidget* detail = DefaultForm(QStringLiteral("FDetail"));
    dock.Dock(detail, QXDOCKState_Right, PaneTypeProperties, LocalString(348),
              commandBarsState().gClassicExplorerForm.data(), true, true, 0);
    dock.ShowPane(dock.FindLastPaneByType(PaneTypeProperties));
    commandBarsState().gPropertiesPaneOpen = true;

    // Fill the new pane for what is selected now.
    const QString kind = FormClassOf(active);
    if (!active) {
      QWidget* diagram = MainWindow().ActiveDiagramForm();
      // Compares the first nine letters without regard to case, so "FQXDgmWnd" and a longer name
      // that starts with it both match.
      if (diagram && FormClassOf(diagram).left(9).toUpper() == QLatin1String("FQXDGMWND")) {
        s.gPendingSelection.SelectionPending = true;
        // Run at once rather than left to the timer, so the pane opens already filled.
        ProcessPendingSelection();
      }
    } else if (kind == u"FViewBrowser") {
      paneOf<ViewsExplorerPane>(active).Force_FocusChangeEvent();
    } else if (kind == u"FGeneric" || kind == u"FGenericMDI") {
      QObject* control = paneOf<GenericWindow>(active).ctlUser();
      if (!control) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      if (FormClassOf(control) == u"QXBrowser") {
        QXBrowser& browser = wrapperOf<QXBrowser>(*control);
        // Ticks the menu entry to match the open pane, then repeats the focus event so the browser
        // reports its selection again.
        browser.CheckMenu(kBrowserCommandProperties, true);
        browser.Force_FocusChangeEvent();
      }
    } else if (kind == u"FBrowse") {
      if (QWidget* browse = commandBarsState().gClassicExplorerForm.data()) {
        QObject* control = paneOf<ClassicExplorerPane>(browse).ctlBrowse();
        qint16 command = kBrowserCommandProperties;
        bool checked = true;
        paneOf<ClassicBrowseControl>(control).CheckMenu(command, checked);
        paneOf<BrowserControl>(control).Force_FocusChangeEvent();
      }
    }
  });
}

void SelectPropertiesPane() {
  QXDockSystem& dock = MainDock();
  const qint32 id = dock.FindLastPaneByType(PaneTypeProperties);
  if (dock.IsPaneVisible(id)) dock.SelectPane(id);
}

void OpenReferencedByPane() {
  ProgramState& s = state();
  // Taken before the form is loaded and docked, so the pane shows the item chosen at the time of
  // the call even if loading moves the selection.
  const qint32 id = s.gPendingSelection.RefById;
  QWidget* form = DefaultForm(QStringLiteral("FIsReferencedBy"));
  QXDockSystem& dock = MainDock();
  dock.Dock(form, QXDOCKState_Right, PaneTypeReferencedBy, LocalString(281), nullptr, true, true, 0);
  dock.ShowPane(dock.FindLastPaneByType(PaneTypeReferencedBy));
  commandBarsState().gReferencedByPaneOpen = true;
  paneOf<ReferencedByPane>(form).ChangeReferencedBy(id);
}

void OpenPreviewPane() {
  ProgramState& s = state();
  if (objectModelState().gPreviewPaneOpen) return;
  qx::com::ignoreComError([&] {
    QWidget* form = DefaultForm(QStringLiteral("frmDgmPreview"));
    // Raised once the form exists and before docking, so a nested call during docking returns at
    // once.
    objectModelState().gPreviewPaneOpen = true;
    if (auto* frame = qobject_cast<QWidget*>(paneOf<PreviewPane>(form).frame1())) frame->hide();
    QXDockSystem& dock = MainDock();
    dock.Dock(form, QXDOCKState_Bottom, PaneTypePreview, LocalString(533), nullptr, true, true, 0);
    qx::ui::DockingPane& pane = lastPaneOfType(PaneTypePreview);
    pane.setTitle(LocalString(533));
    dock.ShowPane(pane.Id());
    // Marks the current selection pending, so the new pane draws it on the main window's next
    // timer pass instead of staying blank until the selection changes.
    if (s.gPendingSelection.Id > 0) s.gPendingSelection.SelectionPending = true;
  });
}

void OpenPictureBrowser() {
  // The caption is the literal text, not a localised one.
  paneNeighbours().ShowGeneric(QStringLiteral("Pictures"), QStringLiteral("QXCSInteropUserControls.PicBrowse"));
}

void CloseClassicExplorer() {
  // Withdrawn even when no explorer is loaded; otherwise a close while minimised would be undone
  // by the opening still pending.
  shellState().gClassicExplorerOpenPending = false;
  if (!commandBarsState().gClassicExplorerLoaded) return;
  QXDockSystem& dock = MainDock();
  if (const qint32 id = dock.FindLastPaneByType(PaneTypeClassicExplorer)) dock.DestroyPaneByID(id);
}

void CloseViewsExplorers() {
  shellState().gViewsExplorerOpenPending = false;
  qx::com::ignoreComError([&] {
    QXDockSystem& dock = MainDock();
    // Runs from the end because Remove shifts later entries down: taking out 3 of 3 leaves
    // positions 1 and 2 valid, whereas going upwards would skip entries.
    for (int i = commandBarsState().gViewsExplorers->Count(); i >= 1; --i) {
      QWidget* form = qx::ui::widgetFromVariant(commandBarsState().gViewsExplorers->Item(i));
      qx::ui::DockingPane* pane = form ? dock.GetPaneByhWnd(qint32(qx::ui::handleOf(form))) : nullptr;
      if (!pane) continue;  // a form without a pane is left alone
      const qint32 id = pane->Id();
      // The dock finds forms by the pane number followed by "ID", so pane 12 is looked up as
      // "12ID".
      QWidget* paneForm = dock.GetFormByPaneId(QString::number(id) + QStringLiteral("ID"));
      // Comes before the pane is destroyed, because the key is made from the window, which may not
      // outlive its pane.
      commandBarsState().gViewsExplorers->Remove(WindowKey(paneForm));
      dock.DestroyPaneByID(id);
    }
  });
}

void CloseExplorers() {
  // Guarded one by one, so trouble with the views explorers does not keep the classic explorer
  // open.
  qx::com::ignoreComError([] { CloseViewsExplorers(); });
  qx::com::ignoreComError([] { CloseClassicExplorer(); });
}

void ClosePropertiesPane() {
  if (!commandBarsState().gPropertiesPaneOpen) return;
  QXDockSystem& dock = MainDock();
  // An id of 0 means the dock has no such pane, and nothing is destroyed.
  if (const qint32 id = dock.FindLastPaneByType(PaneTypeProperties)) dock.DestroyPaneByID(id);
}

void CloseReferencedByPane() {
  if (!commandBarsState().gReferencedByPaneOpen) return;
  QXDockSystem& dock = MainDock();
  if (const qint32 id = dock.FindLastPaneByType(PaneTypeReferencedBy)) dock.DestroyPaneByID(id);
}

}  // namespace qx::main
