// The heat-map manager pane in the program: its command on the real main window over a copy of
// the sample encyclopedia docks the host in the heat-map pane, the next click shows or hides
// it, closing it clears the flags; the manager's toolbar, popup, enable rules and dispatch; the
// activity pane; the log file HMLog.txt.
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/HeatMapManager.h"
#include "main/heatmaps/frmActivity.h"
#include "main/heatmaps/frmHMHost.h"
#include "main/heatmaps/frmHMMgr.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/NotificationShell.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/ui/Twips.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBarControls.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"
#include "testsupport/SampleEncyclopedia.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using namespace qx::main::heatmaps;

// Drives the manager through the real main window, so the outcome of a click shows up in
// process-wide state objects and in the docking system rather than in a return value. The helpers
// look the pane and the manager up anew on each call, because closing and reopening replaces both;
// a caller must check for null first.
class HeatMapPaneTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    state().gAppRunning = true;
    state().gStartupDone = true;
    setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    // A fatal failure here leaves SetUp at once, and the test body is then not run, so no test
    // works without an open encyclopedia.
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    form->resize(1200, 900);
  }
  void releaseNeighbours() override {
    CloseHeatMapManager();
    // Objects handed to deleteLater go only when their DeferredDelete event is delivered. The null
    // receiver delivers it for all of them now, while the command handlers are still in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setCommandHandlers(nullptr);
    // The folder and clock functions are process-wide; emptying them keeps the log test's fixed
    // values out of later tests.
    setHeatMapLogFolder({});
    setHeatMapLogClock({});
  }
  // The asserts in this helper leave only the helper, not the calling test, so callers check the
  // state themselves after the click.
  void clickManagerCommand() {
    const qx::com::Ptr<QXToolbarTool> tool = form->ATB()->Tools()->item(QStringLiteral("QXIDM_10048"));
    ASSERT_TRUE(tool);
    form->ATB_Click(tool.get());
    // Lets events queued by the click run before the caller looks at panes and flags.
    QApplication::processEvents();
  }
  QXDockSystem& dock() { return *form->Dock(); }
  qx::ui::DockingPane* heatMapPane() { return dock().GetPaneByID(dock().FindLastPaneByType(PaneTypeHeatMapHost)); }
  frmHMMgr* manager() { return heatMapManagerState().gHMManagerForm.data(); }
};

TEST_F(HeatMapPaneTest, TheCommandDocksTheManagerOnceThenShowsOrHidesItAndCloseClearsTheFlags) {
  clickManagerCommand();
  ASSERT_TRUE(commandBarsState().bDVMOpen);
  ASSERT_TRUE(commandBarsState().g_frmHMHost);
  qx::ui::DockingPane* pane = heatMapPane();
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->Title(), LocalString(547));
  EXPECT_EQ(pane->Title(), "Heat Map Manager");
  // The pane must hold the very host the global pointer names, not a second instance.
  EXPECT_EQ(pane->window(), commandBarsState().g_frmHMHost.data());
  EXPECT_TRUE(dock().IsPaneVisible(pane->Id()));
  ASSERT_TRUE(manager());
  EXPECT_TRUE(macroState().gHMManagerLoaded);
  EXPECT_FALSE(heatMapManagerState().bActClosed);

  // The next click focuses the same pane; once the docking system reported it hidden, hides it.
  const qint32 id = pane->Id();
  clickManagerCommand();
  EXPECT_EQ(dock().FindLastPaneByType(PaneTypeHeatMapHost), id) << "no second pane";
  EXPECT_TRUE(dock().IsPaneVisible(id));
  EXPECT_FALSE(heatMapPane()->AutoHidden());
  // Set by hand in place of the docking system's report. It is the only difference from the click
  // before, which left the pane showing.
  commandBarsState().g_bHMPaneHide = true;
  clickManagerCommand();
  EXPECT_TRUE(heatMapPane()->AutoHidden()) << "pinned to its side bar";

  CloseHeatMapManager();
  // The pointer checks below need the forms really destroyed, so pending deletions are delivered
  // first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(commandBarsState().bDVMOpen);
  EXPECT_FALSE(commandBarsState().g_bHMPaneHide);
  EXPECT_FALSE(commandBarsState().g_frmHMHost);
  EXPECT_FALSE(manager());
  EXPECT_FALSE(macroState().gHMManagerLoaded);
  // This flag runs opposite to the others: closing sets it, and while it is set the activity log
  // takes no lines.
  EXPECT_TRUE(heatMapManagerState().bActClosed);
}

