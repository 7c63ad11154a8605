// QXUI's generic windows on the real main window (offscreen) with the program's own forms and
// docking system: pane types and docking positions, the MDI child, the title check, failing
// and empty ProgIDs, and a screenshot of a docked pane.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/shell/FQXMain.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StandInControls.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UserControls.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/docking/DockingPane.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <optional>

namespace qx::main::test {
namespace {

constexpr const char* kAddinProgId = "QXTest.AddinControl";

// An add-in's control: its object is a separate object, as an extender's Object is.
class AddinObject : public QObject {
  Q_OBJECT
 public:
  explicit AddinObject(QWidget* control) : control(control) {}
  QWidget* control;
};

class AddinControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QObject* object READ object)
 public:
  using QWidget::QWidget;
  QObject* object() { return &inner; }
  AddinObject inner{this};
};

// The browser control of a collection window: records the collection it is initialised with;
// failing makes Init raise. It stands under the framework browser pane's ProgID rather than the
// program's pane (main/browser/QXBrowser.h) because these cases are about the window QXUI makes
// for it and need a pane that fails on demand, without an encyclopedia; the program's pane with
// its own tree is walked by main/tests/test_program_classic_explorer_menu.cpp.
class FakeCollectionBrowser : public QWidget, public FrameworkBrowserControl {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  static inline QList<qint32> inits;
  static inline bool failing = false;
  void Init(qint32 collection) override {
    if (failing) qx::com::raiseError(qx::com::AutomationError, "no tree");
    inits << collection;
  }
  void Refresh() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

// The engine library's collections as scripted: the main collections 0 to mainCollections - 1
// and the readiness of a collection window; the readiness questions are recorded.
class ScriptedCollections : public QxdesignCalls {
 public:
  qint32 mainCollections = 0;
  qint32 ready = 1;
  QStringList readinessCalls;
  qint32 Slct5GetCollectionData(qint32 id, const char** longName, const char** shortName) override {
    if (longName) *longName = nullptr;
    if (shortName) *shortName = nullptr;
    return id >= 0 && id < mainCollections ? 1 : 0;
  }
  qint32 StartVBSLCT4FCollection(qint32 window, qint32 collection, const QByteArray& text, qint32 a, qint32 b,
                                 qint32 c, qint32 d, qint32 e) override {
    readinessCalls << QStringLiteral("%1 %2 '%3' %4 %5 %6 %7 %8")
                          .arg(window).arg(collection).arg(QString::fromUtf8(text)).arg(a).arg(b).arg(c).arg(d).arg(e);
    return ready;
  }
};

// The matrix grid: loads as scripted, recording the document, the omitted arguments and the
// read-only flag, and hands back the scripted matrix id. A stand-in for the program's grid
// (platform/ui/MatrixGrid.h) because these cases need answers that grid never gives on demand
// (code 12, arbitrary failure codes, an id of its own for a document without one) and must see
// the omitted arguments; the program's grid over the sample encyclopedia is walked by
// main/tests/test_program_matrix.cpp.
class FakeMatrixGrid : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString MatrixTitle MEMBER title)
 public:
  using QWidget::QWidget;
  static inline qint32 code = 0;
  static inline QString returnedId;
  static inline QStringList loads;
  QString title = "Risks by process";
  Q_INVOKABLE qint32 LoadMatrix2(QString& doc, const QVariant& a, const QVariant& b, const QVariant& c, QVariant& id,
                                 QVariant& readOnly) {
    const bool omitted = qx::com::isMissing(a) && qx::com::isMissing(b) && qx::com::isMissing(c);
    loads << QStringLiteral("%1 omitted %2 read-only %3").arg(doc).arg(omitted).arg(readOnly.toBool());
    id = returnedId;
    return code;
  }
  Q_INVOKABLE QString getErrorMessage(qint32 c) { return QStringLiteral("grid error %1").arg(c); }
};

