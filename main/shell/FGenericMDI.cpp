/*
 * Carries the child window from its first show to its close, around a control that other code
 * makes and attaches. The first show runs the load steps once, attaching a control connects its
 * events and sizes it, and a close request is put to the control before the unload steps run. The
 * Tag decides which question the control is asked and which shared active-form pointer is cleared.
 * Loading, unloading and a late attachment call the main window's
 * MDIChild_ActivateDeactivateTests, which may find no main window and is then skipped.
 */
#include "main/shell/FGenericMDI.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/MainStrings.h"
#include "main/dialogs/ProductImages.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/ShellState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"

#include <QCloseEvent>

namespace qx::main {
namespace {

constexpr qint32 kStringMatrixTag = 55908;
constexpr int kMinimumSize = 50;

FQXMain* mainForm() { return state().gMainForm.data(); }

// A failed call is dropped on purpose: the window opens or closes whether or not the engine could
// be told.
void tellEngine(const char* member, QWidget* form) {
  try {
    qx::com::call(state().gServicesEngine, member, {qint32(qx::ui::handleOf(form))});
  } catch (const qx::com::ComError&) {
  }
}

// A prefix test, so a tag may carry more text after the string and still count as a matrix tag.
bool isMatrixTag(const QString& tag) { return tag.startsWith(LocalString(kStringMatrixTag)); }
bool isVoxTag(const QString& tag) { return tag.left(3) == u"VOX"; }

}  // namespace

bool IsBrowserChildForm(const QWidget* form) {
  return form && qx::ui::windowClassName(qx::ui::handleOf(const_cast<QWidget*>(form))) == u"FGeneric";
}

FGenericMDI::FGenericMDI(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FGenericMDI"));
  setAttribute(Qt::WA_DeleteOnClose);
}

FGenericMDI::~FGenericMDI() { commandBarsState().gMenusDirty = true; }

// Tries the property as a plain QObject pointer first, then as a COM reference. A property that
// yields neither falls back to the control, so the result is null only when the control is null.
QObject* FGenericMDI::hostedObject(QObject* control) {
  if (!control) return nullptr;
  const QVariant inner = control->property("object");
  if (inner.isValid()) {
    if (QObject* o = inner.value<QObject*>()) return o;
    if (QObject* o = qx::com::toObjectRef(inner).get()) return o;
  }
  return control;
}

// Connects no events. Once set, this control takes precedence over ctlUserWithEvents in
// fitControl.
void FGenericMDI::setCtlUser(QObject* control) {
  m_ctlUser = control;
  fitControl();
}

void FGenericMDI::setCtlUserWithEvents(QWidget* control) {
  // The old connection goes first, so a replaced control can no longer reach ObjectEvent; passing
  // null just detaches.
  m_controlEvents.disconnect();
  m_ctlUserWithEvents = control;
  if (QObject* hosted = hostedObject(control))
    m_controlEvents = qx::com::connectEventHandler(hosted, this, [this](const QString& event, QVariantList&) {
      ObjectEvent(event);
    });
  // Qt hides a widget when its parent changes, so show() has to come after this.
  if (control && control->parentWidget() != this) control->setParent(this);
  if (control) control->show();
  fitControl();
  // An editor or matrix attached after the window became the active child (the window shows
  // before its control is made): the main window takes it up now, not only when the user next
  // switches windows.
  ShellState& s = shellState();
  // Works only if the Tag was set before the control: setTag itself starts no re-check.
  if (control && (isVoxTag(m_tag) || isMatrixTag(m_tag)) && s.gPrevActiveChild.get() == this) {
    s.gPrevActiveChild.set(nullptr);
    if (FQXMain* main = mainForm()) main->MDIChild_ActivateDeactivateTests();
  }
}

void FGenericMDI::Form_Load() {
  // Each later show comes through showEvent again, and the engine must hear of the opening once.
  if (m_loaded) return;
  m_loaded = true;
  SetFormIcon(this, QStringLiteral("QX"), true);
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp", {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
  }
  commandBarsState().gMenusDirty = true;
  tellEngine("ChildWindowOpened", this);
  if (FQXMain* main = mainForm()) main->MDIChild_ActivateDeactivateTests();
}

