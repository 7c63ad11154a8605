/*
 * Builds, sizes and closes the MDI and the floating diagram windows, with their common steps in
 * free functions. A constructor adds the drawing control and then runs the load steps; a close
 * goes from closeEvent through Form_Unload to the engine's question. Loading and unloading must
 * change the main window's diagram count in pairs, since a count of zero triggers the clearing of
 * the panes. The floating class adds subclassing and a saved position: bSaveWindowPos gates the
 * writes, and LastWindowState keeps the previous state until Form_Resize has compared it with the
 * new one.
 */
#include "main/shell/DiagramForms.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/MainWindowServices.h"
#include "main/dialogs/ProductImages.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/shell/ShellState.h"
#include "main/shell/ShellSteps.h"
#include "main/infrastructure/Timing.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>

namespace qx::main {
namespace {

constexpr const char* kWizardSection = "Wizard";
constexpr const char* kPositionKey = "ExtDgmWnd";
constexpr double kMinimumInner = 50;  // scale units (twips)
constexpr qint32 kStringOpenTimed = 133;
constexpr qint32 kStringOpened = 132;
constexpr qint32 kStringNoDetail = 591;
const QString kXmlCommandDialogClass = QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}");

FQXMain* mainForm() { return state().gMainForm.data(); }

qx::engine::DiagramView* addControl(QWidget* form) {
  // The form is the control's parent and also the context of the connection, so both end with the
  // form.
  auto* control = new qx::engine::DiagramView(form);
  control->setObjectName(QStringLiteral("QXDgmCtl1"));
  control->setGeometry(form->rect());
  form->setFocusProxy(control);
  QObject::connect(control, &qx::engine::DiagramView::DiagramDrawn, form, [] {
    ShellState& s = shellState();
    // The flag is shared by the diagram windows: the first drawing in any of them ends the timed
    // open, and later drawings report the other text.
    if (s.gOpenTiming) {
      ReportTiming(LocalString(kStringOpenTimed));
      s.gOpenTiming = false;
    } else {
      ReportTiming(LocalString(kStringOpened));
    }
  });
  return control;
}

qint16 stateOf(const QWidget* w) {
  // Qt can hold the minimised and maximised flags together, so minimised is tested first: a
  // maximised window that is then minimised answers 1.
  if (w->isMinimized()) return 1;
  if (w->isMaximized()) return 2;
  return 0;
}

// The inner area is big enough to lay the control out.
bool innerAreaUsable(const QWidget* form) {
  // At 15 twips to the pixel, 4 pixels (60 twips) pass and 3 pixels (45) do not; width and height
  // must both pass.
  return float(qx::ui::twipsX(form->width())) >= float(kMinimumInner) &&
         float(qx::ui::twipsY(form->height())) >= float(kMinimumInner);
}

// The load steps both windows share (after the floating window's subclassing).
void loadDiagramForm(QWidget* form, qx::com::Ptr<qx::com::Collection>& selected) {
  SetFormIcon(form, QStringLiteral("QX"), true);
  // The language set-up is optional: if it raises, the window still loads and is counted.
  qx::com::ignoreComError([form] {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp", {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(form)))});
  });
  selected = qx::com::makePtr<qx::com::Collection>();
  if (FQXMain* main = mainForm()) main->setNumberOfVisibleDiagrams(main->NumberOfVisibleDiagrams() + 1);
  commandBarsState().gMenusDirty = true;
}

// Code 1 is sent as an unload starts and code 2 when it ends, whether or not the close was
// refused.
void tellEngineBusy(qint32 code) {
  // The automation layer's QXUI hears the engine's busy notifications.
  qx::com::ignoreComError([code] { newQXUI()->QXIsBusy(code); });
}

// The unload steps both windows share; true when the engine refused the close.
bool unloadDiagramForm(QWidget* form, const QString& logName, qint32 index, QWidget* control) {
  ProgramState& s = state();
  bool cancelled = false;
  QString errorText;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Qt stacks override cursors, so this flag makes sure the one pushed above is popped once,
  // either on the normal path or after a caught ComError.
  bool cursorSet = true;
  try {
    tellEngineBusy(1);
    commandBarsState().gMenuUpdateBusy = true;
    WriteLog(logName + QStringLiteral(" - Unload ") + QString::number(index));
    FQXMain* main = mainForm();
    // Counted out before the engine is asked, and back in on a refusal. With one window open the
    // count goes 1, 0 and back to 1, so the last-window steps below are skipped when the engine
    // refuses.
    if (main) main->setNumberOfVisibleDiagrams(main->NumberOfVisibleDiagrams() - 1);
    // A property that was not set reads as 0, and 0 is passed on as -1.
    const qint32 userData = form->property("userData").toInt();
    const qint32 result =
        qx::com::call(s.gServicesEngine, "QueryDiagramWindowClose",
                      {qint32(qx::ui::handleOf(control)), userData == 0 ? -1 : userData})
            .toInt();
    if (result != 0) {
      cancelled = true;
      shellState().gCloseRefused = true;
      if (main) main->setNumberOfVisibleDiagrams(main->NumberOfVisibleDiagrams() + 1);
    } else if (main) {
      main->setActiveDiagramForm(nullptr);
    }
    if (main && main->NumberOfVisibleDiagrams() == 0) {
      // Each step ignores its own error, so a failing layout does not keep the two panes from
      // being cleared.
      qx::com::ignoreComError([main] {
        if (main->ctlDockingPane()) main->ctlDockingPane()->RecalcLayout();
      });
      qx::com::ignoreComError([] { mainWindowServices().ClearPreviewPane(); });
      qx::com::ignoreComError([] { mainWindowServices().ClearDetail(LocalString(kStringNoDetail)); });
    }
    commandBarsState().gMenusDirty = true;
    QApplication::restoreOverrideCursor();
    cursorSet = false;
  } catch (const qx::com::ComError& e) {
    // The error is only logged. If the engine's question itself raised, cancelled is still false
    // and the window goes on to close.
    errorText = e.description();
  }
  if (cursorSet) QApplication::restoreOverrideCursor();
  WriteLog(logName + QStringLiteral(" - Unload end ") + errorText);
  commandBarsState().gMenuUpdateBusy = false;
  tellEngineBusy(2);
  return cancelled;
}

}  // namespace