// The open encyclopedia as far as the matrix window asks it.
class ReadOnlyWorkspace : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  bool readOnly = false;
  bool IsWorkspaceReadOnly() override { return readOnly; }
};

QString screenshotPath(const QString& name) {
  return QDir(qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath())).filePath(name);
}

class QXUIGenericTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    state().gServicesEngine = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    previousCalls = setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
    previousNeighbours = setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    qx::ui::registerUserControl(QLatin1String(kAddinProgId), [](QWidget* parent) { return new AddinControl(parent); });
    loadWindow();
    form->show();
    ui = qx::com::makePtr<QXUI>();
  }
  void TearDown() override {
    ui = nullptr;
    // Floating panes' windows do not go with the main window: the windows made here are
    // removed, so that no title is found again by the next test of the process.
    for (QWidget* w : genericWindows()) delete w;
    qx::ui::unregisterUserControl(QLatin1String(kAddinProgId));
    setPaneNeighbours(previousNeighbours);
    setQXUIServiceCalls(previousCalls);
    setMainWindowHost(nullptr);
    MainWindowTest::TearDown();
  }
  QXDockSystem& dock() { return *form->Dock(); }

  // The generic window hosting the control that ShowGenericEx answered.
  static QWidget* hostOf(QObject* result) {
    if (auto* inner = qobject_cast<AddinObject*>(result)) return inner->control->parentWidget();
    return qobject_cast<QWidget*>(result)->parentWidget();
  }
  qx::ui::DockingPane* paneOf(QWidget* host) { return dock().GetPaneByhWnd(qint32(qx::ui::handleOf(host))); }
  qint32 paneTypeOf(QWidget* host) {
    qx::ui::DockingPane* pane = paneOf(host);
    return pane ? dock().GetTagID(pane->Tag()) : 0;
  }
  // "float", "left", "right", "top", "bottom" or "" for a window in no pane.
  QString placeOf(QWidget* host) {
    qx::ui::DockingPane* pane = paneOf(host);
    if (!pane) return {};
    const qx::ui::DockingLayout& layout = dock().control()->layout();
    for (qx::ui::DockNode* group : layout.groups()) {
      if (!group->panes.contains(pane)) continue;
      const qx::ui::DockFrame* frame = layout.frameOf(group);
      if (frame->floating) return "float";
      static const char* const sides[] = {"left", "right", "top", "bottom"};
      return sides[int(frame->side)];
    }
    return "?";
  }
  QList<QWidget*> genericWindows() {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::allWidgets()) {
      const QString cls = qx::ui::windowClassName(qx::ui::handleOf(w));
      if ((cls == u"FGeneric" || cls == u"FGenericMDI") && !w->property("unloaded").toBool()) found << w;
    }
    return found;
  }
  // The panes hosting a form (a closed pane kept as its type's placeholder hosts none).
  qint32 panesInUse() {
    qint32 n = 0;
    for (qx::ui::DockingPane* pane : dock().control()->panes()) n += pane->Handle() != 0;
    return n;
  }
  QObject* show(const QString& title, const QString& progId, qint32 dockState, bool attach = true, qint32 group = 0) {
    return ui->ShowGenericEx(title, progId, dockState, attach, group).get();
  }

  std::shared_ptr<QXUIServiceCalls> previousCalls;
  std::shared_ptr<PaneNeighbours> previousNeighbours;
  qx::com::Ptr<QXUI> ui;
};