TEST_F(HeatMapPaneTest, ClosingTheEncyclopediaClosesTheManager) {
  clickManagerCommand();
  ASSERT_TRUE(commandBarsState().bDVMOpen);
  // What the automation class's EncyClose calls.
  notificationShell().CloseHeatMapManager();
  // The old host must be gone before the next click, so that the host checked afterwards can only
  // be a new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(commandBarsState().bDVMOpen);
  EXPECT_FALSE(commandBarsState().g_frmHMHost);
  // Opened again, it docks a fresh host.
  clickManagerCommand();
  EXPECT_TRUE(commandBarsState().bDVMOpen);
  EXPECT_TRUE(commandBarsState().g_frmHMHost);
  EXPECT_EQ(heatMapPane()->window(), commandBarsState().g_frmHMHost.data());
}

TEST_F(HeatMapPaneTest, TheToolbarHoldsTheSevenCommandsInOrderAndThePopupIsBuiltAnew) {
  clickManagerCommand();
  ASSERT_TRUE(manager());
  qx::ui::CommandBar* bar = manager()->toolbar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->Title(), "First");
  struct Row {
    qint32 id, caption, tooltip, icon;
  };
  // The row order is the expected order on the bar, which is not by id: 8 stands fourth and 6
  // comes before 5. Captions and tooltips are string table numbers; tooltip 0 marks the one
  // command whose tooltip is compared with a literal text.
  const Row rows[] = {{1, 548, 562, 0}, {2, 549, 563, 0}, {3, 550, 564, 0}, {8, 863, 0, 0},
                      {4, 551, 565, 5}, {6, 786, 787, 7}, {5, 808, 809, 6}};
  // Fatal, because the loop dereferences seven controls. Controls count from 1, hence the i + 1
  // below.
  ASSERT_EQ(bar->Controls()->Count(), 7);
  for (int i = 0; i < 7; ++i) {
    qx::ui::CommandBarControl* c = bar->Controls()->Item(i + 1);
    SCOPED_TRACE(i);
    EXPECT_EQ(c->Id(), rows[i].id);
    EXPECT_EQ(c->Caption(), LocalString(rows[i].caption));
    EXPECT_EQ(c->TooltipText(), rows[i].tooltip ? LocalString(rows[i].tooltip) : QStringLiteral("Refresh from Diagram Legend"));
    EXPECT_EQ(c->IconId(), rows[i].icon);
    // Without a diagram only the remove command is enabled (apply and reopen have no handler here).
    EXPECT_EQ(c->Enabled(), c->Id() == frmHMMgr::CmdRemove);
  }
  const qint32 popupCaptions[] = {595, 596, 630, 863, 629, 810, 811};
  // The second round shows that rebuilding starts from an empty popup: still seven entries, not
  // fourteen.
  for (int round = 0; round < 2; ++round) {
    qx::ui::CommandBar* popup = manager()->buildManagerPopup();
    ASSERT_EQ(popup->Controls()->Count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(popup->Controls()->Item(i + 1)->Caption(), LocalString(popupCaptions[i]));
    // Command 4 is the fifth entry in the order 1, 2, 3, 8, 4, 6, 5.
    EXPECT_EQ(manager()->command(4), popup->Controls()->Item(5)) << "the references follow the newest popup";
  }
}

TEST_F(HeatMapPaneTest, ThePanesHeightsFollowTheMainWindowAndThePinnedActivityPane) {
  clickManagerCommand();
  auto* host = qobject_cast<frmHMHost*>(commandBarsState().g_frmHMHost.data());
  ASSERT_TRUE(host);
  const double h = frmHMHost::innerHeightTwips();
  host->ResizeChildFrames();
  // The activity pane takes a fixed 3000 twips and the manager the rest. At 15 twips a pixel, an
  // inner height of 12000 would give 600 and 200 pixels. The subtraction is done in twips before
  // converting, since rounding each part first could differ by a pixel.
  EXPECT_EQ(host->managerPane()->size().height(), qx::ui::pixelsY(h - 3000));
  EXPECT_EQ(host->activityPane()->size().height(), qx::ui::pixelsY(3000));
  EXPECT_EQ(host->managerPane()->Options(), 15);
  EXPECT_EQ(host->activityPane()->Options(), 5);
  EXPECT_EQ(host->activityPane()->Title(), LocalString(587));

  host->activityPane()->Hide();  // pinned to the side bar (action 9)
  QApplication::processEvents();
  EXPECT_FALSE(host->activityDocked());
  host->ResizeChildFrames();
  // With the activity pane pinned nothing is held back for it, so the manager gets the whole
  // height.
  EXPECT_EQ(host->managerPane()->size().height(), qx::ui::pixelsY(h));
}