void FGenericMDI::Form_Activate() { commandBarsState().gLastActivatedForm = this; }

void FGenericMDI::Form_QueryUnload(qint16& Cancel, qint16) {
  qx::ui::Timer* timer = mainForm() ? mainForm()->MenuTimer() : nullptr;
  const bool timerWasOn = timer && timer->isActive();
  // The menu timer is held while the control is asked, as the answer may take a dialog and its
  // event loop. It is started again below only if it was running before.
  if (timer) timer->stop();
  try {
    // Tested first, so during a generic open the control is not asked at all.
    if (objectModelState().gProcessingGenericOpen) {
      Cancel = 1;
    } else if (isMatrixTag(m_tag) && m_ctlUserWithEvents) {
      // The control answers by writing into this variant, which is passed by reference and copied
      // back afterwards.
      QVariant cancel = qint32(Cancel);
      qx::com::call(hostedObject(m_ctlUserWithEvents), "QueryUnload", {qx::com::byRef(cancel)});
      Cancel = qint16(cancel.toInt());
    } else if (isVoxTag(m_tag) && m_ctlUserWithEvents && hostedObject(m_ctlUserWithEvents)) {
      // The text after the three-letter prefix is the argument: the tag "VOX42" asks about "42". A
      // false answer refuses the close.
      const QVariant answer = qx::com::call(hostedObject(m_ctlUserWithEvents), "QueryCloseQXDiagram", {m_tag.mid(3)});
      if (!answer.toBool()) Cancel = 1;
    }
  } catch (const qx::com::ComError&) {
    // The control could not be asked: what Cancel holds stands.
  }
  if (Cancel != 0) {
    // Brings any nonzero answer, such as -1, to the single value 1.
    Cancel = 1;
    shellState().gCloseRefused = true;
  }
  if (timerWasOn && timer) timer->start();
}

void FGenericMDI::Form_Unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  // The shared pointers are cleared before the engine and the main window are called, so neither
  // call finds this closing window in them.
  if (isMatrixTag(m_tag)) commandsState().gActiveMatrixForm = nullptr;
  if (isVoxTag(m_tag)) commandsState().gActiveEditorChild = nullptr;
  tellEngine("ChildWindowClosed", this);
  commandBarsState().gMenusDirty = true;
  // The window is gone for the check that follows.
  hide();
  if (QWidget* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow")) frame->hide();
  setProperty("unloaded", true);
  if (FQXMain* main = mainForm()) main->MDIChild_ActivateDeactivateTests();
}

void FGenericMDI::ObjectEvent(const QString& eventName) {
  if (eventName != u"UpdateMenus") return;
  // Both tests run, so with both pointers set the kind ends as 3.
  if (commandsState().gActiveMatrixForm) {
    commandsState().gActivatedChildKind = 2;
    commandBarsState().gMenusDirty = true;
  }
  if (commandsState().gActiveEditorChild) {
    commandsState().gActivatedChildKind = 3;
    commandBarsState().gMenusDirty = true;
  }
}

void FGenericMDI::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Form_Load();
}

void FGenericMDI::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitControl();
}

// Leaves the control's last geometry alone while the window or main window is minimised or either
// side is under 50 pixels: 49 by 300 changes nothing, 50 by 300 resizes. A ctlUser that is no
// widget is left unsized.
void FGenericMDI::fitControl() {
  QWidget* userWidget = qobject_cast<QWidget*>(m_ctlUser.data());
  if (!m_ctlUser && !m_ctlUserWithEvents) return;
  const QWidget* frame = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
  if (frame->isMinimized() || (mainForm() && mainForm()->isMinimized())) return;
  if (width() < kMinimumSize || height() < kMinimumSize) return;
  if (m_ctlUser) {
    if (userWidget) userWidget->setGeometry(rect());
    return;
  }
  m_ctlUserWithEvents->setGeometry(rect());
}

void FGenericMDI::closeEvent(QCloseEvent* event) {
  qint16 cancel = 0;
  Form_QueryUnload(cancel, 0);
  if (cancel != 0) {
    event->ignore();
    return;
  }
  // Runs before the event is accepted, while the window still exists; WA_DeleteOnClose then has Qt
  // delete it.
  Form_Unload();
  event->accept();
}

}  // namespace qx::main