qx::engine::DiagramView* DiagramControlOf(QWidget* form) {
  if (auto* mdi = qobject_cast<FQXDgmWnd*>(form)) return mdi->QXDgmCtl1();
  if (auto* floating = qobject_cast<FQXDgmWnd2*>(form)) return floating->QXDgmCtl1();
  return nullptr;
}

QString SavedDiagramWindowPosition() {
  return GetIni(QLatin1String(kWizardSection), QLatin1String(kPositionKey)).left(1024);
}

// ---- the MDI diagram window -------------------------------------------------------------------

FQXDgmWnd::FQXDgmWnd(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FQXDgmWnd"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(640, 480);
  // A hidden widget gets its resize event only when it is about to be shown, so Form_Resize does
  // not run before m_control is set here. The size comes first because the control copies the
  // form's rectangle.
  m_control = addControl(this);
  loadDiagramForm(this, colSelectedSyms);
  LastWindowState = WindowState();
}

FQXDgmWnd::~FQXDgmWnd() = default;

QVariant FQXDgmWnd::selectedSymbols() const { return qx::com::toVariant(colSelectedSyms); }

qint16 FQXDgmWnd::WindowState() const {
  // Inside the MDI area the frame, not this widget, is minimised or maximised; without a frame the
  // widget's own state counts.
  const auto* frame = qobject_cast<const QMdiSubWindow*>(parentWidget());
  return stateOf(frame ? static_cast<const QWidget*>(frame) : this);
}

void FQXDgmWnd::Form_Activate() { commandBarsState().gLastActivatedForm = this; }

void FQXDgmWnd::Form_Resize() {
  // A minimised window keeps its control's geometry; only the state and the menus are brought up
  // to date.
  if (WindowState() == 1) {
    commandBarsState().gMenusDirty = true;
    LastWindowState = 1;
    return;
  }
  if (!innerAreaUsable(this)) return;
  m_control->setGeometry(rect());
  commandBarsState().gMenusDirty = true;
  LastWindowState = WindowState();
}

void FQXDgmWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

bool FQXDgmWnd::Form_Unload() {
  // A further close after a successful one passes straight through, so the window is not counted
  // out twice or the engine asked again.
  if (m_unloaded) return false;
  const bool refused = unloadDiagramForm(this, QStringLiteral("FQXDGMWnd"), tbIndex, m_control);
  if (!refused) {
    m_unloaded = true;
    setProperty("unloaded", true);
    colSelectedSyms.reset();
  }
  return refused;
}