// The manager with its handlers seen: each command reaches its own.
class RecordingManager : public frmHMMgr {
 public:
  QStringList calls;

 protected:
  // With a handler reported for every command, the enable rules rest on the three flags alone.
  bool HandlerAvailable(qint32) const override { return true; }
  void ApplyCheckedAnalytics() override { calls << "apply"; }
  void ReopenDiagram() override { calls << "reopen"; }
  // The mode is recorded because two commands share this handler and differ only in it.
  void RunWizard(qint32 mode) override { calls << QStringLiteral("wizard %1").arg(mode); }
  void RemoveFromHeatMap() override { calls << "remove"; }
  void RemoveThisDgmFromCollection(qint32 id) override { calls << QStringLiteral("drop %1").arg(id); }
};

TEST_F(HeatMapPaneTest, TheEnableRulesAndTheDispatchOfEachCommand) {
  RecordingManager m;
  struct Row {
    bool noHeatMaps, noDiagram, hasDepiction;
    QList<qint32> enabled;
  };
  // No diagram outweighs the rest and leaves only 5. Otherwise, missing heat maps take away 1 and
  // 2, and a missing depiction takes away 1 alone.
  const Row rows[] = {
      {false, false, true, {1, 2, 3, 8, 4, 6, 5}},
      {false, false, false, {2, 3, 8, 4, 6, 5}},
      {true, false, true, {3, 8, 4, 6, 5}},
      {false, true, true, {5}},
      {true, true, false, {5}},
  };
  for (const Row& row : rows) {
    m.bNoHeatMaps = row.noHeatMaps;
    m.bNoDiagram = row.noDiagram;
    m.bHasDepiction = row.hasDepiction;
    // The flags are plain data; the controls change only when this call reads them.
    m.SetStateofMenuAndCommandbar();
    for (qint32 id : frmHMMgr::commandOrder())
      EXPECT_EQ(m.command(id)->Enabled(), row.enabled.contains(id))
          << id << " " << row.noHeatMaps << row.noDiagram << row.hasDepiction;
  }
  // Each command from the state that enables them all (a refresh finds no diagram here).
  for (qint32 id : frmHMMgr::commandOrder()) {
    // Set again on every pass, because a command that ran before may have changed the flags.
    m.bNoHeatMaps = m.bNoDiagram = false;
    m.bHasDepiction = true;
    m.m_lngDiagramId = 42;
    m.SetStateofMenuAndCommandbar();
    m.OnCommandExecute(id);
  }
  // Seven commands leave six entries, so at least one reaches none of the recorded handlers. The
  // 42 is the diagram id set above.
  EXPECT_EQ(m.calls, QStringList({"apply", "reopen", "drop 42", "wizard 0", "wizard 1", "remove"}));
  // One share is the total over the column count, here 1400 / 7 = 200. The first column gets one
  // share, the second three, the fifth is -1, and the others get one share up to 300. With 7000
  // the share is 1000, so that limit applies.
  EXPECT_EQ(ResultsGridColumnWidths(1400, 7), QList<qint32>({200, 600, 200, 200, -1, 200, 200}));
  EXPECT_EQ(ResultsGridColumnWidths(7000, 7), QList<qint32>({1000, 3000, 300, 300, -1, 300, 300}));
}