TEST_F(QXUIGenericTest, PaneTypesFollowTheProgIdOrTheGroupType) {
  struct Case {
    const char* progId;
    qint32 group;
    qint32 paneType;
  };
  const Case cases[] = {
      {qx::ui::kMatrixBrowserProgId, 0, 6},  {qx::ui::kFrameworkEditorProgId, 9, 7},
      {qx::ui::kMenuBrowserProgId, 0, 8},    {qx::ui::kPictureBrowserProgId, 0, 9},
      {kAddinProgId, 7, 5007},               {kAddinProgId, 20000, 19999},
      {kAddinProgId, 0, 100},                {kAddinProgId, -3, 100},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 group %2").arg(c.progId).arg(c.group).toStdString());
    QObject* control = show(QStringLiteral("Pane %1").arg(++n), QLatin1String(c.progId), QXDOCKState_Right, false, c.group);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(paneTypeOf(hostOf(control)), c.paneType);
  }
  // The ProgIDs are compared exactly: another case is an add-in control of its group.
  qx::ui::registerUserControl(QStringLiteral("QXMENUBROWSER.UCTMENUBROWSER"),
                              [](QWidget* p) { return new AddinControl(p); });
  QObject* upper = show("Upper", "QXMENUBROWSER.UCTMENUBROWSER", QXDOCKState_Right, false, 3);
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(paneTypeOf(hostOf(upper)), 5003);
  // ShowGeneric: floating, group 100.
  QString title = "Plain", progId = kAddinProgId;
  QObject* plain = ui->ShowGeneric(title, progId).get();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(paneTypeOf(hostOf(plain)), 5100);
  EXPECT_EQ(placeOf(hostOf(plain)), "float");
}

TEST_F(QXUIGenericTest, TheFrameworkViewerTakesTheClosedPaneOfItsType) {
  QObject* first = show("Framework A", qx::ui::kFrameworkViewerProgId, QXDOCKState_Left);
  ASSERT_NE(first, nullptr);
  QWidget* host = hostOf(first);
  const qint32 paneId = dock().GetPaneIDByhWnd(qint32(qx::ui::handleOf(host)));
  EXPECT_EQ(paneTypeOf(host), 4);
  dock().DestroyPaneByID(paneId);  // the last of its type stays as the closed pane
  QApplication::processEvents();
  ASSERT_EQ(dock().FindFirstClosedPaneByType(4), paneId);

  QObject* second = show("Framework B", qx::ui::kFrameworkViewerProgId, QXDOCKState_Left);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(dock().GetPaneIDByhWnd(qint32(qx::ui::handleOf(hostOf(second)))), paneId);
}

TEST_F(QXUIGenericTest, TheDockStateChoosesTheSideOrTheMdiChild) {
  struct Case {
    qint32 dockState;
    const char* place;
  };
  const Case cases[] = {{1, "top"},    {2, "bottom"}, {4, "left"}, {8, "right"},
                        {16, "float"}, {3, "float"},  {64, "float"}};
  qint32 group = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dockState);
    QObject* control = show(QStringLiteral("Side %1").arg(c.dockState), kAddinProgId, c.dockState, false, ++group);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(placeOf(hostOf(control)), c.place);
  }

  // 32 makes an MDI child, without a pane; so does the start-up browser in any case of letters.
  const qint32 panesBefore = dock().control()->panes().size();
  for (const auto& [title, progId, dockState] :
       {std::tuple{"Child", QString(kAddinProgId), 32}, std::tuple{"Start", QString("QXStartupBrowser.Browser"), 2},
        std::tuple{"Start 2", QString("qxstartupbrowser.browser"), 16}}) {
    SCOPED_TRACE(title);
    QObject* control = show(title, progId, dockState);
    ASSERT_NE(control, nullptr);
    QWidget* host = hostOf(control);
    EXPECT_EQ(qx::ui::windowClassName(qx::ui::handleOf(host)), "FGenericMDI");
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(host->parentWidget()));
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->windowTitle(), title);
    EXPECT_EQ(host->property("Title").toString(), title);
    EXPECT_EQ(host->property("ctlUser").value<QObject*>(), host->findChild<QWidget*>("QXAddinControl"));
  }
  EXPECT_EQ(dock().control()->panes().size(), panesBefore);
}

