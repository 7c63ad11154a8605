/*
 * Opens diagram windows for the engine, finds them again by handle, and lists the program's loaded
 * forms. A new window gives the engine the handle of its diagram control, not its own, so the
 * later lookup compares both handles of each form. The form list is rebuilt on every call from the
 * MDI area, the top-level windows and the docked panes, and it also serves to find a window whose
 * rectangle a floating one can take. One event filter, shared by the forms that install it, passes
 * their moves on.
 */
#include "main/shell/DiagramWindowCallbacks.h"

#include "main/shell/DiagramForms.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/MainWindowServices.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/ShellState.h"

#include "platform/com/ComError.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowStyle.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMoveEvent>

namespace qx::main {
namespace {

constexpr quint32 kFloatingStyle = 0x94CF1100u;

QString classOf(const QWidget* w) { return qx::ui::windowClassName(qx::ui::handleOf(const_cast<QWidget*>(w))); }

FQXMain* mainForm() { return state().gMainForm.data(); }

// The window rectangle of the first MDI diagram or generic MDI window, or of an empty MDI
// child shown for the purpose and closed again.
QRect referenceRectangle(FQXMain* main) {
  for (QWidget* form : LoadedForms()) {
    const QString cls = classOf(form);
    // FQXDgmWnd2 is not accepted, so a floating window does not serve as the reference for the
    // next one.
    if (cls != u"FQXDgmWnd" && cls != u"FGenericMDI") continue;
    // The parent of an MDI form is its sub window, frame and title bar included; the form alone
    // would give only the inner area.
    QWidget* frame = form->parentWidget() ? form->parentWidget() : form;
    return QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
  }
  if (!main || !main->mdiArea()) return QRect(100, 100, 640, 480);
  auto* child = new QWidget;
  child->setObjectName(QStringLiteral("fEmptyMDIChild"));
  QMdiSubWindow* sub = main->mdiArea()->addSubWindow(child);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->show();
  // Read after show(), when the MDI area has placed the child, and before close(), which gives it
  // up for deletion.
  const QRect r(sub->mapToGlobal(QPoint(0, 0)), sub->size());
  sub->hide();
  sub->close();
  QCoreApplication::processEvents();
  return r;
}

class MoveReporter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Move)
      if (auto* form = qobject_cast<FQXDgmWnd2*>(watched)) {
        const QPoint p = static_cast<QMoveEvent*>(event)->pos();
        form->HandlePotentialFormMovement_Move(p.x(), p.y());
      }
    // False lets the event go on to the form: the filter only listens.
    return false;
  }
};

MoveReporter& moveReporter() {
  // Installing and removing must name the same object, hence the single instance, built at first
  // use.
  static MoveReporter reporter;
  return reporter;
}

}  // namespace

QList<QWidget*> LoadedForms() {
  QList<QWidget*> forms;
  FQXMain* main = mainForm();
  if (main) {
    forms << main;
    if (main->mdiArea())
      for (QMdiSubWindow* sub : main->mdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget()) forms << sub->widget();
  }
  // This walk can meet forms already listed, so each is checked against the list; popup menus are
  // top-level windows too and are left out.
  for (qx::ui::HWND h : qx::ui::topLevelWindows()) {
    QWidget* w = qx::ui::windowFromHandle(h);
    if (w && w != main && !forms.contains(w) && !w->inherits("QMenu")) forms << w;
  }
  // The forms docked in the main window's panes are no top-level windows.
  if (main && main->ctlDockingPane())
    for (qx::ui::DockingPane* pane : main->ctlDockingPane()->panes()) {
      QWidget* w = qx::ui::windowFromHandle(qx::ui::HWND(pane->Handle()));
      if (w && !forms.contains(w)) forms << w;
    }
  return forms;
}

qint32 DiagramControlHandle(QWidget* form) {
  qx::engine::DiagramView* control = DiagramControlOf(form);
  return control ? qint32(qx::ui::handleOf(control)) : 0;
}

bool IsDiagramForm(const QWidget* form) {
  if (!form) return false;
  const QString cls = classOf(form);
  return cls == u"FQXDgmWnd" || cls == u"FQXDgmWnd2";
}

bool IsFloatingDiagramForm(const QWidget* form) { return form && classOf(form) == u"FQXDgmWnd2"; }

qint32 OpenDiagramWindowCallback(qint32* hwnd, qint32 diagramType, qint32 flags) {
  ShellState& s = shellState();
  FQXMain* main = mainForm();
  QWidget* window = nullptr;
  qx::engine::DiagramView* control = nullptr;
  // Only this bit is tested: flags 3 gives a floating window just as 2 does.
  if (flags & kFloatingDiagramWindow) {
    const QRect reference = referenceRectangle(main);
    auto* form = new FQXDgmWnd2(main);
    qx::ui::setWindowStyle(qx::ui::handleOf(form), kFloatingStyle);
    form->setProperty("qxExtendedStyle", kFloatingDiagramExStyle);
    // The reference rectangle counts only while no position is saved; the restore below is called
    // either way.
    if (SavedDiagramWindowPosition().isEmpty()) form->setGeometry(reference);
    form->bRestoreSavedPosition();
    form->hide();
    form->show();
    form->update();
    form->bSaveWindowPos = true;
    window = form;
    control = form->QXDgmCtl1();
  } else {
    auto* form = new FQXDgmWnd;
    // Without an MDI area the form gets no parent and shows as a window of its own.
    if (main && main->mdiArea()) main->mdiArea()->addSubWindow(form);
    window = form;
    control = form->QXDgmCtl1();
  }
  try {
    window->show();
  } catch (const qx::com::ComError& e) {
    ShowMessage(LocalString(30) + QString::number(e.number()) + QStringLiteral("\r\n") + e.description(),
                qx::win::vbCritical, QString());
  }
  *hwnd = qint32(qx::ui::handleOf(control));
  window->setProperty("tbType", diagramType);
  // Counted before it is read: after two windows the next gets tbIndex 3. The count is not lowered
  // here, so numbers do not shift.
  s.gDiagramWindowCount += 1;
  window->setProperty("tbIndex", s.gDiagramWindowCount);
  return 0;
}

qint32 FindWindowCallback(qint32 hwnd) {
  const QList<QWidget*> forms = LoadedForms();
  for (QWidget* form : forms) {
    // Both handles are narrowed to 32 bits just as OpenDiagramWindowCallback narrows the one it
    // answers, so the values compare equal.
    if (qint32(qx::ui::handleOf(form)) != hwnd && DiagramControlHandle(form) != hwnd) continue;
    if (form->isEnabled()) {
      // activateWindow acts on the top-level window, which for an MDI child is the main window;
      // the child itself has to be activated through its area.
      if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
      else
        form->activateWindow();
      form->setFocus(Qt::OtherFocusReason);
      mainWindowServices().ApplyPendingToolUpdates();
      QCoreApplication::processEvents();
    }
    if (FQXMain* main = mainForm()) main->setActiveDiagramForm(form);
    break;
  }
  return 0;
}

// Installing twice on one form does not double the reports, as Qt holds a filter object once per
// watched object.
void SubclassDiagramWindow(QWidget* form) { form->installEventFilter(&moveReporter()); }

void UnsubclassDiagramWindow(QWidget* form) { form->removeEventFilter(&moveReporter()); }

}  // namespace qx::main
