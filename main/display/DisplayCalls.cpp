/*
 * Forwards the display windows' requests to the main window, the main toolbar, the notification
 * shell and the Application object, through one replaceable object in a shared slot. Callers reach
 * it by displayCalls(); setDisplayCalls swaps it and hands back the former one, so that it can be
 * put back later. The slot always holds an object, so displayCalls() dereferences it without a
 * test.
 */
#include "main/display/DisplayCalls.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXToolbar.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/imf/IQXImf.h"
#include "main/objectmodel/NotificationShell.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace qx::main {

QXDockSystem* DisplayCalls::Dock() {
  QXDockSystem* dock = mainWindowCalls().MainDock();
  // Raised here, so callers can use the result without a null test, unlike that of MainWindow or
  // MainIcons.
  if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return dock;
}

QWidget* DisplayCalls::MainWindow() {
  // The main window's class stands on the shell's floor: it is found by its class name.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("qx::main::FQXMain")) return w;
  return nullptr;
}

qx::ui::ImageManagerIcons* DisplayCalls::MainIcons() {
  QXToolbar* toolbar = mainToolbarCalls().MainToolbar();
  if (!toolbar || !toolbar->m_objToolBar()) return nullptr;
  return toolbar->m_objToolBar()->Icons();
}

void DisplayCalls::SetPendingSelection(qint32 major, qint32 minor, qint32 id) {
  notificationShell().SetPendingSelection(major, minor, id);
}

void DisplayCalls::SetPendingRefBy(qint32 id) { notificationShell().SetPendingRefBy(id); }

qint32 DisplayCalls::DoubleByteVersion() {
  qint32 version = 0;
  CreateIQXImf()->QXIsDoubleByteVersion(version);
  return version;
}

qx::com::Ptr<Application> DisplayCalls::NewApplication() {
  return qx::com::makePtr<Application>();
}

void DisplayCalls::WriteStatusLine(const QString& text) {
  Application* application = objectModelState().gApplication.get();
  if (!application) return;
  // Whatever the callee does to this copy, the caller's text stays unchanged.
  QString shown = text;
  application->WriteStatusLine(shown);
}

// The program installs the history module's captions (ProgramDisplayCalls); without them a
// header row shows the bare value.
QString DisplayCalls::OptionButtonColumnCaption(qint32 value) { return QString::number(value); }
QString DisplayCalls::MergeChangeColumnCaption(qint32 value) { return QString::number(value); }

// Handlers run inside this call, so the caller's own state may have changed when it returns.
void DisplayCalls::DoEvents() { QCoreApplication::processEvents(); }

namespace {
std::shared_ptr<DisplayCalls>& installed() {
  static std::shared_ptr<DisplayCalls> calls = std::make_shared<DisplayCalls>();
  return calls;
}
}  // namespace

// The reference holds only while this object stays installed; fetch it anew after setDisplayCalls.
DisplayCalls& displayCalls() { return *installed(); }

std::shared_ptr<DisplayCalls> setDisplayCalls(std::shared_ptr<DisplayCalls> calls) {
  // Taken before the slot is overwritten; it keeps the former object alive for the caller.
  std::shared_ptr<DisplayCalls> previous = installed();
  installed() = calls ? std::move(calls) : std::make_shared<DisplayCalls>();
  return previous;
}

}  // namespace qx::main