TEST_F(QXUIGenericTest, ADockedPaneAtTheBottomAndItsTitleOnceOnly) {
  QObject* control = show("Add-in results", kAddinProgId, QXDOCKState_Bottom, true, 7);
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(qobject_cast<AddinObject*>(control)) << "the control's object, not the control";
  QWidget* host = hostOf(control);
  EXPECT_EQ(qx::ui::windowClassName(qx::ui::handleOf(host)), "FGeneric");
  EXPECT_EQ(paneTypeOf(host), 5007);
  EXPECT_EQ(placeOf(host), "bottom");
  EXPECT_EQ(paneOf(host)->Title(), "Add-in results");
  QWidget* hosted = host->findChild<QWidget*>("QXAddinControl");
  ASSERT_TRUE(hosted);
  EXPECT_EQ(host->property("ctlUser").value<QObject*>(), hosted);
  QApplication::processEvents();
  EXPECT_TRUE(hosted->isVisible());
  EXPECT_EQ(hosted->geometry(), host->rect());
  EXPECT_FALSE(objectModelState().gProcessingGenericOpen);
  ASSERT_TRUE(qx::ui::saveScreenshot(form, screenshotPath("qxui-generic-docked.png")));

  // The same title again brings that window forward: Nothing, no new pane; by name too.
  const qint32 panes = dock().control()->panes().size();
  EXPECT_EQ(show("Add-in results", kAddinProgId, QXDOCKState_Bottom, true, 7), nullptr);
  EXPECT_TRUE(qx::com::isNothing(
      qx::com::call(ui, "ShowGenericEx", {"Add-in results", kAddinProgId, QXDOCKState_Float})));
  EXPECT_EQ(dock().control()->panes().size(), panes);
  // Group type 4 skips the check: a second window.
  EXPECT_NE(show("Add-in results", kAddinProgId, QXDOCKState_Bottom, true, 4), nullptr);
  EXPECT_EQ(dock().control()->panes().size(), panes + 1);
  EXPECT_FALSE(objectModelState().gProcessingGenericOpen);
}

TEST_F(QXUIGenericTest, AControlThatCannotBeMadeLeavesNoWindow) {
  const qint32 panes = panesInUse();
  const QList<QWidget*> before = genericWindows();
  for (const qint32 dockState : {2, 32}) {
    SCOPED_TRACE(dockState);
    try {
      show("Broken", "Nobody.NoSuchControl", dockState, true, 7);
      ADD_FAILURE() << "no error";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), qx::com::CantCreateObject);
      EXPECT_EQ(e.source(), "QXUI.ShowGeneric");
      EXPECT_EQ(e.description(), "The control Nobody.NoSuchControl could not be created.");
    }
    QApplication::processEvents();
    EXPECT_FALSE(objectModelState().gProcessingGenericOpen) << "generic windows could not close again";
    EXPECT_EQ(genericWindows(), before) << "no hidden form is left";
    EXPECT_EQ(panesInUse(), panes) << "no pane is left";
  }
  // A window of that title can be opened afterwards.
  EXPECT_NE(show("Broken", kAddinProgId, 2, true, 7), nullptr);
}

TEST_F(QXUIGenericTest, AnEmptyProgIdOpensNothing) {
  const qint32 panes = dock().control()->panes().size();
  EXPECT_EQ(show("Empty", "", QXDOCKState_Bottom), nullptr);
  EXPECT_FALSE(objectModelState().gProcessingGenericOpen);
  EXPECT_EQ(dock().control()->panes().size(), panes);
}

TEST_F(QXUIGenericTest, TheMainModuleOpensThePictureBrowserThroughItsSeam) {
  QWidget* control = paneNeighbours().ShowGeneric("Pictures", qx::ui::kPictureBrowserProgId);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(paneTypeOf(control->parentWidget()), PaneTypePictureBrowser);
  EXPECT_EQ(placeOf(control->parentWidget()), "float");
  EXPECT_EQ(paneNeighbours().ShowGeneric("Pictures", qx::ui::kPictureBrowserProgId), nullptr) << "brought forward";
}

