/*
 * Runs a docking system against recording fakes, so that tests can compare the calls it made.
 * SetUp registers the services before rebuild creates the control and the docking system bound to
 * it, and TearDown lets go of that system before it deletes the forms and takes the registration
 * back. The forms count their own unload queries and closes.
 */
#include "main/commandbars/tests/DockTestSupport.h"

#include "platform/ui/WindowHandles.h"

#include <QCloseEvent>

namespace qx::main::test {

TestForm::TestForm(const QString& caption, int width, int height) {
  setWindowTitle(caption);
  resize(width, height);
}

void TestForm::QueryUnload(QVariant& Cancel, QVariant& UnloadMode) {
  ++queries;
  lastUnloadMode = UnloadMode;
  if (refuseUnload) Cancel = true;
}

void TestForm::closeEvent(QCloseEvent* event) {
  ++unloads;
  if (onUnload) onUnload();
  event->accept();
}

void FakeDockServices::ExecuteMacro(const QString& macroName, QVariantList* arguments) {
  // Rendered before the macro hook can change the arguments, so the record shows what the caller
  // passed: "-" for a null list, "[]" for an empty one.
  QString args = QStringLiteral("-");
  if (arguments) {
    QStringList parts;
    for (const QVariant& a : *arguments) parts << a.toString();
    args = QLatin1Char('[') + parts.join(QLatin1Char('|')) + QLatin1Char(']');
  }
  if (macro) macro(macroName, arguments);
  record(QStringLiteral("ExecuteMacro %1 %2").arg(macroName, args));
}

void DockTest::SetUp() {
  MainTest::SetUp();
  setDockServices(services);
  window.resize(1000, 700);
  bars = qx::com::makePtr<qx::ui::CommandBars>();
  images = qx::com::makePtr<qx::ui::ImageManager>();
  rebuild();
}

void DockTest::TearDown() {
  dock.reset();
  control.reset();
  // The QPointer is null once its form has been destroyed, so a form that went earlier is not
  // deleted twice.
  for (const QPointer<QWidget>& f : forms) delete f.data();
  forms.clear();
  setDockServices(nullptr);
  MainTest::TearDown();
}

void DockTest::rebuild(const QString& layout) {
  control = qx::com::makePtr<qx::ui::DockingControl>();
  dock = qx::com::makePtr<QXDockSystem>(&window, bars.get(), images.get());
  dock->Init(control.get());
  dock->SetState(layout);
}

QString DockTest::layoutWith(const QList<qint32>& tags) {
  // Only the saved text leaves this temporary control: tags 7 and 9 give panes 1 and 2.
  qx::com::Ptr<qx::ui::DockingControl> c = qx::com::makePtr<qx::ui::DockingControl>();
  qint32 id = 0;
  for (qint32 tag : tags) {
    qx::ui::DockingPane* p = c->createPane(++id, 200, 300, qx::ui::DockSide::Right);
    p->setTag(tag);
    p->setTitle(QStringLiteral("Pane %1").arg(id));
  }
  return c->saveState();
}

TestForm* DockTest::form(const QString& caption, int width, int height) {
  auto* f = new TestForm(caption, width, height);
  forms << f;
  return f;
}

QWidget* DockTest::hosted(qint32 id) const {
  qx::ui::DockingPane* p = pane(id);
  return p ? qx::ui::windowFromHandle(qx::ui::HWND(p->Handle())) : nullptr;
}

}  // namespace qx::main::test
