// RefreshActiveChildTools on the real main window (offscreen) and its toolbar: the compare tool
// "QXIDM_819" hidden with -WSOff, enabled for the views explorer's compare or a diagram window
// of either kind when the encyclopedia has workspaces, disabled otherwise. The encyclopedia and
// the views explorer are small stand-ins.
#include "main/commands/CompareToolState.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/FQXMain.h"

#include "platform/com/Dispatch.h"

#include <QPointer>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace qx::main::test {

// The views explorer's view-browser control: whether it has a compare to offer.
class FakeViewBrowserControl : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool CompareAvailable MEMBER compareAvailable)
 public:
  // Read and written through the property CompareAvailable, so code that knows the control merely
  // as a QObject can ask for it by name.
  bool compareAvailable = false;
};

// The views-explorer window, by its form class.
class FViewBrowser : public QWidget, public qx::main::ViewsExplorerPane {
  Q_OBJECT
 public:
  // Made without a parent, so the destructor of the form has to delete it.
  FakeViewBrowserControl* ctl = new FakeViewBrowserControl;
  ~FViewBrowser() override { delete ctl; }
  QObject* uctViewBrowserctl() const override { return ctl; }
  void SetFocusToBrowserTree() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshViewBrowser() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void AutoRefreshViewBrowser() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void Force_FocusChangeEvent() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

class ToolEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  bool hasCurrentDiagram = false;
  bool workspaces = false;
  // Any object serves as the diagram here: the cases differ in whether the reference is empty, not
  // in what it refers to.
  qx::com::ObjectRef GetCurrentDiagram() override {
    return hasCurrentDiagram ? qx::com::ObjectRef(qx::com::makePtr<ToolEncyclopedia>()) : qx::com::ObjectRef();
  }
  bool IsEncyWorkspaceEnabled() override { return workspaces; }
};

class ToolApplication : public qx::main::Application {
  Q_OBJECT
 public:
  ToolApplication() : qx::main::Application(nullptr) {}

  qx::com::Ptr<ToolEncyclopedia> ency = qx::com::makePtr<ToolEncyclopedia>();
  // Hands out the same encyclopedia at each call, so a flag set through app->ency takes effect at
  // the next refresh.
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
};

namespace {

class CompareToolStateTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    loadWindow();
    objectModelState().gApplication = app;
    // With the switch off the tool is hidden before the other rules matter, so it is on for all
    // tests but the one about hiding.
    state().gWorkspacesOn = true;
  }
  void TearDown() override {
    objectModelState().gApplication.reset();
    state().gWorkspacesOn = false;
    MainWindowTest::TearDown();
    // Docked forms outlive the window's dock; the case owns them.
    for (const QPointer<QWidget>& w : docked) delete w.data();
  }
  QList<QPointer<QWidget>> docked;

  // The result is a bare pointer that does not own the tool; the toolbar's collection keeps it
  // alive.
  static QXToolbarTool* tool(const QString& name) {
    return mainToolbarCalls().MainToolbar()->Tools()->Item(name).ptr<QXToolbarTool>().get();
  }
  static QXToolbarTool* compare() { return tool(QStringLiteral("QXIDM_819")); }
  // Another leaf tool of the toolbar.
  static QXToolbarTool* other() { return tool(QStringLiteral("QXIDM_10053")); }

  // The explorer has to be the dock's active form, not just docked, for its rule to be tried. A
  // failed assertion here leaves this helper alone, and the calling test goes on.
  void showViewsExplorer(bool compareAvailable) {
    auto* explorer = new FViewBrowser;
    docked << explorer;
    explorer->ctl->compareAvailable = compareAvailable;
    ASSERT_GT(mainWindowCalls().MainDock()->Dock(explorer, QXDOCKState_Bottom, PaneTypeOutput, QString(), nullptr, true, false, 0), 0);
    ASSERT_EQ(mainWindowCalls().MainDock()->GetActiveForm(), explorer);
  }

  void showDiagramWindow(QWidget* window) {
    form->mdiArea()->addSubWindow(window)->show();
    // addSubWindow wraps the window in a QMdiSubWindow and makes that its parent, so this cast
    // works only after the line above.
    form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    form->setActiveDiagramForm(window);
    QApplication::processEvents();
  }

  // The compare tool's Enabled after a refresh for `trigger`, starting from the opposite.
  bool enabledAfter(QXToolbarTool* trigger, bool startEnabled) {
    compare()->setVisible(true);
    compare()->setEnabled(startEnabled);
    RefreshActiveChildTools(trigger);
    return compare()->Enabled();
  }

  qx::com::Ptr<ToolApplication> app = qx::com::makePtr<ToolApplication>();
};