class QXUICollectionWindowTest : public QXUIGenericTest {
 protected:
  void SetUp() override {
    QXUIGenericTest::SetUp();
    previousLibrary = setQxdesignCalls(library);
    qx::ui::registerUserControl("QXModeler.qxbrowser", [](QWidget* p) { return new FakeCollectionBrowser(p); });
    FakeCollectionBrowser::inits.clear();
    FakeCollectionBrowser::failing = false;
  }
  void TearDown() override {
    qx::ui::unregisterUserControl("QXModeler.qxbrowser");
    setQxdesignCalls(previousLibrary);
    QXUIGenericTest::TearDown();
  }
  // The collection window of that title (its pane shows the caption).
  QWidget* windowTitled(const QString& title) {
    for (QWidget* w : genericWindows())
      if (w->property("Title").toString() == title) return w;
    return nullptr;
  }
  QSize floatingFrameSize(QWidget* window) {
    const qx::ui::DockingLayout& layout = dock().control()->layout();
    for (qx::ui::DockNode* group : layout.groups())
      if (group->panes.contains(paneOf(window))) return layout.frameOf(group)->rect.size();
    return {};
  }
  std::shared_ptr<ScriptedCollections> library = std::make_shared<ScriptedCollections>();
  std::shared_ptr<QxdesignCalls> previousLibrary;
};

TEST_F(QXUICollectionWindowTest, TheNextMainCollectionIdIsTheirNumber) {
  for (const qint32 count : {0, 3}) {
    library->mainCollections = count;
    EXPECT_EQ(ui->BrowserGetNextMainCollectionId(), count);
  }
}

TEST_F(QXUICollectionWindowTest, AFloatingBrowserOfTheCollectionOncePerTitle) {
  QString title = "Processes";
  ui->BrowserShowCollection(7, title, 100, 100, 5000, 500);
  EXPECT_EQ(library->readinessCalls, QStringList({"0 -99 '' 0 0 0 0 0"}));
  QWidget* window = windowTitled("Processes");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->property("Title").toString(), "Processes");
  EXPECT_EQ(paneTypeOf(window), PaneTypeBrowserCollection);
  EXPECT_EQ(placeOf(window), "float");
  EXPECT_EQ(FakeCollectionBrowser::inits, QList<qint32>({7}));
  auto* browser = window->findChild<FakeCollectionBrowser*>("QXAddinControl");
  ASSERT_TRUE(browser);
  EXPECT_EQ(window->property("ctlUser").value<QObject*>(), browser);
  // The floating pane is made at the window's size: the height raised to 1000 twips (a frame
  // is never narrower than its title bar, so the width is looked at above that).
  EXPECT_EQ(floatingFrameSize(window), QSize(qx::ui::pixelsX(5000), qx::ui::pixelsY(1000)));
  EXPECT_EQ(title, "Processes");

  // The same title again: that window, whatever collection is named.
  const qint32 panes = panesInUse();
  ui->BrowserShowCollection(8, title, 0, 0, 1000, 1000);
  EXPECT_EQ(panesInUse(), panes);
  EXPECT_EQ(FakeCollectionBrowser::inits, QList<qint32>({7}));
  EXPECT_EQ(library->readinessCalls.size(), 1);
}

TEST_F(QXUICollectionWindowTest, NoWindowWhileTheLibraryIsNotReady) {
  library->ready = 0;
  const qint32 panes = panesInUse();
  QString title = "Processes";
  ui->BrowserShowCollection(7, title, 0, 0, 2000, 2000);
  EXPECT_EQ(windowTitled("Processes"), nullptr);
  EXPECT_EQ(panesInUse(), panes);
  EXPECT_TRUE(FakeCollectionBrowser::inits.isEmpty());
}

TEST_F(QXUICollectionWindowTest, ABrowserThatFailsLeavesNoWindow) {
  FakeCollectionBrowser::failing = true;
  const qint32 panes = panesInUse();
  QString title = "Processes";
  try {
    ui->BrowserShowCollection(12, title, 0, 0, 2000, 2000);
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::AutomationError);
    EXPECT_EQ(e.source(), "QXUI.BrowseShowCollection");
    EXPECT_EQ(e.description(), "The window of browser collection 12 could not be created.");
  }
  QApplication::processEvents();
  EXPECT_EQ(windowTitled("Processes"), nullptr);
  EXPECT_EQ(panesInUse(), panes);
}

