// QXUI's generic windows on the real main window (offscreen) with the program's own forms and
// docking system: pane types and docking positions, the MDI child, the title check, failing
// and empty ProgIDs, and a screenshot of a docked pane.
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/ProgramState.h"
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
#include "platform/ui/UserControls.h"
#include "platform/ui/WindowHandles.h"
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
  EXPECT_FALSE(state().gProcessingGenericOpen);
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
  EXPECT_FALSE(state().gProcessingGenericOpen);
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
    EXPECT_FALSE(state().gProcessingGenericOpen) << "generic windows could not close again";
    EXPECT_EQ(genericWindows(), before) << "no hidden form is left";
    EXPECT_EQ(panesInUse(), panes) << "no pane is left";
  }
  // A window of that title can be opened afterwards.
  EXPECT_NE(show("Broken", kAddinProgId, 2, true, 7), nullptr);
}

TEST_F(QXUIGenericTest, AnEmptyProgIdOpensNothing) {
  const qint32 panes = dock().control()->panes().size();
  EXPECT_EQ(show("Empty", "", QXDOCKState_Bottom), nullptr);
  EXPECT_FALSE(state().gProcessingGenericOpen);
  EXPECT_EQ(dock().control()->panes().size(), panes);
}

TEST_F(QXUIGenericTest, TheMainModuleOpensThePictureBrowserThroughItsSeam) {
  QWidget* control = paneNeighbours().ShowGeneric("Pictures", qx::ui::kPictureBrowserProgId);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(paneTypeOf(control->parentWidget()), PaneTypePictureBrowser);
  EXPECT_EQ(placeOf(control->parentWidget()), "float");
  EXPECT_EQ(paneNeighbours().ShowGeneric("Pictures", qx::ui::kPictureBrowserProgId), nullptr) << "brought forward";
}

}  // namespace
}  // namespace qx::main::test

#include "test_qxui_generic.moc"
