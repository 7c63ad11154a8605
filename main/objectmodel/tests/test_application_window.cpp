// Application's window members on the real main window (offscreen): the status line, the
// shutdown request that the next tick carries out, the screen's pointer and the object-history
// pane told of a new change request.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectHistoryPane.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/shell/FQXMain.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXStatusBar.h"
#include "main/infrastructure/Statline.h"

#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/commandbars/StatusBar.h"
#include "testsupport/TestEnvironment.h"

#include <QPointer>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>

namespace qx::main::test {
namespace {

using qx::com::byRef;
using qx::com::call;
using qx::com::Ptr;

// The object-history pane as far as the change-request notice goes: the rest is never asked.
class HistoryPane : public QWidget, public ObjectHistoryPane {
  Q_OBJECT
 public:
  // Ids are kept in order of arrival and the test compares the whole list, so a repeated or
  // unexpected notice fails it as surely as a lost one.
  QStringList notices;
  void ActiveCRChanged(const QString& id) override { notices << id; }
  // ADD_FAILURE marks the test as failed but lets it run on, so a stray call to this or the other
  // unexpected members is reported by name.
  void Redraw() override { ADD_FAILURE() << "Redraw"; }
  bool MergeMode() override {
    ADD_FAILURE() << "MergeMode";
    return false;
  }
  void Update(const QString&) override { ADD_FAILURE() << "Update"; }
  void MergeInit2(qint32, qint32, const QString&, bool, qint16) override { ADD_FAILURE() << "MergeInit2"; }
};

// Puts a recording engine in the program state and loads the real main window, so a test can drive
// Application by member name and then look at the window, the program state or the recorded engine
// calls.
class ApplicationWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The recorder is in place before the window loads, so a call made through gServicesEngine
    // during loading is recorded too and would show up in members().
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    loadWindow();
    app = qx::com::makePtr<Application>();
  }
  void TearDown() override {
    // The Application is released while the window and the program state it works on still exist.
    app = nullptr;
    setMainWindowHost(nullptr);
    MainWindowTest::TearDown();
    delete docked.data();  // a docked form outlives the window's dock; the case owns it
  }
  // Stays null in tests that dock nothing, and becomes null if the widget is destroyed elsewhere;
  // deleting null in TearDown does nothing.
  QPointer<QWidget> docked;

  qx::ui::StatusBarPane* pane(qint32 id) const { return form->Statusbar()->statusBar()->FindPane(id); }

  Ptr<qx::engine::RecordingServicesEngine> services;
  Ptr<Application> app;
};

TEST_F(ApplicationWindowTest, TheStatusLineShowsPanelOneWithTheSystemColours) {
  ASSERT_TRUE(pane(1));
  QVariant text = QStringLiteral("Saving 3 diagrams");
  // The background comes before the text colour: 0x0000FF is read back from BackColor, 0xFFFFFF
  // from ForeColor.
  call(app, "WriteStatusLineEx", {1, byRef(text), 0x0000FF, 0xFFFFFF});
  EXPECT_EQ(pane(1)->Text(), "Saving 3 diagrams");
  EXPECT_EQ(pane(1)->BackColor(), 0x0000FF);
  EXPECT_EQ(pane(1)->ForeColor(), 0xFFFFFF);
  text = QStringLiteral("Ready");
  // This call names neither panel nor colours: it writes to panel 1 and puts back the standard
  // pair that the previous call replaced.
  call(app, "WriteStatusLine", {byRef(text)});
  EXPECT_EQ(pane(1)->Text(), "Ready");
  EXPECT_EQ(pane(1)->BackColor(), kStatusBackColour);
  EXPECT_EQ(pane(1)->ForeColor(), kStatusTextColour);
  // Another panel keeps its colours until they are reset.
  text = QStringLiteral("Selected: 4");
  call(app, "WriteStatusLineEx", {4, byRef(text), 0x00FF00, 0});
  EXPECT_EQ(pane(4)->BackColor(), 0x00FF00);
  QVariant panel = 4;
  // Only the look is reset: the panel's text must survive, as the last check shows.
  call(app, "ResetPanelBackGround", {byRef(panel)});
  EXPECT_EQ(pane(4)->BackColor(), kStatusBackColour);
  EXPECT_EQ(pane(4)->Text(), "Selected: 4");
  form->show();
  qx::ui::saveScreenshot(form, qx::test::testRoot() + QStringLiteral("/status-line.png"));
}

