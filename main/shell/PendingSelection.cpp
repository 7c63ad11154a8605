/*
 * Brings the recorded selection to the preview, history, properties and referenced-by panes. The
 * setters only fill the shared gPendingSelection record; the two Process functions later read it
 * in a loop and push it to the pane forms. Each loop keeps a busy and a repeat flag in shared
 * state, because DoEvents inside a pass can call the same function again, and that nested call
 * then only asks for another pass. The clearing functions work on the same forms, mostly touching
 * those that already exist, and reset the titles of the docking panes.
 */
#include "main/shell/PendingSelection.h"
#include "main/diagram/Diagram.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/PaneNeighbours.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/DiagramWindowSelection.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/shell/ShellState.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"

#include <QWidget>

namespace qx::main {
namespace {

using qx::com::ComError;

constexpr qint32 kRepeatWindowMs = 1000;

// A control a pane form holds; 91 when it has none.
QObject* required(QObject* control) {
  if (!control) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return control;
}

// Handles both kinds of control a form may publish: a widget is shown or hidden directly, any
// other object through its Visible property.
void showWidget(QObject* control, bool visible) {
  if (auto* w = qobject_cast<QWidget*>(control)) w->setVisible(visible);
  else qx::com::put(control, "Visible", visible);
}

// Symbols selected in the active diagram window; 0 when it is no diagram window.
qint32 selectedSymbolCount() {
  // An error on the way leaves the count at 0, which the caller treats like a single selection and
  // not like a multiple one.
  qint32 count = 0;
  qx::com::ignoreComError([&] {
    QWidget* form = MainWindow().ActiveDiagramForm();
    if (!IsDiagramForm(form)) return;
    count = qx::vb::CLng(qx::com::get(paneOf<DiagramWindowSelection>(form).selectedSymbols(), "Count"));
  });
  return count;
}

void changeDetail(qint32 major, qint32 minor, qint32 id) {
  paneOf<DetailPane>(DefaultForm(QStringLiteral("FDetail"))).ChangeDetail(major, minor, id);
}

// The first three calls contain their own error guards, so a failure inside one does not stop the
// next. An error from ClearDetail or ClearRefBy, however, ends the whole sequence, and the history
// pane is then not told.
void clearPanes(qint32 detailMessage, qint32 refByMessage) {
  qx::com::ignoreComError([&] {
    ShowPreviewMessage(LocalString(detailMessage));
    BlankDetailPane();
    ClearReferencedByPane();
    // The properties and referenced-by forms are told only when they exist.
    if (QWidget* detail = LoadedDefaultForm(QStringLiteral("FDetail")))
      paneOf<DetailPane>(detail).ClearDetail(LocalString(detailMessage));
    if (QWidget* refBy = LoadedDefaultForm(QStringLiteral("FIsReferencedBy")))
      paneOf<ReferencedByPane>(refBy).ClearRefBy(LocalString(refByMessage));
    paneNeighbours().NotifyHistoryPaneSelection(-1);
  });
}

}  // namespace

void SetPendingSelection(qint32 major, qint32 minor, qint32 id) {
  PendingSelection& p = state().gPendingSelection;
  p.Major = major;
  p.Minor = minor;
  p.Id = id;
  p.SelectionPending = true;
}

void SetPendingRefBy(qint32 id) {
  PendingSelection& p = state().gPendingSelection;
  p.RefById = id;
  p.RefByPending = true;
}

void ProcessPendingSelection() {
  ProgramState& s = state();
  PendingSelection& p = s.gPendingSelection;
  SelectionRefreshRun& run = browserState().selectionRefresh;
  if (!commandLineOptions().gUniformSelection) {
    // -NoUniform: the panes follow only the browser's direct refresh.
    p.SelectionPending = false;
    return;
  }
  if (!p.SelectionPending) return;
  // SelectionPending stays set for the whole run, so a nested call gets here even when no new
  // notification has come.
  if (run.busy) {
    // Re-entered from the running pass's message processing.
    const qint64 now = qx::ui::tickCount();
    const bool sameAsLast = p.Major == run.lastMajor && p.Minor == run.lastMinor && p.Id == run.lastId;
    // With a start at tick 5000, an unchanged selection may ask for another pass up to tick 6000;
    // from 6001 on it is ignored, while a changed one still repeats. The limit keeps nested calls
    // for one unchanged selection from prolonging the run without end. The last values are
    // recorded only here, so the comparison is with the previous nested request and not with what
    // the running pass shows.
    if (now <= run.startTick + kRepeatWindowMs || !sameAsLast) {
      run.repeat = true;
      run.lastMajor = p.Major;
      run.lastMinor = p.Minor;
      run.lastId = p.Id;
    }
    return;
  }

  run.busy = true;
  // Set only to enter the loop the first time; each pass clears it before working, so that a
  // request made during the pass survives to the loop test.
  run.repeat = true;
  run.startTick = qx::ui::tickCount();
  try {
    while (run.repeat) {
      run.repeat = false;
      // Read afresh in every pass: the latest selection is shown.
      const qint32 major = p.Major;
      const qint32 minor = p.Minor;
      const qint32 id = p.Id;
      // Major 1 gets a preview and major 3 a message; for other values the preview pane is left as
      // it is.
      if (objectModelState().gPreviewPaneOpen) {
        if (major == 1)
          paneOf<PreviewPane>(DefaultForm(QStringLiteral("frmDgmPreview"))).ShowPreview(major, minor, id);
        else if (major == 3)
          ShowPreviewMessage(LocalString(585));
      }
      // Comes before the properties pane test, so the history pane follows the selection even
      // while the properties pane is closed.
      paneNeighbours().NotifyHistoryPaneSelection(id);
      if (!commandBarsState().gPropertiesPaneOpen) {
        // This return bypasses the resets at the end of the function, so they are repeated here.
        // If busy stayed true, every later call would take the nested branch and no pane would be
        // refreshed again.
        run.busy = false;
        run.repeat = false;
        p.SelectionPending = false;
        return;
      }
      if (major == 1 && id != -1) {
        const qx::com::Ptr<Diagram> diagram = CurrentDiagram();
        // When the properties come from an activation, the current diagram's own type and id are
        // shown in place of the recorded minor and id.
        if (diagram && shellState().gDetailFromActivation) {
          browserState().gDetailEditable = true;
          const qint32 type = diagram->QXType();
          changeDetail(1, type, diagram->ddId());
        } else {
          // Only the open diagram's own properties may be saved from here.
          if (minor >= 0 && id >= 0) browserState().gDetailEditable = diagram && diagram->ddId() == id;
          // With id 12 and a minor of 0 or more, the details are editable if the current diagram's
          // id is 12 and not if it is 13 or there is none. A negative minor leaves gDetailEditable
          // as it stood.
          changeDetail(1, minor, id);
        }
        DoEvents();
        run.repeat = false;  // requests that arrived meanwhile are dropped
      } else if (id == -1) {
        BlankDetailPane();
      } else if (major == 2) {
        // Several selected symbols have no single item to show: a count of 3 blanks the pane,
        // while 1 or 0 shows the recorded id.
        if (selectedSymbolCount() > 1) {
          BlankDetailPane();
        } else {
          browserState().gDetailEditable = true;
          changeDetail(2, minor, id);
          DoEvents();
        }
      } else {
        browserState().gDetailEditable = true;
        changeDetail(major, minor, id);
        DoEvents();
      }
    }
  } catch (const ComError&) {
    // The run ends; the next selection is processed afresh.
  }
  // Reached after an error as well, so a failed pass cannot leave the run marked busy.
  run.busy = false;
  p.SelectionPending = false;
}

void ProcessPendingRefBy() {
  ProgramState& s = state();
  PendingSelection& p = s.gPendingSelection;
  RefByRefreshRun& run = shellState().refByRefresh;
  // Stored before the busy test, because the running loop reads run.id and not the record: a
  // nested call thereby hands over its id.
  run.id = p.RefById;
  if (!p.RefByPending) return;
  if (run.busy) {
    run.repeat = true;  // the running loop shows the new id
    return;
  }
  run.busy = true;
  run.repeat = true;
  try {
    while (run.repeat) {
      run.repeat = false;
      // With the pane closed the request still counts as done: the loop ends and RefByPending is
      // cleared without anything being shown.
      if (commandBarsState().gReferencedByPaneOpen) {
        paneOf<ReferencedByPane>(DefaultForm(QStringLiteral("FIsReferencedBy"))).ChangeReferencedBy(run.id);
        DoEvents();
      }
    }
  } catch (const ComError&) {
    // The run ends; the next request is processed afresh.
  }
  run.busy = false;
  p.RefByPending = false;
}

void ShowPreviewMessage(const QString& text) {
  if (!objectModelState().gPreviewPaneOpen) return;
  qx::com::ignoreComError([&] {
    PreviewPane& preview = paneOf<PreviewPane>(DefaultForm(QStringLiteral("frmDgmPreview")));
    // Hidden before the docking pane is looked up, so if that lookup fails the frame is already
    // gone but the title and text are unchanged.
    showWidget(required(preview.frame1()), false);
    QXDockSystem& dock = MainDock();
    qx::ui::DockingPane* pane = dock.GetPaneByID(dock.FindLastPaneByType(PaneTypePreview));
    if (!pane) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    pane->setTitle(LocalString(533));
    preview.ClearPane();
    // An empty text leaves the pane as ClearPane made it and does not make the text box visible.
    if (!text.isEmpty()) {
      QObject* box = required(preview.ctlRTF());
      if (auto* w = qobject_cast<QWidget*>(box)) qx::ui::setWindowText(qx::ui::handleOf(w), text);
      else qx::com::put(box, "Text", text);
      showWidget(box, true);
    }
  });
}

void BlankDetailPane() {
  // The form and the title have separate guards. The early return leaves only the lambda, so the
  // title is reset even when the form does not exist or blanking it failed.
  qx::com::ignoreComError([] {
    QWidget* form = LoadedDefaultForm(QStringLiteral("FDetail"));
    if (!form) return;  // nothing shown, nothing to blank
    const DetailPane& detail = paneOf<DetailPane>(form);
    QObject* grid = required(detail.propertyGrid1());
    qx::com::call(grid, "Clear");
    showWidget(grid, false);
    showWidget(required(detail.frame1()), false);
    showWidget(required(detail.ctlRTF()), false);
    // The hosted editor goes too: it would go on showing the last single item's properties.
    if (QObject* editor = detail.propertyEditor()) showWidget(editor, false);
    // Needs putRef, since the property takes an object reference; the null object removes the
    // picture.
    qx::com::putRef(required(detail.ctlImage()), "Picture", qx::com::nothing());
  });
  // The pane's title names no item either (it kept the last item's).
  if (!commandBarsState().gPropertiesPaneOpen) return;
  qx::com::ignoreComError([] {
    QXDockSystem& dock = MainDock();
    if (qx::ui::DockingPane* pane = dock.GetPaneByID(dock.FindLastPaneByType(PaneTypeProperties)))
      pane->setTitle(LocalString(265));
  });
}

void ClearReferencedByPane() {
  if (!commandBarsState().gReferencedByPaneOpen) return;
  qx::com::ignoreComError([] {
    QXDockSystem& dock = MainDock();
    qx::ui::DockingPane* pane = dock.GetPaneByID(dock.FindLastPaneByType(PaneTypeReferencedBy));
    // The raised error only leaves the lambda and is swallowed there, so a missing pane means no
    // title change.
    if (!pane) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    pane->setTitle(LocalString(281));
  });
}

// Differs from clearPanes in its order: the preview message comes after the two panes have been
// blanked.
void ClearPanesNotice1() {
  qx::com::ignoreComError([] {
    ClearReferencedByPane();
    BlankDetailPane();
    ShowPreviewMessage(LocalString(593));
    if (QWidget* detail = LoadedDefaultForm(QStringLiteral("FDetail")))
      paneOf<DetailPane>(detail).ClearDetail(LocalString(593));
    if (QWidget* refBy = LoadedDefaultForm(QStringLiteral("FIsReferencedBy")))
      paneOf<ReferencedByPane>(refBy).ClearRefBy(LocalString(588));
    paneNeighbours().NotifyHistoryPaneSelection(-1);
  });
}

void ClearPanesNotice2() { clearPanes(592, 589); }

void ClearPanesForDeletedObject() { clearPanes(591, 590); }

// Does not look at SelectionPending, so it also works after a finished run has cleared that flag;
// the recorded values stay in place.
void ChangeDetailForPendingSelection() {
  const PendingSelection& p = state().gPendingSelection;
  changeDetail(p.Major, p.Minor, p.Id);
}

void RefreshPropertyEditor() { paneOf<DetailPane>(DefaultForm(QStringLiteral("FDetail"))).RefreshPropertyEditor(); }

qx::com::Ptr<Diagram> CurrentDiagram() {
  Encyclopedia* ency = objectModelState().gEncyclopedia.get();
  if (!ency) return {};
  return ency->GetCurrentDiagram().ptr<Diagram>();
}

}  // namespace qx::main
