#include "main/browser/FGeneric.h"

#include "main/browser/BrowserCalls.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/dialogs/ProductImages.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UserControls.h"
#include "platform/ui/WindowHandles.h"

#include <QCloseEvent>

namespace qx::main {
namespace {

constexpr double kMinimumSize = 50;  // twips

// True when the main window is minimised and the form is not floating (a docked pane is hidden
// with the main window; a floating one is still on screen).
bool hiddenWithMainWindow(QWidget* form) {
  if (!browserCalls().MainWindowMinimised()) return false;
  QXDockSystem* dock = mainWindowCalls().MainDock();
  return !(dock && dock->DockingArea(form) == kDockingAreaFloating);
}

}  // namespace

FGeneric::FGeneric(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FGeneric"));
  setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FGeneric"));
  setAttribute(Qt::WA_DeleteOnClose);
}

FGeneric::~FGeneric() {
  Form_Unload();
  // Terminate.
  state().gMenusDirty = true;
}

QWidget* FGeneric::AddUserControl(const QString& progId) {
  QWidget* control = qx::ui::addUserControl(this, progId, QStringLiteral("QXAddinControl"));
  control->setGeometry(rect());
  control->show();
  return control;
}

void FGeneric::Form_Load() {
  SetFormIcon(this, QStringLiteral("QX"), true);
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The localised font is a nicety; the window works without it.
  }
  state().gMenusDirty = true;
}

void FGeneric::Form_Activate() {
  // Errors are ignored; the hidden property-grid work-around (FitHostedControl) has nothing
  // to settle with these controls.
  state().gLastActivatedForm = this;
}

void FGeneric::Form_QueryUnload(qint16& Cancel, qint16) {
  if (state().gProcessingGenericOpen) Cancel = 1;
}

void FGeneric::QueryUnload(QVariant& Cancel, QVariant& UnloadMode) {
  qint16 cancel = qint16(Cancel.toInt());
  Form_QueryUnload(cancel, qint16(UnloadMode.toInt()));
  Cancel = qint32(cancel);
}

void FGeneric::Form_Unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  state().gMenusDirty = true;
}

void FGeneric::Form_Resize() {
  if (!m_ctlUser && !m_ctlUserWithEvents) return;
  if (isMinimized()) return;
  if (hiddenWithMainWindow(this)) return;
  if (qx::ui::twipsX(width()) < kMinimumSize || qx::ui::twipsY(height()) < kMinimumSize) return;
  if (auto* user = qobject_cast<QWidget*>(m_ctlUser.data())) user->setGeometry(rect());
  if (m_ctlUserWithEvents) m_ctlUserWithEvents->setGeometry(rect());
}

void FGeneric::ctlUserWithEvents_ObjectEvent(const QString&) {}

void FGeneric::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void FGeneric::closeEvent(QCloseEvent* event) {
  qint16 cancel = 0;
  Form_QueryUnload(cancel, 0);
  if (cancel != 0) {
    event->ignore();
    return;
  }
  Form_Unload();
  event->accept();
}

}  // namespace qx::main