TEST_F(HeatMapPaneTest, TheActivityPaneAddsLinesAndItsMenuFollowsTheText) {
  clickManagerCommand();
  frmActivity* activity = heatMapManagerState().gActivityForm.data();
  ASSERT_TRUE(activity);
  QPlainTextEdit* text = activity->txtMessages();
  EXPECT_FALSE(activity->mnuCopy()->isEnabled());
  EXPECT_FALSE(activity->mnuSelectAll()->isEnabled());
  EXPECT_FALSE(activity->mnuClear()->isEnabled());
  EXPECT_EQ(text->contextMenuPolicy(), Qt::PreventContextMenu) << "the box's own menu never shows";

  manager()->UpdateActivityLog("first");
  EXPECT_EQ(text->toPlainText(), "first") << "no leading line break";
  // An empty message still takes a line of its own, which gives the two line breaks in a row
  // below.
  activity->SetMessage(QString());
  activity->SetMessage("third");
  EXPECT_EQ(text->toPlainText(), "first\n\nthird");
  EXPECT_TRUE(activity->mnuSelectAll()->isEnabled());
  EXPECT_FALSE(activity->mnuCopy()->isEnabled());
  // Primes the clipboard: triggering a disabled action does nothing, so this text must survive the
  // Copy.
  QApplication::clipboard()->setText("kept");
  activity->mnuCopy()->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
  activity->mnuSelectAll()->trigger();
  EXPECT_TRUE(activity->mnuCopy()->isEnabled());
  activity->mnuCopy()->trigger();
  // The box separates lines with a bare line feed, while Copy puts carriage return and line feed
  // on the clipboard.
  EXPECT_EQ(QApplication::clipboard()->text(), "first\r\n\r\nthird");
  EXPECT_EQ(activity->mnuTextBoxContext()->actions().size(), 3);

  // Clear asks; No keeps the text, Yes empties it.
  qx::win::MessageBoxService::reset();
  // The answers are used up in order, one for each Clear below.
  qx::win::MessageBoxService::queueAnswers({qx::win::vbNo, qx::win::vbYes});
  activity->mnuClear()->trigger();
  EXPECT_EQ(text->toPlainText(), "first\n\nthird");
  activity->mnuClear()->trigger();
  EXPECT_TRUE(text->toPlainText().isEmpty());
  const QList<qx::win::MessageBoxRecord> asked = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0].request.text, LocalString(812));
  EXPECT_EQ(asked[0].request.style, qx::win::vbYesNo | qx::win::vbExclamation);

  manager()->WriteActivityBanner();
  const QStringList banner = text->toPlainText().split(u'\n');
  ASSERT_EQ(banner.size(), 3);
  EXPECT_EQ(banner[0], QString(60, u'-'));
  // Only the part of the string before its first placeholder is compared, so the inserted values
  // do not matter.
  EXPECT_TRUE(banner[1].startsWith(LocalString(815).section(u'{', 0, 0))) << banner[1].toStdString();
  EXPECT_EQ(banner[2], QString(60, u'-'));

  // Set by hand while the box still exists, so the flag alone must stop both writers.
  heatMapManagerState().bActClosed = true;
  manager()->UpdateActivityLog("lost");
  manager()->WriteActivityBanner();
  EXPECT_EQ(text->toPlainText().split(u'\n').size(), 3) << "nothing written while closed";
  heatMapManagerState().bActClosed = false;
}

TEST_F(HeatMapPaneTest, TheLogFileOverTheSwitch) {
  const QString folder = qx::test::testRoot() + QStringLiteral("/hmlog");
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  // The folder is captured by value, because the function stays installed after this test body has
  // ended.
  setHeatMapLogFolder([folder] { return folder; });
  setHeatMapLogClock([] { return QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9)); });
  const QString path = folder + QStringLiteral("/HMLog.txt");
  const QString rule(80, u'=');
  struct Row {
    const char* value;  // nullptr: no setting
    bool on;
  };
  const Row rows[] = {{"Y", true}, {"y", true}, {"t", true}, {"N", false}, {nullptr, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value ? row.value : "absent");
    // Each row starts without a file; otherwise one left by a switched-on row would make the
    // switched-off rows fail.
    QFile::remove(path);
    WriteIni(MainSection(), QStringLiteral("LogHeatMapManager"), row.value ? QString::fromLatin1(row.value) : QString());
    // Opening twice shows that a new session is added after the earlier one instead of replacing
    // it.
    for (int opening = 0; opening < 2; ++opening) {
      OpenHeatMapLog();
      AppendHeatMapLogLine(QStringLiteral("line %1").arg(opening));
      CloseHeatMapLog();
    }
    EXPECT_EQ(QFile::exists(path), row.on);
    if (!row.on) continue;
    QFile file(path);
    // Opened without text mode, so the carriage returns reach the comparison unchanged.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString block = rule + "\r\nStarting time %1\r\nline %2\r\n" + rule + "\r\n";
    const QString stamp = QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9)).toString("dd/MM/yyyy HH:mm:ss");
    EXPECT_EQ(text, block.arg(stamp, "0") + block.arg(stamp, "1"));
  }
  // A folder that cannot be written leaves logging off, silently.
  WriteIni(MainSection(), QStringLiteral("LogHeatMapManager"), QStringLiteral("Y"));
  // The parent folder does not exist either, so the file cannot be created although the switch is
  // on.
  setHeatMapLogFolder([folder] { return folder + QStringLiteral("/missing/deeper"); });
  OpenHeatMapLog();
  EXPECT_FALSE(HeatMapLogOpen());
  // Appending and closing with no log open must pass quietly.
  AppendHeatMapLogLine("nothing");
  CloseHeatMapLog();
  // Leaves the switch off, so that later tests using the same settings write no log.
  WriteIni(MainSection(), QStringLiteral("LogHeatMapManager"), QStringLiteral("N"));
}

}  // namespace
}  // namespace qx::main::test
