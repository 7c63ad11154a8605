// The docking system's answers to the control's events: permission to close from the hosted
// form, the floating-close guard, the flags, settings and tools kept in step when a pane
// closes, the heat-map pane flag and what a pane's activation updates.
#include "main/commandbars/tests/DockTestSupport.h"
#include "platform/ui/docking/tests/DockingTestSupport.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/PaneForm.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/Events.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"

using namespace qx::main;
using namespace qx::main::test;
using qx::ui::DockingPane;

namespace {

// Collects the ids reported by PaneClose, in order. The connection belongs to one dock object, so
// a test that calls rebuild() has to call connectClosed() again, and clear the list, which
// outlives the rebuild.
class DockEventsTest : public DockTest {
 protected:
  void SetUp() override {
    DockTest::SetUp();
    connectClosed();
  }
  void connectClosed() {
    qx::com::connectEvent(dock.get(), &QXDockSystem::PaneClose, &context, [this](qint32 id) { closed << id; });
  }
  QString ui(const char* key) { return GetIni(kUserInterfaceSection, key, "(none)"); }

  QObject context;
  QList<qint32> closed;
};

TEST_F(DockEventsTest, APaneClosesOnlyWhenItsFormAgrees) {
  const struct {
    bool plain;  // a form without QueryUnload
    bool refuse;
    // A refusal keeps the pane, consent closes it, and a form that cannot be asked closes as if it
    // had agreed.
    bool closes;
  } cases[] = {{false, true, false}, {false, false, true}, {true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "plain " << c.plain << " refuse " << c.refuse);
    rebuild();
    connectClosed();
    closed.clear();
    // This form is made in every case, but in the plain case another one is docked in its place,
    // so its query count is only checked when c.plain is false.
    TestForm* asked = form("Output");
    asked->refuseUnload = c.refuse;
    QWidget* f = asked;
    if (c.plain) {
      f = new PlainForm("Output");
      forms << f;
    }
    // Two panes of the type, so that the closed one is destroyed rather than parked.
    dock->Dock(form("Other"), QXDOCKState_Bottom, PaneTypeOutput, QString(), nullptr, true, false, 0);
    const qint32 id = dock->Dock(f, QXDOCKState_Bottom, PaneTypeOutput, QString(), nullptr, true, false, 0);
    dock->ClosePane(id);
    if (!c.plain) {
      EXPECT_EQ(asked->queries, 1);
      EXPECT_EQ(asked->lastUnloadMode, QVariant(0));
    }
    if (c.closes) {
      EXPECT_EQ(closed, QList<qint32>{id});
      EXPECT_EQ(pane(id), nullptr) << "closed and destroyed";
      EXPECT_FALSE(dock->IsDocked(f));
    } else {
      EXPECT_TRUE(closed.isEmpty());
      ASSERT_TRUE(pane(id));
      EXPECT_FALSE(pane(id)->Closed());
      // After a refusal nothing may have been started: the form is not unloaded, and the pane
      // still hosts it.
      EXPECT_EQ(asked->unloads, 0);
      EXPECT_EQ(hosted(id), asked);
    }
  }
}

TEST_F(DockEventsTest, AFloatingFrameClosesItsSelectedPaneOnlyAndOnceIn500ms) {
  // The guard's time is moved by hand with this clock, so the limit can be tested to the
  // millisecond without waiting.
  qx::ui::ManualClock clock;
  TestForm* first = form("First");
  TestForm* second = form("Second");
  const qint32 a = dock->Dock(first, QXDOCKState_Float, PaneTypeOutput, QString(), nullptr, true, false, 0);
  const qint32 b = dock->Dock(second, QXDOCKState_Float, PaneTypeOutput, QString(), nullptr, true, true, 0);
  ASSERT_EQ(qx::ui::test::describe(*control).count("float("), 1) << "the second pane joined the first's frame";
  ASSERT_TRUE(pane(a)->Floating());
  ASSERT_TRUE(pane(b)->Selected());

  dock->ClosePane(a);
  EXPECT_FALSE(pane(a)->Closed()) << "not the frame's selected pane";
  // The close is refused before the form is asked, so the user would see no prompt for a pane that
  // cannot close anyway.
  EXPECT_EQ(first->queries, 0);

  dock->ClosePane(b);
  EXPECT_EQ(closed, QList<qint32>{b});

  // Another floating pane within the guard's time is refused, and allowed after it.
  const qint32 c = dock->Dock(form("Third"), QXDOCKState_Float, PaneTypePreview, QString(), nullptr, true, false, 0);
  ASSERT_TRUE(pane(c)->Floating());
  // The clock has not moved since pane b closed. At exactly 500 ms the close is still refused, and
  // at 501 ms it goes through.
  clock.advance(500);
  dock->ClosePane(c);
  EXPECT_FALSE(pane(c)->Closed());
  clock.advance(1);
  dock->ClosePane(c);
  // Refused closes send no event, so neither pane a nor the first try on c appears.
  EXPECT_EQ(closed, (QList<qint32>{b, c}));
}

TEST_F(DockEventsTest, AClosedPaneClearsItsFlagsAndSettings) {
  CommandBarsState& s = commandBarsState();
  const struct {
    qint32 type;
    bool* flag;
    const char* key;  // setting written "F", or null
  } cases[] = {
      {PaneTypeProperties, &s.gPropertiesPaneOpen, nullptr},
      {PaneTypeClassicExplorer, &s.gClassicExplorerLoaded, "ShowClassicExplorer"},
      {PaneTypeClassicExplorer, &s.gShowClassicExplorer, "ShowClassicExplorer"},
      {PaneTypeObjectHistory, &s.gObjectHistoryPaneOpen, nullptr},
      {PaneTypeHeatMapHost, &s.bDVMOpen, nullptr},
      {PaneTypeReferencedBy, &s.gReferencedByPaneOpen, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    rebuild();
    connectClosed();
    closed.clear();
    // Set to T beforehand, so that the F read below can only come from closing the pane.
    if (c.key) WriteIni(kUserInterfaceSection, c.key, "T");
    const qint32 id = dock->Dock(form("Pane"), QXDOCKState_Right, c.type, QString(), nullptr, true, false, 0);
    *c.flag = true;
    // The flag was raised by hand after docking, so the test does not depend on whether docking
    // sets it.
    dock->ClosePane(id);
    EXPECT_FALSE(*c.flag);
    EXPECT_EQ(closed, QList<qint32>{id});
    if (c.key) {
      EXPECT_EQ(ui(c.key), "F");
    }
    // With a single pane of its type, closing keeps the pane object and its type in Tag, so a
    // later Dock can use it again.
    ASSERT_TRUE(pane(id)) << "the last pane of its type is parked";
    EXPECT_EQ(pane(id)->Tag(), c.type);
  }
}

TEST_F(DockEventsTest, ClosingThePropertiesPaneUnchecksItInTheClassicExplorer) {
  const qint32 id = dock->Dock(form("Properties"), QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, 0);
  dock->ClosePane(id);
  EXPECT_EQ(services->take(), "") << "no classic explorer";

  TestForm* browse = form("Explorer");
  commandBarsState().gClassicExplorerForm = browse;
  // Passing the id of the parked pane docks the new form into that same pane, so the second close
  // runs on the same id, now with a classic explorer present.
  dock->Dock(form("Properties"), QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, id);
  dock->ClosePane(id);
  EXPECT_EQ(browse->browse.checks, QStringList{"8 0"});
  EXPECT_EQ(services->take(), "ForceFocusOnExplorer");
}

TEST_F(DockEventsTest, ClosingAViewsExplorerUpdatesTheListTheSettingAndTheTool) {
  // explorers open besides the closing one → ShowExplorer cleared?, tool enabled?
  const struct {
    // The others are only entries in the list and are not docked. The setting is cleared when the
    // list becomes empty, so 3 left keeps it at T. The tool is disabled with 20 left and enabled
    // with 3 or none.
    int others;
    bool cleared;
    const char* tool;
  } cases[] = {{0, true, "Enable QXIDM_30005 1"}, {3, false, "Enable QXIDM_30005 1"}, {20, false, "Enable QXIDM_30005 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.others);
    rebuild();
    resetProgramState();
    WriteIni(kUserInterfaceSection, "ShowExplorer", "T");
    engine->toolRequests.clear();
    CommandBarsState& s = commandBarsState();
    s.gShowExplorer = true;
    for (int i = 0; i < c.others; ++i) {
      TestForm* other = form("Other");
      s.gViewsExplorers->Add(qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(other))), WindowKey(other));
    }
    TestForm* views = form("Views");
    s.gViewsExplorers->Add(qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(views))), WindowKey(views));
    const qint32 id = dock->Dock(views, QXDOCKState_Left, PaneTypeViewsExplorer, QString(), nullptr, true, false, 0);
    // Cleared again after docking, so that only the requests made by the close are compared.
    engine->toolRequests.clear();
    dock->ClosePane(id);
    EXPECT_EQ(s.gViewsExplorers->Count(), c.others);
    // The entry is removed by the key of the form's window, the same key it was added under; the
    // other entries must stay.
    EXPECT_FALSE(s.gViewsExplorers->containsKey(WindowKey(views)));
    EXPECT_EQ(s.gShowExplorer, !c.cleared);
    EXPECT_EQ(ui("ShowExplorer"), c.cleared ? "F" : "T");
    EXPECT_EQ(engine->toolRequests, QStringList{c.tool});
  }
}

