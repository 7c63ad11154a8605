// QXUI's active diagram window and its external diagram windows on the real main window
// (offscreen), with the program's own services: native diagram windows, the Vox editors'
// generic children (tagged "VOX" + id) with a stand-in editor that may refuse to close, and
// other generic children.
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/ProgramState.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/FGenericMDI.h"
#include "main/shell/FQXMain.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramQXUIServiceCalls.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace qx::main::test {
namespace {

qint32 handleOf(QWidget* w) { return qint32(qx::ui::handleOf(w)); }

// The Vox editor hosted by an external diagram window: answers the close question.
class FakeVoxEditor : public QWidget {
  Q_OBJECT
 public:
  bool closeAnswer = true;
  Q_INVOKABLE bool QueryCloseQXDiagram(const QString&) { return closeAnswer; }
};

class QXUIDiagramWindowsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    state().gServicesEngine = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    previousCalls = setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
    loadWindow();
    form->show();
    ui = qx::com::makePtr<QXUI>();
  }
  void TearDown() override {
    ui = nullptr;
    setQXUIServiceCalls(previousCalls);
    setMainWindowHost(nullptr);
    MainWindowTest::TearDown();
  }
  FQXDgmWnd* addDiagram() {
    auto* window = new FQXDgmWnd;
    form->mdiArea()->addSubWindow(window)->show();
    return window;
  }
  FGenericMDI* addGeneric(const QString& tag, FakeVoxEditor* editor = nullptr) {
    auto* g = new FGenericMDI;
    g->setTag(tag);
    if (editor) g->setCtlUserWithEvents(editor);
    form->mdiArea()->addSubWindow(g)->show();
    return g;
  }
  void activate(QWidget* child) {
    form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    QApplication::processEvents();
  }
  static qint32 controlHandle(FQXDgmWnd* w) { return handleOf(w->QXDgmCtl1()); }

  std::shared_ptr<QXUIServiceCalls> previousCalls;
  qx::com::Ptr<QXUI> ui;
};

TEST_F(QXUIDiagramWindowsTest, TheActiveWindowsDiagramHandle) {
  EXPECT_EQ(ui->GetActiveDiagramWindow(), 0) << "no window";
  FQXDgmWnd* native = addDiagram();
  FGenericMDI* external = addGeneric("VOX4711");
  FGenericMDI* matrix = addGeneric("Matrix 3");

  // A native window answers its control's handle, not its own.
  form->setActiveDiagramForm(native);
  EXPECT_EQ(ui->GetActiveDiagramWindow(), controlHandle(native));
  EXPECT_NE(controlHandle(native), handleOf(native));
  // An external window answers its own handle.
  form->setActiveDiagramForm(external);
  EXPECT_EQ(ui->GetActiveDiagramWindow(), handleOf(external));
  // A diagram form of another kind answers 0, whatever child is active.
  activate(external);
  form->setActiveDiagramForm(matrix);
  EXPECT_EQ(ui->GetActiveDiagramWindow(), 0);
  // Without a diagram form the active MDI child counts.
  form->setActiveDiagramForm(nullptr);
  activate(external);
  EXPECT_EQ(ui->GetActiveDiagramWindow(), handleOf(external));
  activate(native);
  EXPECT_EQ(ui->GetActiveDiagramWindow(), controlHandle(native));
  // Called by name, as the main window's draw-tool click does.
  EXPECT_EQ(qx::com::call(ui, "GetActiveDiagramWindow").toInt(), controlHandle(native));
}

TEST_F(QXUIDiagramWindowsTest, SettingTheActiveWindowByHandle) {
  FQXDgmWnd* native = addDiagram();
  FQXDgmWnd* hidden = addDiagram();
  FGenericMDI* external = addGeneric("VOX12");
  FGenericMDI* plain = addGeneric("Matrix 1");
  hidden->parentWidget()->hide();
  auto* topLevel = new QWidget;  // no parent window

  form->setActiveDiagramForm(native);
  struct Case {
    const char* name;
    qint32 handle;
    QWidget* activeAfter;
    qint32 expected;
  };
  const Case cases[] = {
      {"0 changes nothing", 0, native, 0},
      {"no parent window", handleOf(topLevel), native, 0},
      {"an external window", handleOf(external), external, handleOf(external)},
      {"a native window by its control", controlHandle(native), native, controlHandle(native)},
      {"a hidden window is passed over", controlHandle(hidden), native, controlHandle(native)},
      {"a generic window without an editor", handleOf(plain), plain, 0},
      {"a native window's own handle is no diagram handle", handleOf(native), plain, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qx::com::call(ui, "SetActiveDiagramWindow", {c.handle}).toInt(), c.expected);
    EXPECT_EQ(form->ActiveDiagramForm(), c.activeAfter);
  }
  delete topLevel;
}

TEST_F(QXUIDiagramWindowsTest, ExternalWindowsAreFoundByTheirWholeTag) {
  FGenericMDI* editor = addGeneric("VOX42");
  addGeneric("12VOX");
  addGeneric("VOX12x");
  EXPECT_EQ(ui->FindExternalDiagramByID(42), handleOf(editor));
  EXPECT_EQ(ui->FindExternalDiagramByID(4), 0);
  EXPECT_EQ(ui->FindExternalDiagramByID(12), 0);
}

TEST_F(QXUIDiagramWindowsTest, ClosingOneExternalWindow) {
  EXPECT_FALSE(ui->CloseExternalDiagram(5)) << "none open";
  // The window owns its editor.
  auto* refusing = new FakeVoxEditor;
  refusing->closeAnswer = false;
  addGeneric("VOX5", refusing);
  EXPECT_FALSE(ui->CloseExternalDiagram(5));
  EXPECT_NE(ui->FindExternalDiagramByID(5), 0);
  refusing->closeAnswer = true;
  EXPECT_TRUE(ui->CloseExternalDiagram(5));
  EXPECT_EQ(ui->FindExternalDiagramByID(5), 0);
}

TEST_F(QXUIDiagramWindowsTest, ClosingAllExternalWindows) {
  EXPECT_TRUE(ui->CloseAllExternalDiagrams()) << "none open";
  addGeneric("VOX1", new FakeVoxEditor);
  addGeneric("VOX2", new FakeVoxEditor);
  QPointer<FGenericMDI> other = addGeneric("Matrix 7");
  EXPECT_TRUE(ui->CloseAllExternalDiagrams());
  EXPECT_EQ(ui->FindExternalDiagramByID(1), 0);
  EXPECT_EQ(ui->FindExternalDiagramByID(2), 0);
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->isVisible()) << "other generic windows stay";

  // The walk goes from the last loaded window; "VOX12x" is read as id 12, and while the window
  // of id 12 is still there after a close the walk stops with False (that window refuses).
  auto* refusing = new FakeVoxEditor;
  refusing->closeAnswer = false;
  addGeneric("VOX12", refusing);
  addGeneric("VOX3", new FakeVoxEditor);
  QPointer<FGenericMDI> odd = addGeneric("VOX12x", new FakeVoxEditor);
  EXPECT_FALSE(ui->CloseAllExternalDiagrams());
  EXPECT_TRUE(!odd || !odd->isVisible()) << "the last window was closed first";
  EXPECT_NE(ui->FindExternalDiagramByID(12), 0);
  EXPECT_NE(ui->FindExternalDiagramByID(3), 0) << "the walk stopped at the window read as id 12";
}

}  // namespace
}  // namespace qx::main::test

#include "test_qxui_diagram_windows.moc"
