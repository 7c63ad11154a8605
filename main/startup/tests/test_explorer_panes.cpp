// The special panes: opening, selecting and closing them through the main window's docking
// system, with the pending and retry flags, the 20-explorer limit and the errors.
#include "main/startup/tests/PaneTestFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/PaneNeighbours.h"
#include "main/commandbars/PaneForm.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/shell/ShellState.h"
#include "main/shell/ExplorerPanes.h"

#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/WindowHandles.h"

#include "testsupport/TestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using PaneOpenersTest = PaneTest;

// Builds the whole text expected in the error box, so a test can compare it in full: string 31,
// the description, string 32 and the number, with nothing after the number. For 401 and "cannot
// load" the text ends in "401".
QString openError(qint32 number, const QString& description) {
  return LocalString(31) + description + LocalString(32) + QString::number(number);
}

// Table-driven: every row sets all the flags the opener reads, calls it once, then checks three
// separate results, namely the stored setting, the pending flag and the docked pane.
TEST_F(PaneOpenersTest, ClassicExplorerOpensOnlyWhenWantedEnabledAndNotHeldOff) {
  struct Case {
    const char* name;
    // force is the opener's argument. The others are copied into program state before the call, so
    // wanted can be false while force still opens the pane, as in the "forced" row.
    bool force, wanted, enabled, retry, quiet, minimised;
    const char* setting;  // "ShowClassicExplorer" afterwards
    bool pending, docked;
  };
  // The last row separates two steps: force is set and the window is minimised, so the setting
  // becomes "T" and the pending flag is raised, yet nothing docks. In the refused rows above it
  // the setting stays empty as well.
  const Case cases[] = {
      {"not wanted, not forced", false, false, true, false, false, false, "", false, false},
      {"wanted", false, true, true, false, false, false, "T", false, true},
      {"forced", true, false, true, false, false, false, "T", false, true},
      {"not enabled", true, true, false, false, false, false, "", false, false},
      {"retry pending", true, true, true, true, false, false, "", false, false},
      {"quiet", true, true, true, false, true, false, "", false, false},
      {"minimised: setting first, then pending", true, false, true, false, false, true, "T", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous row. A pane still docked from "wanted" or "forced" would make a later
    // row that expects no pane fail.
    CloseExplorers();
    panes->deleteForms();
    form->showNormal();
    // Emptied so that "" afterwards proves the opener wrote nothing. Otherwise the "T" left by the
    // "forced" row would show up in "not enabled".
    WriteIni(QString::fromLatin1(kUserInterfaceSection), QStringLiteral("ShowClassicExplorer"), QString());
    ProgramState& s = state();
    ShellState& shell = shellState();
    commandBarsState().gShowClassicExplorer = c.wanted;
    startupSettings().gEnableClassicExplorer = c.enabled;
    shell.gClassicExplorerRetry = c.retry;
    s.gQuietMode = c.quiet;
    shell.gClassicExplorerOpenPending = false;
    // Minimised last, just before the call, because each row first brings the window back with
    // showNormal.
    if (c.minimised) form->showMinimized();
    OpenClassicExplorer(c.force);
    EXPECT_EQ(uiSetting("ShowClassicExplorer"), QLatin1String(c.setting));
    EXPECT_EQ(shell.gClassicExplorerOpenPending, c.pending);
    // Docked means both that the docking system finds a pane of this type and that the loaded flag
    // is set. One without the other counts as not docked.
    EXPECT_EQ(dock().FindLastPaneByType(PaneTypeClassicExplorer) != 0 && commandBarsState().gClassicExplorerLoaded,
              c.docked);
    s.gQuietMode = false;
    shell.gClassicExplorerRetry = false;
  }
}

TEST_F(PaneOpenersTest, ClassicExplorerDocksRightWithItsCaptionAndIsSelected) {
  OpenClassicExplorer(true);
  qx::ui::DockingPane* pane = paneOfType(PaneTypeClassicExplorer);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Title(), LocalString(347));
  // The tag carries the pane type and the in-use bit together, so it is compared with both
  // combined and not with the bare type.
  EXPECT_EQ(pane->Tag(), PaneTypeClassicExplorer | kPaneInUse);
  EXPECT_EQ(sideOf(pane->Id()), "right") << layout().toStdString();
  // Goes from the pane's native handle back to the widget, which proves that the pane hosts the
  // very form the program state points to.
  EXPECT_EQ(qx::ui::windowFromHandle(qx::ui::HWND(pane->Handle())), commandBarsState().gClassicExplorerForm.data());
  EXPECT_EQ(journal(QStringLiteral("FBrowse")),
            QStringList({"FBrowse Load", "FBrowse ctlBrowse CheckMenu 8 0", "FBrowse ctlBrowse SetFocusToBrowserTree"}));

  // Asked again while it is open: no second form, the pane is selected again.
  formJournal().clear();
  // The journal was just cleared, so a second Load would appear in it. Only the focus call is
  // expected, and the count of forms made stays at 1.
  OpenClassicExplorer(true);
  EXPECT_EQ(journal(), QStringList({"FBrowse ctlBrowse SetFocusToBrowserTree"}));
  EXPECT_EQ(panes->made.size(), 1);

  CloseClassicExplorer();
  // Closing may remove the pane or merely empty it, and both are accepted. The order matters: pane
  // is read only if a pane of this type is still found.
  EXPECT_EQ(dock().FindLastPaneByType(PaneTypeClassicExplorer) == 0 || !dock().IsPaneDisplayingContent(pane->Id()), true);
  EXPECT_FALSE(commandBarsState().gClassicExplorerLoaded);
}

