// QXUI's active diagram window and its external diagram windows on the real main window
// (offscreen), with the program's own services: native diagram windows, the Vox editors'
// generic children (tagged "VOX" + id) with a stand-in editor that may refuse to close, and
// other generic children.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/ProgramState.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/FGenericMDI.h"
#include "main/shell/FQXMain.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/StandInControls.h"
#include "platform/ui/UserControls.h"
#include "platform/ui/VoxEditor.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace qx::main::test {
namespace {

// QXUI's calls take and return window handles as qint32, so the toolkit's handle is narrowed to
// that type once here and both sides of a comparison match.
qint32 handleOf(QWidget* w) { return qint32(qx::ui::handleOf(w)); }

// The Vox editor hosted by an external diagram window: answers the close question.
class FakeVoxEditor : public QWidget {
  Q_OBJECT
 public:
  // Read afresh at each close question, so a test can refuse one close and allow the next with the
  // same editor.
  bool closeAnswer = true;
  Q_INVOKABLE bool QueryCloseQXDiagram(const QString&) { return closeAnswer; }
};

class QXUIDiagramWindowsTest : public MainWindowTest {
 protected:
  // The base set-up runs first, and the host and service calls are installed before the window is
  // loaded and the QXUI object made. The setter hands back the earlier service calls, which are
  // kept for TearDown.
  void SetUp() override {
    MainWindowTest::SetUp();
    state().gServicesEngine = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    previousCalls = setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
    loadWindow();
    form->show();
    ui = qx::com::makePtr<QXUI>();
  }
  // Undoes SetUp from the end: the QXUI object is released while its service calls are still
  // installed, and the base fixture is torn down last.
  void TearDown() override {
    ui = nullptr;
    setQXUIServiceCalls(previousCalls);
    setMainWindowHost(nullptr);
    MainWindowTest::TearDown();
  }
  // addSubWindow wraps the form in a QMdiSubWindow, which becomes its parent and owner, so callers
  // get the inner form and must not delete it.
  FQXDgmWnd* addDiagram() {
    auto* window = new FQXDgmWnd;
    form->mdiArea()->addSubWindow(window)->show();
    return window;
  }
  // The tag and the optional editor are set before the window is shown. Without an editor the
  // window is a generic child with only a tag.
  FGenericMDI* addGeneric(const QString& tag, FakeVoxEditor* editor = nullptr) {
    auto* g = new FGenericMDI;
    g->setTag(tag);
    if (editor) g->setCtlUserWithEvents(editor);
    form->mdiArea()->addSubWindow(g)->show();
    return g;
  }
  // The MDI area activates its sub-windows, not the forms inside them, hence the step to the
  // parent. Pending events are then processed so that the activation has taken effect before the
  // caller checks it.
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
  // Keeps the check above meaningful: if both handles were equal, it could not tell the control's
  // handle from the window's.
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
  // Hides the surrounding sub-window, which makes the form inside it invisible as well.
  hidden->parentWidget()->hide();
  auto* topLevel = new QWidget;  // no parent window

