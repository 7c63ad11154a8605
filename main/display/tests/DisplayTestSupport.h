/*
 * Installs a recording DisplayCalls object for the length of a test and puts the former one back
 * afterwards, since the calls object is shared by the whole process. SetUp builds the docking
 * system over a window owned by the fixture and gives its address to the calls object, through
 * which display code finds it. A test reads the recorded strings or replaces the factory and
 * flags. TearDown runs the other way: forms first, then the dock, then the former calls.
 */
#pragma once
// The fixture of the output-window tests: the program's test fixture (real settings and
// string libraries), a real docking system in a plain main window, and DisplayCalls that
// record the pending selection and hand out a scripted Application.
#include "main/commandbars/QXDockSystem.h"
#include "main/display/DisplayCalls.h"
#include "main/display/frmDisplay.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingPane.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

namespace qx::main::test {

class TestDisplayCalls : public DisplayCalls {
 public:
  QXDockSystem* dock = nullptr;
  QWidget* mainWindow = nullptr;
  QStringList calls;
  qint32 doubleByte = 0;
  std::function<qx::com::Ptr<Application>()> application;
  int yields = 0;

  QXDockSystem* Dock() override {
    // A test without a dock gets a COM error here instead of a null pointer passed on to the
    // display code.
    if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    return dock;
  }
  QWidget* MainWindow() override { return mainWindow; }
  qx::ui::ImageManagerIcons* MainIcons() override { return nullptr; }
  void SetPendingSelection(qint32 major, qint32 minor, qint32 id) override {
    calls << QStringLiteral("SetPendingSelection %1 %2 %3").arg(major).arg(minor).arg(id);
  }
  void SetPendingRefBy(qint32 id) override { calls << QStringLiteral("SetPendingRefBy %1").arg(id); }
  qint32 DoubleByteVersion() override { return doubleByte; }
  qx::com::Ptr<Application> NewApplication() override {
    if (!application) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    return application();
  }
  void WriteStatusLine(const QString& text) override { calls << QStringLiteral("WriteStatusLine ") + text; }
  void DoEvents() override {
    ++yields;
    QCoreApplication::processEvents();
  }
};

class DisplayTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    // setDisplayCalls returns the object it replaces; TearDown needs it to undo the change.
    previous = setDisplayCalls(calls);
    bars = qx::com::makePtr<qx::ui::CommandBars>();
    images = qx::com::makePtr<qx::ui::ImageManager>();
    control = qx::com::makePtr<qx::ui::DockingControl>();
    dock = qx::com::makePtr<QXDockSystem>(&window, bars.get(), images.get());
    dock->Init(control.get());
    calls->dock = dock.get();
    calls->mainWindow = &window;
  }
  void TearDown() override {
    // The forms go while the dock still exists and calls->dock still points to it, so their
    // destruction can use both.
    for (frmDisplay* f : displayForms()) delete f;
    calls->dock = nullptr;
    dock.reset();
    control.reset();
    setDisplayCalls(previous);
    // These two flags are process-wide, so a value set by one test would otherwise reach the next.
    state().gQuietMode = false;
    commandLineOptions().gQAReporting = false;
    MainTest::TearDown();
  }
  // A setting of the default settings file.
  static void writeSetting(const QString& section, const QString& key, const QString& value) {
    qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_WriteSetting", {section, key, value, QString()});
  }
  qint32 displayPanes() const {
    qint32 n = 0;
    for (qx::ui::DockingPane* p : control->panes())
      if ((p->Tag() & 0x7FFF) == PaneTypeOutput) ++n;
    return n;
  }

  std::shared_ptr<TestDisplayCalls> calls = std::make_shared<TestDisplayCalls>();
  std::shared_ptr<DisplayCalls> previous;
  QMainWindow window;
  qx::com::Ptr<qx::ui::CommandBars> bars;
  qx::com::Ptr<qx::ui::ImageManager> images;
  qx::com::Ptr<qx::ui::DockingControl> control;
  qx::com::Ptr<QXDockSystem> dock;
};

}  // namespace qx::main::test