// Even a forced open must do nothing here. No form is made, no views explorer is counted, and the
// user sees no message.
TEST_F(PaneOpenersTest, ExplorersAreNotMadeWithoutAnEncyclopedia) {
  encyclopediaOpen(false);
  OpenClassicExplorer(true);
  OpenViewsExplorer(0);
  EXPECT_TRUE(panes->made.isEmpty());
  EXPECT_EQ(commandBarsState().gViewsExplorers->Count(), 0);
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(PaneOpenersTest, Error401IsRetriedWhileTheUiIsHeldBackAndShownOtherwise) {
  struct Case {
    const char* name;
    int error;
    bool heldBack;
    bool retry, shown;
  };
  // A retry needs both conditions, error 401 and a held-back user interface. With 401 alone, or
  // with error 5 while held back, the error is shown and no retry is marked.
  const Case cases[] = {
      {"401 held back", 401, true, true, false},
      {"401 not held back", 401, false, false, true},
      {"other error held back", 5, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState& s = state();
    ShellState& shell = shellState();
    qx::win::MessageBoxService::reset();
    // A retry flag left by the first row would stop the classic explorer's open before it reached
    // the failing form, so the later rows would show no error.
    shell.gClassicExplorerRetry = shell.gViewsExplorerRetry = false;
    s.gHoldBackUI = c.heldBack;
    panes->failNew[QStringLiteral("FBrowse")] = c.error;
    panes->failNew[QStringLiteral("FViewBrowser")] = c.error;
    OpenClassicExplorer(true);
    OpenViewsExplorer(0);
    EXPECT_EQ(shell.gClassicExplorerRetry, c.retry);
    EXPECT_EQ(shell.gViewsExplorerRetry, c.retry);
    const QString text = openError(c.error, QStringLiteral("cannot load"));
    // The same text is expected twice because the classic and the views opener each report their
    // own failure. The log lines below tell them apart by their source.
    EXPECT_EQ(messages(), c.shown ? QStringList({text, text}) : QStringList());
    if (c.shown) {
      EXPECT_TRUE(log().contains(QStringLiteral("Error Opening Browser, cannot load, code:%1, Source:FBrowse").arg(c.error)));
      EXPECT_TRUE(
          log().contains(QStringLiteral("Error Opening New Browser, cannot load, code:%1, Source:FViewBrowser").arg(c.error)));
    }
    // While a retry is due, a direct open does nothing.
    if (c.retry) {
      OpenClassicExplorer(true);
      OpenViewsExplorer(0);
      EXPECT_TRUE(panes->made.isEmpty());
    }
  }
  state().gHoldBackUI = false;
}

TEST_F(PaneOpenersTest, ViewsExplorersDockLeftUpToTwentyThenTheToolIsDisabled) {
  // Set before the open, since the new form's browser is expected to have taken the read-only flag
  // by the time it is checked.
  commandsState().gOpenReadOnly = true;
  OpenViewsExplorer(0);
  ASSERT_EQ(commandBarsState().gViewsExplorers->Count(), 1);
  auto* first = qobject_cast<TestForm*>(
      qx::ui::widgetFromVariant(commandBarsState().gViewsExplorers->Item(WindowKey(panes->made[0]))));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->viewBrowser->readOnlyMode) << "the browsers' read-only flag";
  // Looked up by window handle and not by type, because up to twenty panes can share the views
  // explorer type.
  qx::ui::DockingPane* pane = dock().GetPaneByhWnd(qint32(qx::ui::handleOf(first)));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Title(), LocalString(447));
  EXPECT_EQ(pane->Tag(), PaneTypeViewsExplorer | kPaneInUse);
  EXPECT_EQ(sideOf(pane->Id()), "left") << layout().toStdString();
  EXPECT_EQ(uiSetting("ShowExplorer"), "T");
  EXPECT_FALSE(journal(QStringLiteral("FViewBrowser SetFocusToBrowserTree")).isEmpty()) << "its tree has the focus";

  // Starts at 1 because one explorer is already open: 19 more calls make 20, the last number
  // allowed.
  for (int i = 1; i < 20; ++i) OpenViewsExplorer(0);
  ASSERT_EQ(commandBarsState().gViewsExplorers->Count(), 20);
  // Cleared so that the list compared below holds only what the refused 21st open asks for.
  shell->toolRequests.clear();
  OpenViewsExplorer(0);
  EXPECT_EQ(commandBarsState().gViewsExplorers->Count(), 20) << "no 21st views explorer";
  EXPECT_EQ(panes->made.size(), 20);
  EXPECT_EQ(shell->toolRequests, QStringList({"Enable QXIDM_30005 0"}));
  EXPECT_EQ(messages(), QStringList({FormatLocalString(LocalString(459), {20})}));
  // The mask keeps only the icon bits of the message box style. 64 (0x40) is the information icon,
  // so reaching the limit is reported as a notice and not as an error.
  EXPECT_EQ(qx::win::MessageBoxService::recorded().last().request.style & 0xF0, 64);

  // Closing: last first, the collection empties and every pane goes.
  formJournal().clear();
  CloseViewsExplorers();
  EXPECT_EQ(commandBarsState().gViewsExplorers->Count(), 0);
  const QStringList unloads = journal(QStringLiteral("FViewBrowser Unload"));
  EXPECT_EQ(unloads.size(), 20);
  // A closed form may be deleted or only hidden, so a null pointer and an invisible form both
  // pass.
  for (const auto& f : panes->made) EXPECT_TRUE(f.isNull() || !f->isVisible());
}