class QXUIMatrixTest : public QXUIGenericTest {
 protected:
  void SetUp() override {
    QXUIGenericTest::SetUp();
    qx::ui::registerUserControl(qx::ui::kMatrixGridProgId, [](QWidget* p) { return new FakeMatrixGrid(p); });
    FakeMatrixGrid::code = 0;
    FakeMatrixGrid::returnedId = "99";
    FakeMatrixGrid::loads.clear();
    objectModelState().gCreatingMainApplication = true;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    objectModelState().gCreatingMainApplication = false;
    objectModelState().gEncyclopedia = workspace;
  }
  void TearDown() override {
    commandsState().gOpenReadOnly = false;
    objectModelState().gEncyclopedia = nullptr;
    objectModelState().gApplication = nullptr;
    qx::ui::registerStandInControls();
    QXUIGenericTest::TearDown();
  }
  QList<QWidget*> matrixWindows() {
    QList<QWidget*> found;
    for (QWidget* w : genericWindows())
      if (w->property("Tag").toString().startsWith(LocalString(55908))) found << w;
    return found;
  }
  void expectRestored() {
    EXPECT_FALSE(objectModelState().gProcessingGenericOpen);
    EXPECT_FALSE(objectModelState().gCreatingHostedWindow);
    EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbDefault);
  }
  qx::com::Ptr<ReadOnlyWorkspace> workspace = qx::com::makePtr<ReadOnlyWorkspace>();
};