TEST_F(ApplicationWindowTest, VisibleFalseClosesTheWindowOnTheNextTick) {
  ProgramState& s = state();
  // Visible follows gStartupDone here, not whether the form is shown.
  EXPECT_FALSE(qx::com::get(app, "Visible").toBool()) << "start-up has not finished loading";
  s.gStartupDone = true;
  EXPECT_TRUE(qx::com::get(app, "Visible").toBool());
  qx::com::put(app, "Visible", true);
  EXPECT_FALSE(s.gShutdownRequested);
  qx::com::put(app, "Visible", false);
  EXPECT_TRUE(s.gShutdownRequested);
  EXPECT_TRUE(form) << "nothing is hidden at once";
  // Checked before the tick, so that the EndMain found afterwards can only come from
  // MenuTimer_Timer.
  EXPECT_FALSE(neighbours->journal.contains("EndMain"));
  // The tick is called directly, so the test needs neither an event loop nor a wait.
  form->MenuTimer_Timer();
  EXPECT_TRUE(log().contains("Shutdown requested."));
  EXPECT_TRUE(neighbours->journal.contains("EndMain")) << neighbours->journal.join(", ").toStdString();
}

TEST_F(ApplicationWindowTest, MousePointerElevenShowsTheWaitCursor) {
  EXPECT_EQ(qx::com::get(app, "MousePointer").toInt(), 0);
  qx::com::put(app, "MousePointer", 11);
  EXPECT_EQ(qx::com::get(app, "MousePointer").toInt(), 11);
  // overrideCursor() is null when no override is set, so this must stop the test before the next
  // line dereferences it.
  ASSERT_TRUE(QGuiApplication::overrideCursor());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Every instance reads the one pointer of the screen.
  EXPECT_EQ(qx::com::get(qx::com::makePtr<Application>(), "MousePointer").toInt(), 11);
  // Zero removes the override altogether, which also keeps the application-wide cursor from
  // leaking into later tests.
  qx::com::put(app, "MousePointer", 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ApplicationWindowTest, TheOpenHistoryPaneHearsOfEveryNewChangeRequest) {
  auto* history = new HistoryPane;
  // Noted before docking, so TearDown still frees the pane if the assertion on paneId ends the
  // test early.
  docked = history;
  const qint32 paneId = form->Dock()->Dock(history, QXDOCKState_Bottom, PaneTypeObjectHistory,
                                           QStringLiteral("Object History"), nullptr, true, false, 0);
  ASSERT_GT(paneId, 0);
  // This flag decides whether the pane is told: with it false, CR-10 below adds no notice although
  // the widget still exists.
  commandBarsState().gObjectHistoryPaneOpen = true;
  services->answer("SetActiveCR", 7);  // the engine rejects the id: the pane is told all the same
  EXPECT_EQ(call(app, "SetActiveCR", {QStringLiteral("CR-9")}).toInt(), 7);
  EXPECT_EQ(history->notices, QStringList{"CR-9"});
  commandBarsState().gObjectHistoryPaneOpen = false;
  EXPECT_EQ(call(app, "SetActiveCR", {QStringLiteral("CR-10")}).toInt(), 7);
  EXPECT_EQ(history->notices, QStringList{"CR-9"});
  // Both ids reached the engine, so a closed pane suppresses only the notice, not the engine call.
  EXPECT_EQ(services->members(), QStringList({"SetActiveCR", "SetActiveCR"}));
}

}  // namespace
}  // namespace qx::main::test

#include "test_application_window.moc"