// Unlike the classic explorer, which stores its setting before it is held pending, the views
// explorer leaves "ShowExplorer" empty. Closing must also drop the pending flag although no pane
// was ever made, or the open would remain due.
TEST_F(PaneOpenersTest, MinimisedWindowLeavesTheViewsExplorerPendingWithoutTheSetting) {
  form->showMinimized();
  OpenViewsExplorer(0);
  EXPECT_TRUE(shellState().gViewsExplorerOpenPending);
  EXPECT_EQ(uiSetting("ShowExplorer"), "");
  EXPECT_TRUE(panes->made.isEmpty());
  CloseViewsExplorers();
  EXPECT_FALSE(shellState().gViewsExplorerOpenPending);
}

TEST_F(PaneOpenersTest, PreviewReferencedByAndPictureBrowserPanes) {
  OpenPreviewPane();
  OpenPreviewPane();
  EXPECT_EQ(journal(QStringLiteral("frmDgmPreview Load")).size(), 1) << "docked once";
  qx::ui::DockingPane* preview = paneOfType(PaneTypePreview);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->Title(), LocalString(533));
  EXPECT_EQ(sideOf(preview->Id()), "bottom") << layout().toStdString();
  auto* previewForm = qobject_cast<TestForm*>(LoadedDefaultForm(QStringLiteral("frmDgmPreview")));
  ASSERT_NE(previewForm, nullptr);
  EXPECT_TRUE(previewForm->frame->isHidden());

  // Must be set before the pane opens: the journal below expects opening to pass this id, 77, to
  // the form exactly once.
  state().gPendingSelection.RefById = 77;
  OpenReferencedByPane();
  qx::ui::DockingPane* refBy = paneOfType(PaneTypeReferencedBy);
  ASSERT_NE(refBy, nullptr);
  EXPECT_EQ(refBy->Title(), LocalString(281));
  EXPECT_EQ(sideOf(refBy->Id()), "right") << layout().toStdString();
  EXPECT_TRUE(commandBarsState().gReferencedByPaneOpen);
  EXPECT_EQ(journal(QStringLiteral("FIsReferencedBy Change")), QStringList({"FIsReferencedBy ChangeReferencedBy 77"}));
  CloseReferencedByPane();
  EXPECT_FALSE(commandBarsState().gReferencedByPaneOpen) << "the form's unload clears the flag";

  OpenPictureBrowser();
  EXPECT_EQ(journal(QStringLiteral("ShowGeneric")),
            QStringList({"ShowGeneric Pictures QXCSInteropUserControls.PicBrowse"}));
}