TEST_F(QXUIMatrixTest, OneWindowPerMatrix) {
  const QString doc = R"(<QXMatrix QXMatrixID="17"/>)";
  QObject* grid = ui->ShowMatrix(doc).get();
  ASSERT_TRUE(qobject_cast<FakeMatrixGrid*>(grid));
  ASSERT_EQ(matrixWindows().size(), 1);
  QWidget* window = matrixWindows().first();
  EXPECT_EQ(window->property("Tag").toString(), LocalString(55908) + "17");
  EXPECT_EQ(window->windowTitle(), "Matrix: Risks by process");
  EXPECT_EQ(window->property("Title").toString(), window->windowTitle());
  EXPECT_EQ(window->property("ctlUserWithEvents").value<QWidget*>(), grid);
  EXPECT_EQ(grid->objectName(), "QXAddinControl");
  EXPECT_EQ(FakeMatrixGrid::loads, QStringList({doc + " omitted 1 read-only 0"}));
  expectRestored();

  // The same matrix again: that window, activated; nothing loaded.
  EXPECT_TRUE(ui->ShowMatrix(doc).isNothing());
  EXPECT_EQ(matrixWindows().size(), 1);
  EXPECT_EQ(FakeMatrixGrid::loads.size(), 1);
  QString id = "before";
  EXPECT_TRUE(ui->MatrixFormAlreadyDisplayed(doc, id));
  EXPECT_EQ(id, "17");
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

TEST_F(QXUIMatrixTest, TheMatrixIdOfTheDocument) {
  struct Case {
    const char* doc;
    const char* before;
    const char* id;
  };
  const Case cases[] = {
      {R"(<QXFile QXMatrixDDID="5" QXFileID="6"/>)", "", "5"},
      {R"(<QXFile QXMatrixDDID="" QXFileID="6"/>)", "", "6"},
      {R"(<QXFile QXFileID="6"/>)", "x", "x"},  // the first id found is kept
      {R"(<QXFile/>)", "x", "x"},
      {R"(<QXMatrix QXMatrixID="8"/>)", "", "8"},
      {R"(<QXMatrix/>)", "x", "x"},
      {R"(<Other QXMatrixID="8"/>)", "x", "x"},
      {"not xml", "x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    QString id = c.before;
    EXPECT_FALSE(ui->MatrixFormAlreadyDisplayed(c.doc, id));
    EXPECT_EQ(id, c.id);
  }
  EXPECT_EQ(ui->ExecuteMatrix("file.csv", 3), -1);
}

TEST_F(QXUIMatrixTest, TheGridsIdTagsAWindowOfADocumentWithoutOne) {
  ASSERT_FALSE(ui->ShowMatrix(R"(<QXMatrix QXMatrixID=""/>)").isNothing());
  ASSERT_EQ(matrixWindows().size(), 1);
  EXPECT_EQ(matrixWindows().first()->property("Tag").toString(), LocalString(55908) + "99");
  // A QXFile document prefers QXMatrixDDID for the tag, whatever the grid answers.
  ASSERT_FALSE(ui->ShowMatrix(R"(<QXFile QXMatrixDDID="5" QXFileID="6"/>)").isNothing());
  QString id;
  EXPECT_TRUE(ui->MatrixFormAlreadyDisplayed(R"(<QXMatrix QXMatrixID="5"/>)", id));
}

TEST_F(QXUIMatrixTest, TheGridLoadsReadOnlyFromTheWorkspaceOrTheBrowsers) {
  struct Case {
    bool workspaceReadOnly;
    bool openReadOnly;
    bool expected;
  };
  const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    workspace->readOnly = c.workspaceReadOnly;
    commandsState().gOpenReadOnly = c.openReadOnly;
    const QString doc = QStringLiteral(R"(<QXMatrix QXMatrixID="%1"/>)").arg(++n);
    ASSERT_FALSE(ui->ShowMatrix(doc).isNothing());
    EXPECT_EQ(FakeMatrixGrid::loads.last(), doc + QStringLiteral(" omitted 1 read-only %1").arg(c.expected));
  }
  // Without an encyclopedia the browsers' flag still counts.
  objectModelState().gEncyclopedia = nullptr;
  ASSERT_FALSE(ui->ShowMatrix(R"(<QXMatrix QXMatrixID="40"/>)").isNothing());
  EXPECT_TRUE(FakeMatrixGrid::loads.last().endsWith("read-only 1"));
}

TEST_F(QXUIMatrixTest, AFailedLoadClosesTheWindow) {
  // 12: closed without a message.
  FakeMatrixGrid::code = 12;
  EXPECT_TRUE(ui->ShowMatrix(R"(<QXMatrix QXMatrixID="1"/>)").isNothing());
  QApplication::processEvents();
  EXPECT_TRUE(matrixWindows().isEmpty());
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
  expectRestored();

  // Another code: closed, string 386 with the grid's text, no title of its own.
  FakeMatrixGrid::code = 3;
  EXPECT_TRUE(ui->ShowMatrix(R"(<QXMatrix QXMatrixID="1"/>)").isNothing());
  QApplication::processEvents();
  EXPECT_TRUE(matrixWindows().isEmpty());
  auto boxes = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].request.text, "The matrix could not be shown.\r\ngrid error 3");
  EXPECT_FALSE(boxes[0].request.title.contains("QXUI.ShowMatrix"));
  EXPECT_EQ(boxes[0].request.style, 16);
  expectRestored();

  // No grid at all: the set-up's error under the title "QXUI.ShowMatrix".
  qx::ui::unregisterUserControl(qx::ui::kMatrixGridProgId);
  EXPECT_TRUE(ui->ShowMatrix(R"(<QXMatrix QXMatrixID="1"/>)").isNothing());
  QApplication::processEvents();
  EXPECT_TRUE(matrixWindows().isEmpty());
  boxes = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[1].request.text.startsWith("The matrix could not be shown.\r\n"));
  EXPECT_TRUE(boxes[1].request.title.endsWith("QXUI.ShowMatrix"));
  expectRestored();
}

}  // namespace
}  // namespace qx::main::test

#include "test_qxui_generic.moc"