TEST_F(CompareToolStateTest, WorkspacesSwitchedOffHideTheToolWhateverTheWindow) {
  ASSERT_TRUE(compare() && other());
  state().gWorkspacesOn = false;
  // Current diagram, workspaces and a diagram window would together enable the tool, so hiding it
  // can come only from the switch.
  app->ency->hasCurrentDiagram = true;
  app->ency->workspaces = true;
  showDiagramWindow(new FQXDgmWnd);
  for (QXToolbarTool* trigger : {compare(), other()}) {
    compare()->setVisible(true);
    RefreshActiveChildTools(trigger);
    EXPECT_FALSE(compare()->Visible());
  }
  compare()->setVisible(true);
  RefreshActiveChildTools(nullptr);
  EXPECT_TRUE(compare()->Visible()) << "no tool: nothing happens";
}

TEST_F(CompareToolStateTest, TheViewsExplorerEnablesOnlyForTheCompareToolItself) {
  showViewsExplorer(true);
  EXPECT_TRUE(enabledAfter(compare(), false));
  // The explorer is still active and still offers a compare. With another tool as the trigger the
  // decision falls to the diagram rule, and without a diagram window that disables.
  EXPECT_FALSE(enabledAfter(other(), true)) << "another tool: the views-explorer rule does not apply";
  EXPECT_TRUE(compare()->Visible());
}

TEST_F(CompareToolStateTest, AViewsExplorerWithoutACompareDisables) {
  showViewsExplorer(false);
  EXPECT_FALSE(enabledAfter(compare(), true));
}

TEST_F(CompareToolStateTest, ADiagramWindowOfEitherKindFollowsTheEncyclopediasWorkspaces) {
  app->ency->hasCurrentDiagram = true;
  struct Case {
    const char* kind;
    bool workspaces;
    bool enabled;
  };
  // The first window stays open while the second kind is tried; showDiagramWindow makes the new
  // one active.
  for (const char* kind : {"FQXDgmWnd", "FQXDgmWnd2"}) {
    QWidget* window = QByteArray(kind) == "FQXDgmWnd" ? static_cast<QWidget*>(new FQXDgmWnd)
                                                      : static_cast<QWidget*>(new FQXDgmWnd2);
    showDiagramWindow(window);
    for (const Case& c : {Case{kind, true, true}, Case{kind, false, false}}) {
      app->ency->workspaces = c.workspaces;
      // For a diagram window the trigger makes no difference, unlike for the views explorer. Each
      // call starts from the opposite state, so both the enabling and the disabling have to be
      // carried out.
      for (QXToolbarTool* trigger : {compare(), other()})
        EXPECT_EQ(enabledAfter(trigger, !c.enabled), c.enabled) << c.kind << " workspaces " << c.workspaces;
    }
  }
}

TEST_F(CompareToolStateTest, NoCurrentDiagramDisablesUnlessTheViewsExplorerEnabled) {
  // The workspaces are on and a diagram window is active, so the missing current diagram is the
  // one reason left for disabling.
  app->ency->workspaces = true;
  showDiagramWindow(new FQXDgmWnd);
  EXPECT_FALSE(enabledAfter(other(), true));
  showViewsExplorer(true);
  // The compare tool enabled by the explorer's rule is not disabled again by the diagram rule,
  // although there is still no current diagram.
  EXPECT_TRUE(enabledAfter(compare(), false));
}

TEST_F(CompareToolStateTest, AFailureEndsTheRefreshAndKeepsTheStateReached) {
  // No encyclopedia to ask: the diagram rule fails, so nothing disables the tool.
  objectModelState().gApplication.reset();
  // The same call from both starting states: each comes back as it was, which shows that the
  // failed refresh wrote nothing. One of them alone could be taken for a rule that enables or
  // disables.
  EXPECT_TRUE(enabledAfter(other(), true));
  EXPECT_FALSE(enabledAfter(other(), false));
  // The views explorer's rule ran first and stays.
  showViewsExplorer(true);
  EXPECT_TRUE(enabledAfter(compare(), false));
}

}  // namespace
}  // namespace qx::main::test

#include "test_compare_tool_state.moc"