TEST_F(PaneOpenersTest, PropertiesPaneDocksBesideTheExplorerAndFillsForTheActivePane) {
  OpenClassicExplorer(true);
  // The properties pane fills from the active pane, so the explorer has to be active first. The
  // assertion after it stops the test if that precondition does not hold.
  dock().SelectPane(dock().FindLastPaneByType(PaneTypeClassicExplorer));
  ASSERT_EQ(dock().GetActiveForm(), commandBarsState().gClassicExplorerForm.data());
  formJournal().clear();
  OpenPropertiesPane();
  EXPECT_TRUE(commandBarsState().gPropertiesPaneOpen);
  qx::ui::DockingPane* pane = paneOfType(PaneTypeProperties);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Title(), LocalString(348));
  const qint32 explorer = dock().FindLastPaneByType(PaneTypeClassicExplorer);
  EXPECT_EQ(sideOf(pane->Id()), "right") << layout().toStdString();
  EXPECT_EQ(sideOf(explorer), "right");
  // Opening the properties pane reaches back into the explorer: its menu item 8 is now checked
  // with 1, where loading the explorer alone passed 0, and a focus change is forced.
  EXPECT_EQ(journal(QStringLiteral("FBrowse")),
            QStringList({"FBrowse ctlBrowse CheckMenu 8 1", "FBrowse ctlBrowse Force_FocusChangeEvent"}));

  SelectPropertiesPane();
  EXPECT_EQ(dock().GetActiveForm(), LoadedDefaultForm(QStringLiteral("FDetail")));

  ClosePropertiesPane();
  EXPECT_FALSE(commandBarsState().gPropertiesPaneOpen);
}

TEST_F(PaneOpenersTest, AUserSeesTheExplorersPropertiesAndPreviewDocked) {
  form->resize(1000, 700);
  commandBarsState().gShowClassicExplorer = true;
  ShowBrowserPanes();
  OpenPropertiesPane();
  OpenPreviewPane();
  OpenReferencedByPane();
  for (const auto& f : panes->made) f->setStyleSheet(QStringLiteral("background: #f4f4ea"));
  // Lets the pending layout and paint events run, so that the grabbed picture shows the panes in
  // their docked places.
  DoEvents();
  const QImage shot = form->grab().toImage();
  shot.save(qx::test::testRoot() + QStringLiteral("/special-panes.png"));
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty()) shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/special-panes.png"));
  EXPECT_EQ(sideOf(dock().FindLastPaneByType(PaneTypeViewsExplorer)), "left");
  EXPECT_EQ(sideOf(dock().FindLastPaneByType(PaneTypeClassicExplorer)), "right");
  EXPECT_EQ(sideOf(dock().FindLastPaneByType(PaneTypePreview)), "bottom");
}

TEST_F(PaneOpenersTest, ShowBrowserPanesOpensBothAndEndsTheOpening) {
  // Marks an opening in progress. ShowBrowserPanes clears the mark only when it gets through
  // without an error, as the second half of the test shows.
  objectModelState().gOpeningEncyclopedia = true;
  commandBarsState().gShowClassicExplorer = true;
  ShowBrowserPanes();
  EXPECT_FALSE(objectModelState().gOpeningEncyclopedia);
  EXPECT_EQ(commandBarsState().gViewsExplorers->Count(), 1);
  EXPECT_TRUE(commandBarsState().gClassicExplorerLoaded);

  // An error on the way is shown and the opening stays marked.
  objectModelState().gOpeningEncyclopedia = true;
  commandBarsState().gViewsExplorers->Add(0, QStringLiteral("x"));
  // Fills the collection to the limit without making forms. One real explorer and "x" give 2, so
  // the loop adds entries 2 to 19 and the count becomes 20.
  for (int i = commandBarsState().gViewsExplorers->Count(); i < 20; ++i)
    commandBarsState().gViewsExplorers->Add(i, QString::number(i));
  // At the limit the views opener asks for its tool to be disabled. Making that request fail is
  // what puts an error in the way of ShowBrowserPanes.
  shell->failToolRequest = true;
  ShowBrowserPanes();
  EXPECT_TRUE(objectModelState().gOpeningEncyclopedia);
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_TRUE(messages().last().startsWith(LocalString(31)));
  shell->failToolRequest = false;
  // Removes by position from the last entry down to the second, so the positions still to come do
  // not shift and the real explorer in first place stays.
  for (int i = commandBarsState().gViewsExplorers->Count(); i > 1; --i) commandBarsState().gViewsExplorers->Remove(i);
}

}  // namespace
}  // namespace qx::main::test