TEST_F(DockEventsTest, TheHeatMapPaneFlagFollowsAutoHideAndDocking) {
  const qint32 other = dock->Dock(form("Output"), QXDOCKState_Right, PaneTypeOutput, QString(), nullptr, true, false, 0);
  const qint32 host = dock->Dock(form("Heat maps"), QXDOCKState_Right, PaneTypeHeatMapHost, QString(), nullptr, true, false, 0);
  // The other pane is hidden first, while the flag is still false, to show that only the heat-map
  // host changes it.
  pane(other)->Hide();
  EXPECT_FALSE(commandBarsState().g_bHMPaneHide) << "other panes leave it alone";
  pane(host)->Hide();
  EXPECT_TRUE(commandBarsState().g_bHMPaneHide);
  // Pinning the pane back through the control, as a user would, must clear the flag as well.
  control->userUnpin(pane(host));
  EXPECT_FALSE(commandBarsState().g_bHMPaneHide);
}

TEST_F(DockEventsTest, ActivationRemembersThePaneAndItsFormAndUpdatesTheBrowserTool) {
  TestForm* views = form("Views");
  TestForm* output = form("Output");
  const qint32 v = dock->Dock(views, QXDOCKState_Left, PaneTypeViewsExplorer, QString(), nullptr, false, false, 0);
  const qint32 o = dock->Dock(output, QXDOCKState_Bottom, PaneTypeOutput, QString(), nullptr, false, false, 0);
  dock->ShowPane(v);
  EXPECT_EQ(dock->activePaneId(), v);
  EXPECT_EQ(commandBarsState().gLastActivatedForm, views);
  EXPECT_EQ(views->focusCalls, 1);
  EXPECT_TRUE(engine->toolRequests.isEmpty()) << "a views explorer takes the focus instead";

  dock->ShowPane(o);
  EXPECT_EQ(dock->activePaneId(), o);
  EXPECT_EQ(commandBarsState().gLastActivatedForm, output);
  // The two Updating requests enclose the change to the tool. The whole group comes twice because
  // one switch of panes both deactivates the explorer and activates the output pane.
  const QStringList update{"Updating 1", "Enable QXIDM_10007 0", "Updating 0"};
  EXPECT_EQ(engine->toolRequests, update + update) << "for the deactivated and for the activated pane";

  engine->toolRequests.clear();
  commandBarsState().gClassicExplorerLoaded = true;
  dock->ShowPane(v);
  // The output pane is deactivated here too, but with the classic explorer loaded neither side of
  // the switch touches the tool.
  EXPECT_TRUE(engine->toolRequests.isEmpty()) << "the classic explorer keeps the tool";
}