  form->setActiveDiagramForm(native);
  struct Case {
    const char* name;
    qint32 handle;
    QWidget* activeAfter;
    qint32 expected;
  };
  // The rows run in order on one window and build on each other: the last expects the generic
  // window to be active only because the row before activated it. The expected answer is not
  // simply the handle asked for. The hidden window's row gets the handle of the native window that
  // stays active, while 0 and the parentless window get 0 although a native window is active.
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
  // Nothing owns this widget, so the test deletes it, and only after the loop, because the table
  // holds its handle.
  delete topLevel;
}

TEST_F(QXUIDiagramWindowsTest, ExternalWindowsAreFoundByTheirWholeTag) {
  FGenericMDI* editor = addGeneric("VOX42");
  addGeneric("12VOX");
  addGeneric("VOX12x");
  EXPECT_EQ(ui->FindExternalDiagramByID(42), handleOf(editor));
  // 4 is only the beginning of the id in "VOX42". Likewise 12 below occurs in both "12VOX" and
  // "VOX12x", but neither tag equals "VOX12".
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
  // A refused close must leave the window open and still findable by its id.
  EXPECT_NE(ui->FindExternalDiagramByID(5), 0);
  refusing->closeAnswer = true;
  // The editor goes with its window, so the pointer to it must not be used after this close.
  EXPECT_TRUE(ui->CloseExternalDiagram(5));
  EXPECT_EQ(ui->FindExternalDiagramByID(5), 0);
}

TEST_F(QXUIDiagramWindowsTest, ClosingAllExternalWindows) {
  // With nothing open, closing all succeeds, whereas closing one given id answers False.
  EXPECT_TRUE(ui->CloseAllExternalDiagrams()) << "none open";
  addGeneric("VOX1", new FakeVoxEditor);
  addGeneric("VOX2", new FakeVoxEditor);
  // The QPointer becomes null if the window is deleted, so the assertion below can detect that
  // before the pointer is dereferenced.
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
  // The order of loading matters here: this window comes last and is therefore met first, ahead of
  // VOX3 and VOX12. Its own editor agrees to close, but a search for id 12 needs the whole tag
  // "VOX12" and so still finds the refusing window.
  QPointer<FGenericMDI> odd = addGeneric("VOX12x", new FakeVoxEditor);
  EXPECT_FALSE(ui->CloseAllExternalDiagrams());
  // Either outcome counts as closed, since the window may already be deleted or only hidden at
  // this point.
  EXPECT_TRUE(!odd || !odd->isVisible()) << "the last window was closed first";
  EXPECT_NE(ui->FindExternalDiagramByID(12), 0);
  EXPECT_NE(ui->FindExternalDiagramByID(3), 0) << "the walk stopped at the window read as id 12";
}

// Opening external diagrams: the program's generic MDI child with the Vox editors' stand-in.
class QXUIExternalDiagramTest : public QXUIDiagramWindowsTest {
 protected:
  void SetUp() override {
    QXUIDiagramWindowsTest::SetUp();
    previousNeighbours = setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    // The flag is raised only while the Application object is made and lowered straight after, so
    // the tests do not run with a creation seemingly under way.
    objectModelState().gCreatingMainApplication = true;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    objectModelState().gCreatingMainApplication = false;
  }
  // The command line and the control registrations are reset here rather than in the tests that
  // change them, so a test that ends early at a failed assertion leaves nothing behind for the
  // next.
  void TearDown() override {
    objectModelState().gApplication = nullptr;
    state().gCommandLine.clear();
    qx::ui::registerStandInControls();
    setPaneNeighbours(previousNeighbours);
    QXUIDiagramWindowsTest::TearDown();
  }
  // The tests expect 0 for a window opened or already open, 1 without an application and 4 when
  // there is no editor. A 0 also comes back when the open is skipped during an object model open,
  // so the code alone does not prove that a window exists.
  qint32 open(qint32 id, qint32& hwnd, bool readOnly = false) {
    return ui->OpenExternalDiagram("Process Diagram", "Main flow", id, readOnly, hwnd);
  }
  FGenericMDI* windowOf(qint32 id) {
    return qobject_cast<FGenericMDI*>(qx::ui::windowFromHandle(qx::ui::HWND(ui->FindExternalDiagramByID(id))));
  }
  // Both state flags and the mouse pointer must be back to normal after an open, whether it
  // succeeded or failed.
  void expectRestored() {
    EXPECT_FALSE(objectModelState().gProcessingGenericOpen);
    EXPECT_FALSE(objectModelState().gCreatingHostedWindow);
    EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbDefault);
  }
  std::shared_ptr<PaneNeighbours> previousNeighbours;
};

TEST_F(QXUIExternalDiagramTest, TheWindowTitle) {
  const QString mark = " (read-only)";
  EXPECT_EQ(QXUI::ExternalDiagramTitle("Process Diagram", "Main flow", true), "Main flow (Process Diagram)" + mark);
  EXPECT_EQ(QXUI::ExternalDiagramTitle("Process Diagram", "Main flow", false), "Main flow (Process Diagram)");
  // With an empty first argument the brackets disappear too, while the read-only mark is still
  // added.
  EXPECT_EQ(QXUI::ExternalDiagramTitle("", "Main flow", true), "Main flow" + mark);
  EXPECT_EQ(QXUI::ExternalDiagramTitle("", "Main flow", false), "Main flow");
}