void FQXDgmWnd::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window alive, as WA_DeleteOnClose deletes only after an accepted
  // close.
  if (Form_Unload()) {
    event->ignore();
    return;
  }
  event->accept();
}

// ---- the floating diagram window ---------------------------------------------------------------

FQXDgmWnd2::FQXDgmWnd2(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("FQXDgmWnd2"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(640, 480);
  m_control = addControl(this);
  SubclassDiagramWindow(this);
  loadDiagramForm(this, colSelectedSyms);
  LastWindowState = WindowState();
}

// Covers a window destroyed without a close. After a normal close this is the second call for the
// window, so UnsubclassDiagramWindow has to accept one already released.
FQXDgmWnd2::~FQXDgmWnd2() { UnsubclassDiagramWindow(this); }

QVariant FQXDgmWnd2::selectedSymbols() const { return qx::com::toVariant(colSelectedSyms); }

qint16 FQXDgmWnd2::WindowState() const { return stateOf(this); }

void FQXDgmWnd2::setWindowStateNumber(qint16 number) {
  switch (number) {
    case 1: showMinimized(); break;
    case 2: showMaximized(); break;
    // Clears the two flags without showing the window, whereas the other two cases also make a
    // hidden window visible.
    default: setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
  }
}

void FQXDgmWnd2::Form_Activate() {
  qx::com::ignoreComError([this] {
    WriteLog(QStringLiteral("FQXDgmW2:Form_Activate"));
    commandBarsState().gLastActivatedForm = this;
  });
}

bool FQXDgmWnd2::bRestoreSavedPosition() {
  const QString saved = SavedDiagramWindowPosition();
  if (saved.isEmpty()) {
    HandlePotentialFormMovement_RecordTL();
    return false;
  }
  // Set as soon as any text was saved, even if the fields below turn out unreadable; Form_Resize
  // then saves on a return to normal from any state.
  m_positionKnown = true;
  const QStringList fields = saved.split(u',');
  const bool saving = bSaveWindowPos;
  // Saving is off while the position is applied, so resizes handled during these calls do not
  // overwrite the setting being read. The guard puts the flag back on every return.
  bSaveWindowPos = false;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{bSaveWindowPos, saving};
  if (fields.size() < 4) return false;
  qint32 rect[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    // Fractions are accepted and rounded, so "100.6" gives 101. All four numbers are read before
    // the window is touched, and one bad field leaves it where it was.
    rect[i] = qint32(qRound(fields[i].trimmed().toDouble(&ok)));
    if (!ok) return false;
  }
  setGeometry(rect[0], rect[1], rect[2], rect[3]);
  qx::com::ignoreComError([this] {
    const qx::com::Ptr<qx::com::Object> dialog = qx::com::createObject(kXmlCommandDialogClass);
    qx::com::call(dialog, "CheckWindowPlacement", {qint32(qx::ui::handleOf(this)), 0});
  });
  // Records the corner just applied, so that it is not later taken for a move by the user.
  HandlePotentialFormMovement_RecordTL();
  // Four fields still place the window, but the answer is False. With "100,80,640,480,2" it is
  // placed, then maximised, and the answer is True.
  if (fields.size() < 5) return false;
  bool ok = false;
  const qint16 number = qint16(fields[4].trimmed().toInt(&ok));
  if (!ok) return false;
  setWindowStateNumber(number);
  return true;
}

void FQXDgmWnd2::SaveWindowPos() {
  if (!bSaveWindowPos) return;
  const QRect r = frameGeometry();
  // Remembering the saved corner keeps the next move message from writing the same position again.
  m_recordedCorner = r.topLeft();
  WriteIni(QLatin1String(kWizardSection), QLatin1String(kPositionKey),
           QStringLiteral("%1,%2,%3,%4,%5").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()).arg(WindowState()));
  m_positionKnown = true;
}

void FQXDgmWnd2::HandlePotentialFormMovement_RecordTL() {
  if (WindowState() == 0) m_recordedCorner = frameGeometry().topLeft();
}

