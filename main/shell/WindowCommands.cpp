// The main window's commands on its windows and docking panes: the clipboard commands of the
// active window, new objects through an explorer, closing, hiding and floating panes, the panes
// opened by command, the explorer read again, the tips, the object history, customising the
// command bars, the line-type picker of the diagram windows and the text direction of the
// selection.
#include "main/shell/FQXMain.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/shell/ShellState.h"
#include "main/shell/frmFeedback.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/CloseWindows.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/objectmodel/QXUI.h"

#include "main/browser/FBrowse.h"
#include "main/browser/FViewBrowser.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commandbars/DockServices.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/dialogs/QTips.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Statline.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"

#include <QCoreApplication>

namespace qx::main {

namespace {

bool isDiagramWindow(QWidget* form) {
  const QString c = FormClassOf(form);
  return c == u"FQXDgmWnd" || c == u"FQXDgmWnd2";
}
bool isViewsExplorer(QWidget* form) { return FormClassOf(form) == u"FViewBrowser"; }
bool isGenericChild(QWidget* form) { return FormClassOf(form) == u"FGenericMDI"; }

// The line-type picker in one of its modes.
template <qint16 Mode>
void pickLineType(CommandClick&) {
  newQXUI()->HelpMePickALineType2(Mode);
}

// The text direction of the selection; the detail pane follows the selection's new state.
void directText(CommandClick& c) {
  CheckOneOf(c.toolbar, {"QXIDM_10044", "QXIDM_10045", "QXIDM_10046"}, c.tool);
  ApplyTextAlignment(c.toolbar, c.tool);
  ChangeDetailForPendingSelection();
}

}  // namespace

CommandTable FQXMain::windowCommands() {
  using C = CommandClick;
  static constexpr CommandRow rows[] = {
      // Line-type picker.
      {"id_HelpMePickALineType", pickLineType<0>},
      {"QXIDM_10", pickLineType<0>},
      {"QXIDM_11", pickLineType<1>},
      {"QXIDM_12", pickLineType<2>},
      {"QXIDM_13", pickLineType<3>},
      {"QXIDM_14", pickLineType<4>},
      {"QXIDM_68", pickLineType<5>},
      {"QXIDM_69", pickLineType<6>},

      // Clipboard and delete.
      {"QXIDM_83", [](C& c) { of(c).runClipboardCommand(c, 83, "Cut command - no known form"); }},
      {"QXIDM_84", [](C& c) { of(c).runClipboardCommand(c, 84, "Copy command - no known form"); }},
      {"QXIDM_85", [](C& c) { of(c).runClipboardCommand(c, 85, "Paste command - no known form"); }},
      {"QXIDM_86", [](C& c) { of(c).runClipboardCommand(c, 86, "Delete command - no known form"); }},

      // New object.
      {"QXIDM_140", [](C& c) { of(c).runNewObjectRequest(3); }},
      {"QXIDM_145", [](C& c) { of(c).runNewObjectRequest(1); }},

      // Windows and docking panes.
      {"QXIDM_500",
       [](C& c) {
         c.tool->setChecked(!c.tool->Checked());
         of(c).m_dock->AutoHideAllPanes(c.tool->Checked());
       }},
      {"QXIDM_501", [](C& c) { of(c).m_dock->HideActivePane(); }},
      {"QXIDM_502", [](C& c) { of(c).m_dock->FloatActivePane(); }},
      {"QXIDM_503", [](C& c) { of(c).m_dock->HideWorkspace(); }},
      {"QXIDM_504", [](C& c) { of(c).m_dock->SetFocusToNextPane(); }},
      {"QXIDM_506",
       [](C& c) {
         FQXMain& f = of(c);
         if (f.m_dock->IsActivePane())
           f.m_dock->CloseActivePane();
         else if (QWidget* child = f.activeChild())
           f.CloseMDIChild(child);
       }},
      {"QXIDM_259",
       [](C& c) {
         FQXMain& f = of(c);
         QWidget* diagram = f.ActiveDiagramForm();
         if (!diagram) return;
         QWidget* child = f.activeChild();
         const bool voxEditor = isGenericChild(child) && child->property("Tag").toString().startsWith(u"VOX");
         if (isDiagramWindow(diagram) || voxEditor) f.CloseMDIChild(diagram);
       }},
      {"QXIDM_204", [](C&) { CloseAllChildWindows(); }},
      {"miWReportsClear", [](C& c) { of(c).ClearReportWindows(); }},
      {"QXIDM_9", [](C&) { dockServices().OpenPictureBrowser(); }},
      {"QXIDM_761", [](C&) { dockServices().OpenReferencedByPane(); }},
      {"QXIDM_10041", [](C&) { dockServices().OpenPreviewPane(); }},
      {"QXIDM_60299", [](C&) { objectModelState().gShowClassicExplorerRequest = true; }},
      {"QXIDM_30005", [](C&) { objectModelState().gShowViewsExplorerRequest = true; }},
      {"QXIDM_10034", [](C&) { shellState().gShowPropertiesRequest = true; }},
      {"QXIDM_10007",
       [](C& c) {
         qx::com::ignoreComError([&] {
           QWidget* pane = of(c).m_dock->GetActiveForm();
           if (isViewsExplorer(pane)) {
             if (auto* explorer = qobject_cast<FViewBrowser*>(pane)) {
               explorer->RefreshViewBrowser();
               explorer->SetFocusToBrowserTree();
             }
           } else if (auto* classic = qobject_cast<FBrowse*>(commandBarsState().gClassicExplorerForm.data())) {
             classic->RefreshFromTool();
             classic->RefreshDetail();
             classic->RefreshReferencedByBrowser();
           }
           SetStatusPanelText(1, QCoreApplication::translate("FQXMain", "The explorer is read again."));
         });
       }},
      {"QXIDM_9100", [](C&) { ShowNextTip(); }},
      {"QXIDM_409", [](C&) { ShowFeedbackDialog(); }},
      {"QXIDM_411", [](C& c) { of(c).RunSupportInfoTool(); }},
      {"QXIDM_10043", [](C&) { newQXUI()->ShowHistory(); }},

      // Command bars.
      {"QXIDM_10008",
       [](C& c) {
         FQXMain& f = of(c);
         if (!f.m_atb) qx::com::raiseError(qx::com::ObjectVariableNotSet);
         f.m_atb->ShowCustomizeToolbarsDialog();
       }},
      {"QXIDM_10009", [](C& c) { of(c).ConfirmResetToolbars(); }},
      // Tools > Customize Method Support: the command bars' own Customize dialog and their reset.
      {"QXIDM_246",
       [](C& c) {
         FQXMain& f = of(c);
         if (!f.m_atb) qx::com::raiseError(qx::com::ObjectVariableNotSet);
         f.m_atb->ShowCustomizeToolbarsDialog();
       }},
      {"QXIDM_256", [](C& c) { of(c).ConfirmResetToolbars(); }},

      // Text direction of the selection.
      {"QXIDM_10044", directText},
      {"QXIDM_10045", directText},
      {"QXIDM_10046", directText},
  };
  return rows;
}

void FQXMain::runClipboardCommand(CommandClick& click, qint32 command, const char* logText) {
  QWidget* diagram = ActiveDiagramForm();
  if (!diagram) return;
  if (isDiagramWindow(diagram)) {
    // The diagram's command unless the keyboard is with another window's control (an explorer,
    // the properties pane): with the diagram or anything inside it (its view, a label being
    // edited), with a command bar, or with nothing at all (a click that left no focus).
    const QWidget* focus = click.focus;
    const bool commandBar = focus && (focus->inherits("QToolBar") || focus->inherits("QMenuBar") ||
                                      focus->inherits("QMenu") || (focus->parentWidget() && focus->parentWidget()->inherits("QToolBar")));
    if (!focus || focus == diagram || diagram->isAncestorOf(focus) || commandBar)
      commandHandlers().ExecuteMenuCommand(command);
    return;
  }
  if (commandHandlers().IsEditCommand(m_atb.get(), click.tool) && click.FocusInGeneric)
    commandHandlers().RunEditCommand(m_atb.get(), click.tool);
  else
    WriteLog(QLatin1String(logText));
}

void FQXMain::runNewObjectRequest(qint32 kind) {
  CommandBarsState& s = commandBarsState();
  QWidget* pane = m_dock ? m_dock->GetActiveForm() : nullptr;
  if (isViewsExplorer(pane)) {
    if (auto* explorer = qobject_cast<FViewBrowser*>(pane)) explorer->NewRequested(kind);
    return;
  }
  if (s.gClassicExplorerForm) {
    paneOf<ClassicExplorerPane>(s.gClassicExplorerForm.data()).NewRequested(kind);
    return;
  }
  if (s.gViewsExplorers->Count() == 0) {
    const bool before = s.gShowExplorer;
    s.gShowExplorer = true;
    struct Restore {
      bool value;
      ~Restore() { commandBarsState().gShowExplorer = value; }
    } restore{before};
    dockServices().OpenViewsExplorer(0);
  }
  NewFormRequested(kind);
}

}  // namespace qx::main