TEST_F(DockEventsTest, AnActivationWhileAPaneIsDestroyedDoesNotChangeTheLastActivatedForm) {
  TestForm* output = form("Output");
  TestForm* preview = form("Preview");
  const qint32 o = dock->Dock(output, QXDOCKState_Bottom, PaneTypeOutput, QString(), nullptr, true, false, 0);
  const qint32 p = dock->Dock(preview, QXDOCKState_Right, PaneTypePreview, QString(), nullptr, true, false, 0);
  ASSERT_EQ(commandBarsState().gLastActivatedForm, preview);
  // Unloading the preview form activates the output pane.
  preview->onUnload = [this, o] { pane(o)->Select(); };
  // The form's unload handler selects the output pane while the preview is still being destroyed,
  // so the activation arrives inside this call.
  dock->DestroyPaneByID(p);
  EXPECT_EQ(dock->activePaneId(), o);
  // The active pane id follows the nested activation, but the remembered form does not. During a
  // destroy the two may therefore belong to different panes.
  EXPECT_EQ(commandBarsState().gLastActivatedForm, preview);
}

TEST_F(DockEventsTest, APaneFromTheLayoutStaysEmptyUntilAFormIsDocked) {
  rebuild(layoutWith({PaneTypeProperties}));
  qx::ui::test::EventLog log(control.get());
  dock->ShowPane(1);
  EXPECT_TRUE(log.take().startsWith("attach:1"));
  // The layout restores the pane but not its form, so showing it attaches pane 1 with handle 0.
  // Code that reads the handle has to allow for that.
  EXPECT_EQ(pane(1)->Handle(), 0);
  EXPECT_FALSE(dock->IsPaneDisplayingContent(1));
  TestForm* detail = form("Detail");
  dock->Dock(detail, QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, 0);
  // Dock was given id 0 and still filled pane 1, because that pane has the requested type and was
  // empty.
  EXPECT_EQ(hosted(1), detail);
}

}  // namespace
