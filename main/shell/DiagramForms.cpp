#include "DiagramForms.h"

#include "DiagramWindowCallbacks.h"
#include "SettingsAccess.h"

#include "DiagramView.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace qx::main {
namespace {

constexpr const char* kWizardSection = "Wizard";
constexpr const char* kPositionKey = "ExtDgmWnd";

qx::engine::DiagramView* addControl(QWidget* form) {
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* control = new qx::engine::DiagramView(form);
  control->setObjectName(QStringLiteral("QXDgmCtl1"));
  layout->addWidget(control);
  form->setFocusProxy(control);
  return control;
}

qint32 windowStateNumber(const QWidget* w) {
  if (w->isMinimized()) return 1;
  if (w->isMaximized()) return 2;
  return 0;
}

}  // namespace

QString SavedDiagramWindowPosition() {
  return GetIni(QLatin1String(kWizardSection), QLatin1String(kPositionKey)).left(1024);
}

FQXDgmWnd::FQXDgmWnd(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FQXDgmWnd"));
  setAttribute(Qt::WA_DeleteOnClose);
  m_control = addControl(this);
  resize(640, 480);
}

FQXDgmWnd2::FQXDgmWnd2(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("FQXDgmWnd2"));
  setAttribute(Qt::WA_DeleteOnClose);
  m_control = addControl(this);
  resize(640, 480);
  SubclassDiagramWindow(this);
}

FQXDgmWnd2::~FQXDgmWnd2() { UnsubclassDiagramWindow(this); }

bool FQXDgmWnd2::bRestoreSavedPosition() {
  const QStringList fields = SavedDiagramWindowPosition().split(u',');
  if (fields.size() < 4) return false;
  const bool saving = bSaveWindowPos;
  bSaveWindowPos = false;
  bool ok[4] = {};
  const qint32 l = fields[0].toInt(&ok[0]), t = fields[1].toInt(&ok[1]), w = fields[2].toInt(&ok[2]),
               h = fields[3].toInt(&ok[3]);
  if (ok[0] && ok[1] && ok[2] && ok[3] && w > 0 && h > 0) {
    move(l, t);
    resize(w, h);
  }
  const qint32 windowState = fields.value(4).toInt();
  if (windowState == 2) showMaximized();
  bSaveWindowPos = saving;
  return true;
}

void FQXDgmWnd2::HandlePotentialFormMovement_Move(qint32, qint32) { SaveWindowPos(); }

void FQXDgmWnd2::SaveWindowPos() {
  if (!bSaveWindowPos) return;
  const QRect r = frameGeometry();
  WriteIni(QLatin1String(kWizardSection), QLatin1String(kPositionKey),
           QStringLiteral("%1,%2,%3,%4,%5").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()).arg(windowStateNumber(this)));
}

void FQXDgmWnd2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SaveWindowPos();
}

}  // namespace qx::main