void FQXDgmWnd2::HandlePotentialFormMovement_Move(qint32, qint32) {
  // The message's coordinates are not used; the frame's own corner is compared, so a message that
  // did not shift the window writes nothing.
  if (WindowState() != 0) return;
  if (frameGeometry().topLeft() == m_recordedCorner) return;
  SaveWindowPos();
  qx::com::ignoreComError([] { windowCalls().SaveUndoStateInINIFile(); });
}

void FQXDgmWnd2::Form_Resize() {
  const qint16 now = WindowState();
  if (now == 1) {
    commandBarsState().gMenusDirty = true;
    LastWindowState = 1;
    return;
  }
  if (now == 2) {
    qx::com::ignoreComError([] { windowCalls().RegisterDiagramMaximized(true); });
    // The style is looked up once, at the first maximise, so the property must be set before then.
    // The creator's 0x40180 contains 0x80 and counts as a tool window. If the component cannot be
    // made, m_placement stays null and the bounds step is skipped.
    if (!m_toolWindowChecked) {
      m_toolWindowChecked = true;
      m_isToolWindow = property("qxExtendedStyle").toInt() & kToolWindowExStyle;
      qx::com::ignoreComError([this] { m_placement = qx::com::createObject(kXmlCommandDialogClass); });
    }
    if (m_isToolWindow && m_placement) {
      qx::com::ignoreComError([this] {
        QRect r = frameGeometry();
        QVariantList args{qint32(qx::ui::handleOf(this)), 0, 0, 0, 0};
        // The call writes its results back into args: left, top, greatest width and greatest
        // height in places 1 to 4.
        qx::com::call(m_placement, "GetWindowPlacementBounds", args);
        const qint32 left = args[1].toInt(), top = args[2].toInt(), maxW = args[3].toInt(), maxH = args[4].toInt();
        bool reduced = false;
        // With a limit of 1920, a width of 2000 becomes 1920. A window within both limits is not
        // moved at all.
        if (r.width() > maxW) r.setWidth(maxW), reduced = true;
        if (r.height() > maxH) r.setHeight(maxH), reduced = true;
        if (reduced) setGeometry(left, top, r.width(), r.height());
      });
    }
    if (bSaveWindowPos) {
      // Only the text after the last comma changes, so "100,80,640,480,0" becomes
      // "100,80,640,480,2" and the normal rectangle survives for the next restore. With nothing
      // saved yet, nothing is written.
      const QString saved = SavedDiagramWindowPosition();
      const qsizetype comma = saved.lastIndexOf(u',');
      if (comma >= 0)
        WriteIni(QLatin1String(kWizardSection), QLatin1String(kPositionKey), saved.left(comma + 1) + QString::number(now));
    }
  } else if ((LastWindowState == 0 || m_positionKnown) && bSaveWindowPos) {
    // Reached in the normal state. Coming back from minimised or maximised saves only if a
    // position is already known; a resize that began in the normal state needs no such condition.
    SaveWindowPos();
  }
  // Must run before LastWindowState is overwritten below, or the change from 2 to 0 could no
  // longer be seen.
  if (WindowState() == 0 && LastWindowState == 2) qx::com::ignoreComError([] { windowCalls().RegisterDiagramMaximized(false); });
  if (!innerAreaUsable(this)) return;
  m_control->setGeometry(rect());
  commandBarsState().gMenusDirty = true;
  LastWindowState = WindowState();
  qx::com::ignoreComError([] { windowCalls().SaveUndoStateInINIFile(); });
}

void FQXDgmWnd2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void FQXDgmWnd2::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Minimising need not bring a resize event, so the handler is called directly; other state
  // changes reach it through resizeEvent.
  if (event->type() == QEvent::WindowStateChange && isMinimized()) Form_Resize();
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

bool FQXDgmWnd2::Form_Unload() {
  if (m_unloaded) return false;
  const bool refused = unloadDiagramForm(this, QStringLiteral("FQXDGMWnd2"), tbIndex, m_control);
  if (!refused) {
    m_unloaded = true;
    setProperty("unloaded", true);
    colSelectedSyms.reset();
    // Released at once, because the closed window exists until Qt's deferred deletion and should
    // not have its messages handled meanwhile.
    UnsubclassDiagramWindow(this);
  }
  return refused;
}

void FQXDgmWnd2::closeEvent(QCloseEvent* event) {
  if (Form_Unload()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace qx::main