TEST_F(QXUIExternalDiagramTest, OpeningAndOpeningAgain) {
  qint32 hwnd = 0;
  ASSERT_EQ(open(4711, hwnd, true), 0);
  FGenericMDI* window = windowOf(4711);
  ASSERT_TRUE(window);
  EXPECT_EQ(hwnd, handleOf(window));
  EXPECT_EQ(window->Tag(), "VOX4711");
  EXPECT_EQ(window->windowTitle(), "Main flow (Process Diagram) (read-only)");
  EXPECT_EQ(window->Title(), window->windowTitle());
  EXPECT_TRUE(window->isVisible());
  auto* editor = qobject_cast<qx::ui::VoxEditor*>(window->ctlUserWithEvents());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->objectName(), "QXAddinControl");
  EXPECT_EQ(editor->diagramId(), 4711) << "the editor opened the diagram";
  expectRestored();

  // Open already: focused, the handle argument left alone, no second window.
  addGeneric("Matrix 2");
  // -1 serves as a marker: if it is still there after the call, the argument was not written.
  qint32 again = -1;
  EXPECT_EQ(open(4711, again), 0);
  EXPECT_EQ(again, -1);
  EXPECT_EQ(windowOf(4711), window);
  // Counts the sub-windows directly, because the search by id returns a single handle and would
  // not reveal a duplicate.
  const auto subs = form->mdiArea()->subWindowList();
  EXPECT_EQ(std::count_if(subs.begin(), subs.end(),
                          [](QMdiSubWindow* s) { return s->widget() && s->widget()->property("Tag") == "VOX4711"; }),
            1);
  EXPECT_TRUE(ui->CloseExternalDiagram(4711));
}

TEST_F(QXUIExternalDiagramTest, NothingIsOpenedWithoutAnApplicationOrDuringAnObjectModelOpen) {
  qint32 hwnd = -1;
  objectModelState().gApplication = nullptr;
  EXPECT_EQ(open(5, hwnd), 1);
  objectModelState().gCreatingMainApplication = true;
  objectModelState().gApplication = qx::com::makePtr<Application>();
  objectModelState().gCreatingMainApplication = false;
  ui->QXIsBusy(QXISBUSY_PROCESSINGOBJMODELDGMOPEN);
  EXPECT_EQ(open(5, hwnd), 0);
  ui->QXIsBusy(QXISBUSY_DONEPROCESSINGOBJMODELDGMOPEN);
  // Checked once for both attempts: neither the failed open nor the skipped one wrote to the
  // handle argument.
  EXPECT_EQ(hwnd, -1);
  EXPECT_EQ(ui->FindExternalDiagramByID(5), 0);
}

TEST_F(QXUIExternalDiagramTest, WithNoVoxTheWindowStaysWithoutAnEditor) {
  state().gCommandLine = "-novox";
  qint32 hwnd = 0;
  EXPECT_EQ(open(6, hwnd), 4);
  FGenericMDI* window = windowOf(6);
  ASSERT_TRUE(window);
  EXPECT_EQ(hwnd, handleOf(window));
  EXPECT_EQ(window->windowTitle(), "Main flow (Process Diagram)");
  EXPECT_EQ(window->ctlUserWithEvents(), nullptr);
  // This case answers 4 like an editor that cannot be made, but here the window stays, its handle
  // is returned and no message appears.
  EXPECT_TRUE(messages().isEmpty());
  expectRestored();
}

TEST_F(QXUIExternalDiagramTest, AnEditorThatCannotBeMadeLeavesNoWindow) {
  qx::ui::unregisterUserControl(qx::ui::kVoxEditorsProgId);
  qint32 hwnd = 0;
  EXPECT_EQ(open(7, hwnd), 4);
  // Lets a removal that was left to the event loop finish before the window is looked for.
  QApplication::processEvents();
  EXPECT_EQ(ui->FindExternalDiagramByID(7), 0);
  EXPECT_EQ(qx::ui::windowFromHandle(qx::ui::HWND(hwnd)), nullptr) << "the window was removed";
  const auto boxes = qx::win::MessageBoxService::recorded();
  // An assertion rather than an expectation, because the lines below index the first box.
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].request.text.endsWith("\r\nThe diagram editor could not be started."));
  EXPECT_TRUE(boxes[0].request.title.endsWith("QXUI.OpenExternalDiagramInner"));
  EXPECT_EQ(boxes[0].request.style, 16);
  expectRestored();
  // The next open works.
  qx::ui::registerStandInControls();
  // The same id is used again, which shows that the failed attempt left nothing that blocks a
  // later open.
  EXPECT_EQ(open(7, hwnd), 0);
  EXPECT_NE(ui->FindExternalDiagramByID(7), 0);
}

}  // namespace
}  // namespace qx::main::test

#include "test_qxui_diagram_windows.moc"
