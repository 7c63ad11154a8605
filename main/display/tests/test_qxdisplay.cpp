// QXDisplay called by name, as the program and automation clients call it, against a real
// docking system: the call sequences of log and grid windows and their bad input.
#include "main/display/QXDisplay.h"
#include "main/display/tests/DisplayTestSupport.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/docking/DockingLayout.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/richtext/RichText.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::call;
using Obj = qx::com::Ptr<qx::com::Object>;

// Each call makes a separate object by its registered name, so two displays in one test share a
// window only if StartLog itself finds it again.
Obj newDisplay() { return qx::com::createObject(QStringLiteral("QXModeler.QXDisplay")); }
// The cast is unchecked, so pass only objects made by newDisplay. It reaches the C++ accessors
// that the tests read directly, beside the members called by name.
QXDisplay* as(const Obj& o) { return static_cast<QXDisplay*>(o.get()); }
// A result of 0 does not prove that a window opened, since the quiet mode returns 0 as well. Tests
// that go on to use the window rely on the mode being off.
qint32 startLog(const Obj& d, const QString& caption, qint32 show, qint32 dockState, qint32 parent = 0) {
  return call(d, "StartLog", {caption, QString(), show, dockState, parent}).toInt();
}
// The title row and title column default to one each, so a fresh grid is 1 by 1 and the first free
// cell is (1, 1). The result reads as for startLog.
qint32 startGrid(const Obj& d, const QString& caption, qint32 show, qint32 fixedCols = 1, qint32 fixedRows = 1) {
  return call(d, "StartGrid", {caption, QString(), show, 2, 0, QString(), QString(), fixedCols, fixedRows, false})
      .toInt();
}
// Call this only between the start and the stop of a log, because the current window is used
// without a null check.
QString logText(const Obj& d) { return as(d)->currentWindow()->RTFBox()->Text(); }

class QXDisplayTest : public DisplayTest {
 protected:
  qx::ui::DockingPane* paneOf(frmDisplay* form) const { return dock->GetPaneByhWnd(form->hWnd()); }
};

// The starts report 0 as in a normal run, and the writes are silently dropped. A caller that
// ignores the mode therefore fails only when it reads a cell back.
TEST_F(QXDisplayTest, QuietModeOpensNothingAndReadingACellRaises) {
  state().gQuietMode = true;
  const Obj d = newDisplay();
  EXPECT_EQ(startLog(d, QStringLiteral("Quiet"), 1, 2), 0);
  call(d, "LogText", {QStringLiteral("ignored")});
  call(d, "StopLog", {1});
  EXPECT_EQ(startGrid(d, QStringLiteral("Quiet grid"), 1), 0);
  call(d, "SetGridTextAt", {1, 1, QStringLiteral("x")});
  EXPECT_EQ(as(d)->reportMarker(), LocalString(56378)) << "the marker is loaded in the quiet mode too";
  EXPECT_TRUE(displayForms().isEmpty());
  EXPECT_EQ(displayPanes(), 0);
  EXPECT_EQ(call(d, "hWndDisplayForm").toInt(), 0);
  QVariant text;
  // A try block is used instead of EXPECT_THROW because the error number matters too. ADD_FAILURE
  // covers the case where nothing is thrown.
  try {
    call(d, "GetGridTextAt", {1, 1, qx::com::byRef(text)});
    ADD_FAILURE() << "GetGridTextAt without a window must raise";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::ObjectVariableNotSet);
  }
}

// The window outlives the session that wrote it: after StopLog, a later StartLog with the same
// caption on a different object takes over the same form and pane.
TEST_F(QXDisplayTest, KeptLogIsSharedByCaptionAcrossObjects) {
  const Obj first = newDisplay(), second = newDisplay(), other = newDisplay();
  ASSERT_EQ(startLog(first, QStringLiteral("History"), 1, 2), 0);
  call(first, "LogText", {QStringLiteral("first run")});
  call(first, "StopLog", {1});
  // value(0) gives null on an empty list, so a missing window fails at the assertion below instead
  // of reading past the end.
  frmDisplay* kept = displayForms().value(0);
  ASSERT_TRUE(kept);
  const qint32 paneId = dock->GetPaneIDByhWnd(kept->hWnd());
  ASSERT_GT(paneId, 0);

  // This start passes 0 for show, unlike the first one, and the kept window must be found all the
  // same.
  ASSERT_EQ(startLog(second, QStringLiteral("History"), 0, 2), 0);
  EXPECT_EQ(as(second)->currentWindow(), kept) << "found by its tag";
  EXPECT_EQ(logText(second), QString()) << "its text is cleared";
  EXPECT_EQ(dock->GetPaneIDByhWnd(kept->hWnd()), paneId) << "its pane is reused";
  call(second, "LogText", {QStringLiteral("second run")});
  // Reading through the old pointer proves that the second object wrote into the same form, and
  // that the text of the first run did not come back.
  EXPECT_EQ(kept->RTFBox()->Text(), QStringLiteral("second run"));

  ASSERT_EQ(startLog(other, QStringLiteral("Another"), 1, 2), 0);
  EXPECT_NE(as(other)->currentWindow(), kept) << "another caption is another window";
  EXPECT_EQ(displayForms().size(), 2);
  EXPECT_EQ(displayPanes(), 2);
}

// Five different dock states must all end in one pane group. Each log is written before its stop,
// since an empty one would be discarded and leave no pane to compare.
TEST_F(QXDisplayTest, EveryDockStateDocksRightAttachedToTheLastDisplayPane) {
  QList<frmDisplay*> forms;
  // The references held here keep every display object alive until the groups have been compared,
  // so releasing one cannot influence the result.
  QList<Obj> keep;
  for (qint32 state : {1, 4, 8, 16, 32}) {
    SCOPED_TRACE(state);
    const Obj d = newDisplay();
    keep << d;
    ASSERT_EQ(startLog(d, QStringLiteral("Log %1").arg(state), 1, state), 0);
    call(d, "LogText", {QStringLiteral("line")});
    forms << as(d)->currentWindow();
    call(d, "StopLog", {1});
    qx::ui::DockingPane* pane = paneOf(forms.last());
    ASSERT_TRUE(pane);
    // The pane type is kept in the low 15 bits of the tag, so the mask drops higher bits before
    // the comparison.
    EXPECT_EQ(pane->Tag() & 0x7FFF, PaneTypeOutput);
    EXPECT_FALSE(pane->Closed());
  }
  // The first pane's group is the reference. Five logs give five panes, all of them inside this
  // one group.
  qx::ui::DockNode* group = paneOf(forms.first())->group();
  ASSERT_TRUE(group);
  for (frmDisplay* f : forms) EXPECT_EQ(paneOf(f)->group(), group) << "attached to the previous display pane";
  EXPECT_EQ(displayPanes(), 5);
}

// A log started with dock state -1 and a parent handle gets no pane. StopLog decides its fate: it
// is shown modally if it has text and show is not 0, and in every row the form is gone afterwards.
TEST_F(QXDisplayTest, OwnedLogIsShownModallyOnlyWhenAskedAndWritten) {
  struct Row {
    const char* what;
    QString caption;
    bool write;
    qint32 show;
    bool modal;
    QString title;
  };
  // The rows vary one condition at a time. A show value of -1 counts as shown just like 1, and an
  // empty caption is replaced by a string from the program's table.
  const QList<Row> rows = {
      {"written, shown", QStringLiteral("Link failures"), true, 1, true, QStringLiteral("Link failures")},
      {"written, empty caption", QString(), true, -1, true, LocalString(179)},
      {"nothing written", QStringLiteral("Empty"), false, 1, false, {}},
      {"written, not shown", QStringLiteral("Hidden"), true, 0, false, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Obj d = newDisplay();
    ASSERT_EQ(startLog(d, r.caption, 1, -1, 4321), 0);
    EXPECT_EQ(displayPanes(), 0) << "an owned log is not docked";
    // QPointer turns null when the form is deleted, which is how the end of each pass can tell
    // that the window is gone.
    QPointer<frmDisplay> form = as(d)->currentWindow();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->isVisible()) << "nothing shown before StopLog";
    if (r.write) call(d, "LogText", {QStringLiteral("a failure")});
    bool seen = false;
    QString title;
    bool closeShown = false, gripShown = false;
    // This must be queued before StopLog, which blocks while the modal window is open. The lambda
    // runs inside that wait, inspects the form and closes it; without it the test would hang.
    QTimer::singleShot(0, [&] {
      // In the two rows that show nothing, the lambda finds no visible form and leaves seen false,
      // which is the expected result there.
      if (!form || !form->isVisible()) return;
      seen = true;
      title = form->windowTitle();
      closeShown = form->cmdClose()->isVisible();
      gripShown = form->picResize()->isVisible();
      EXPECT_TRUE(form->IsModal());
      EXPECT_EQ(form->hWndParent(), 4321);
      // The click ends the modal wait, so StopLog can return. The checks that need the visible
      // window must come before it.
      form->cmdClose()->click();
    });
    call(d, "StopLog", {r.show});
    // When no modal window ran, the queued lambda is still pending. It refers to locals of this
    // pass, so it has to run before they go out of scope.
    QCoreApplication::processEvents();
    // processEvents leaves deferred deletions pending when no outer event loop is running, so they
    // are delivered explicitly before the pointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(seen, r.modal);
    if (r.modal) {
      EXPECT_EQ(title, r.title);
      EXPECT_TRUE(closeShown);
      EXPECT_TRUE(gripShown);
    }
    EXPECT_FALSE(form) << "the window is gone after StopLog";
    EXPECT_EQ(call(d, "hWndDisplayForm").toInt(), 0);
  }
}

// Two separate reasons to discard are tried: show 1 with nothing written, and show 0 with text
// written. Either one is enough.
TEST_F(QXDisplayTest, StopLogDiscardsAnEmptyOrUnshownLog) {
  for (qint32 show : {1, 0}) {
    const Obj d = newDisplay();
    ASSERT_EQ(startLog(d, QStringLiteral("Empty"), 0, 16), 0);
    if (show == 0) call(d, "LogText", {QStringLiteral("written")});
    QPointer<frmDisplay> form = as(d)->currentWindow();
    call(d, "StopLog", {show});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form) << "show " << show;
    // A pane may remain after its form is gone, so the check is that no display pane still holds a
    // window handle, not that there are no panes.
    for (qx::ui::DockingPane* p : control->panes())
      if ((p->Tag() & 0x7FFF) == PaneTypeOutput) EXPECT_EQ(p->Handle(), 0) << "no display pane hosts a window";
  }
}

// A failing stop must not reach the caller as an exception. The window stays current, and a
// message box appears only with gQAReporting set.
TEST_F(QXDisplayTest, StopLogThatFailsKeepsTheWindowAndReportsOnlyForQA) {
  for (bool qa : {false, true}) {
    // The recorded boxes are cleared on each pass, so the count below belongs to this pass alone.
    qx::win::MessageBoxService::reset();
    commandLineOptions().gQAReporting = qa;
    const Obj d = newDisplay();
    ASSERT_EQ(startLog(d, QStringLiteral("Fails"), 1, 16), 0);
    call(d, "LogText", {QStringLiteral("x")});
    QXDockSystem* saved = calls->dock;
    calls->dock = nullptr;  // the docking system is gone: the stop raises
    call(d, "StopLog", {1});
    // The docking system is put back at once, so the checks below and the next pass's StartLog
    // have it again.
    calls->dock = saved;
    EXPECT_NE(call(d, "hWndDisplayForm").toInt(), 0) << "the current window stays set";
    const auto boxes = qx::win::MessageBoxService::recorded();
    ASSERT_EQ(boxes.size(), qa ? 1 : 0);
    if (qa) EXPECT_TRUE(boxes[0].request.text.contains(LocalString(180)));
  }
}

// A form feed sent alone is a page mark. In an empty log it must add nothing and must not make the
// log count as written, or StopLog would show a log holding only a page mark.
TEST_F(QXDisplayTest, FormFeedMarksAPageOnlyInANonEmptyLog) {
  const Obj d = newDisplay();
  ASSERT_EQ(startLog(d, QStringLiteral("Pages"), 1, 16), 0);
  call(d, "LogText", {QStringLiteral("\f")});
  call(d, "LogRTF", {QStringLiteral("\f")});
  EXPECT_EQ(logText(d), QString());
  EXPECT_TRUE(as(d)->isEmpty());
  EXPECT_EQ(as(d)->appendedLength(), 0);

  call(d, "LogText", {QStringLiteral("first")});
  call(d, "LogText", {QStringLiteral("\f")});
  EXPECT_EQ(logText(d), QStringLiteral("first") + LocalString(178) + QStringLiteral("\n"));
  // The appended length counts the line break as two characters while the view's text shows one.
  // With a mark of 10 characters, the length is 5 + 10 + 2 = 17 but the text has 16.
  EXPECT_EQ(as(d)->appendedLength(), 5 + LocalString(178).size() + 2);
  call(d, "LogRTF", {QStringLiteral("\f")});
  EXPECT_EQ(logText(d).count(LocalString(178)), 2) << "the RTF page mark shows the same line";
  EXPECT_FALSE(as(d)->isEmpty());
}

// Formatting applies to the piece appended last, not to the whole log, so the order of LogText,
// LogRTF and SetFormat calls decides what is formatted.
TEST_F(QXDisplayTest, FormatMembersFormatTheLastAppendedText) {
  const Obj d = newDisplay();
  ASSERT_EQ(startLog(d, QStringLiteral("Formats"), 1, 16), 0);
  call(d, "LogText", {QStringLiteral("plain ")});
  // The space after \ansi only ends the control word and is not text. The view therefore holds
  // "plain loud", with "loud" at positions 6 to 9.
  call(d, "LogRTF", {QStringLiteral("{\\rtf1\\ansi loud}")});
  call(d, "SetFormat", {QStringLiteral("Courier"), 12, true, false, true, 0x0000FF});
  qx::ui::RichText* view = as(d)->currentWindow()->RTFBox();
  EXPECT_EQ(view->Text(), QStringLiteral("plain loud"));
  // Positions 0 to 4 cover "plain", which was appended before the last piece and must stay as it
  // was.
  view->setSelStart(0);
  view->setSelLength(5);
  EXPECT_EQ(view->SelBold(), QVariant(false));
  view->setSelStart(6);
  view->setSelLength(4);
  EXPECT_EQ(view->SelBold(), QVariant(true));
  EXPECT_EQ(view->SelUnderline(), QVariant(true));
  EXPECT_EQ(view->SelColor().toInt(), 0x0000FF);
  EXPECT_EQ(view->SelFontName().toString(), QStringLiteral("Courier"));
  // In the double-byte build the format members leave the text alone.
  calls->doubleByte = 1;
  const Obj db = newDisplay();
  ASSERT_EQ(startLog(db, QStringLiteral("Double byte"), 1, 16), 0);
  call(db, "LogText", {QStringLiteral("text")});
  call(db, "SetStyle", {true, true, true});
  qx::ui::RichText* dbView = as(db)->currentWindow()->RTFBox();
  dbView->setSelStart(0);
  dbView->setSelLength(4);
  EXPECT_EQ(dbView->SelBold(), QVariant(false));
}

// Only the last three letters count, in any letter case and without a dot: "reportxrtf" is read as
// RTF, while "report.rtf.bak" ends in "bak" and is shown as raw text.
TEST_F(QXDisplayTest, LoadFileChoosesRtfByTheLastThreeLetters) {
  QTemporaryDir dir;
  const QByteArray rtf = "{\\rtf1\\ansi {\\b bold} plain}";
  struct Row {
    const char* name;
    bool asRtf;
  };
  for (const Row& r : {Row{"report.Rtf", true}, Row{"report.txt", false}, Row{"reportxrtf", true},
                       Row{"report.rtf.bak", false}}) {
    SCOPED_TRACE(r.name);
    const QString path = dir.filePath(QString::fromLatin1(r.name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rtf);
    // Closing flushes the bytes to disk before LoadFile opens the same path.
    f.close();
    const Obj d = newDisplay();
    ASSERT_EQ(startLog(d, QString::fromLatin1(r.name), 1, 16), 0);
    // The path ends at the first null character, as in a fixed-length string buffer, so the junk
    // behind it must not spoil the file name.
    call(d, "LoadFile", {path + QChar(0) + QStringLiteral("junk")});
    EXPECT_EQ(logText(d), r.asRtf ? QStringLiteral("bold plain") : QString::fromLatin1(rtf));
    EXPECT_FALSE(as(d)->isEmpty());
  }
}

TEST_F(QXDisplayTest, BadInputKeepsTheContent) {
  const Obj d = newDisplay();
  ASSERT_EQ(startLog(d, QStringLiteral("Bad"), 1, 16), 0);
  call(d, "LogText", {QStringLiteral("keep")});
  // The samples cover unclosed groups, a binary length far beyond the data, an out-of-range
  // character code with surplus closing braces, and deep nesting before the header.
  for (const char* broken : {"{\\rtf1 {\\b never closed", "{\\rtf1\\bin999999 x}", "{\\rtf1 \\u-99999999? }}}}",
                             "{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{\\rtf1"}) {
    call(d, "LogRTF", {QString::fromLatin1(broken)});
    // Only the beginning is compared, because whatever text the reader salvages from a broken
    // piece may be appended after it.
    EXPECT_TRUE(logText(d).startsWith(QStringLiteral("keep"))) << broken;
  }
  // The text is taken again here, since the broken pieces may have added to it.
  const QString before = logText(d);
  call(d, "LoadFile", {QStringLiteral("/nonexistent/folder/missing.rtf")});
  EXPECT_EQ(logText(d), before) << "a missing file changes nothing";
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());

  const Obj g = newDisplay();
  ASSERT_EQ(startGrid(g, QStringLiteral("Bad grid"), 1), 0);
  call(g, "SetGridTextAt", {1, 1, QStringLiteral("cell")});
  call(g, "SetGridTextAt", {-1, 2, QStringLiteral("x")});
  call(g, "SetGridDataAt", {2, -5, QStringLiteral("x")});
  qx::ui::Grid* grid = as(g)->currentWindow()->fgGrid();
  EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("cell"));
  // A bad index does not stop the other one from growing the grid. Cell (1, 1) gives 2 by 2, then
  // (-1, 2) raises the columns to 3 and (2, -5) raises the rows to 3.
  EXPECT_EQ(grid->Rows(), 3);
  EXPECT_EQ(grid->Cols(), 3);
  QVariant text;
  // Unlike the two writing members above, reading a cell with a negative index raises.
  EXPECT_THROW(call(g, "GetGridTextAt", {-1, 0, qx::com::byRef(text)}), qx::com::ComError);
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

// Writing beyond the edge enlarges the grid. Both show values keep the window, but only 1 fits the
// column widths to the text.
TEST_F(QXDisplayTest, GridGrowsAndStopGridAutosizesOnlyForOne) {
  struct Row {
    qint32 show;
    bool autosized;
  };
  for (const Row& r : {Row{1, true}, Row{-1, false}}) {
    SCOPED_TRACE(r.show);
    const Obj d = newDisplay();
    ASSERT_EQ(startGrid(d, QStringLiteral("Results"), 0, 1, 1), 0);
    qx::ui::Grid* grid = as(d)->currentWindow()->fgGrid();
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->Cols(), 1);
    call(d, "SetGridTextAt", {10, 3, QStringLiteral("a rather long text in the last column")});
    // Indexes count from 0, so row 10 needs 11 rows and column 3 needs 4 columns. The data written
    // to row 12 below raises the rows to 13 in the same way.
    EXPECT_EQ(grid->Rows(), 11);
    EXPECT_EQ(grid->Cols(), 4);
    call(d, "SetGridDataAt", {12, 1, QStringLiteral("7,1,20")});
    EXPECT_EQ(grid->Rows(), 13);
    QVariant text;
    call(d, "GetGridTextAt", {10, 3, qx::com::byRef(text)});
    EXPECT_EQ(text.toString(), QStringLiteral("a rather long text in the last column"));
    call(d, "SetGridContext", {1});
    EXPECT_EQ(as(d)->currentWindow()->GridContext(), 1);
    QPointer<frmDisplay> form = as(d)->currentWindow();
    call(d, "StopGrid", {r.show});
    ASSERT_TRUE(form) << "a written grid is shown";
    // A width of -1 means that none was set, so any other value shows that autosizing ran.
    EXPECT_EQ(form->fgGrid()->ColWidth(3) != -1, r.autosized);
    // The grid was started with show 0, so it is the stop that leaves the pane open.
    EXPECT_FALSE(dock->GetPaneByhWnd(form->hWnd())->Closed());
    EXPECT_THROW(call(d, "GetGridTextAt", {10, 3, qx::com::byRef(text)}), qx::com::ComError)
        << "no current window after the stop";
  }
}

// Cell data alone does not count as written content. The grid grows, yet StopGrid with show 1
// discards it like an empty log.
TEST_F(QXDisplayTest, GridWithOnlyDataIsDiscarded) {
  const Obj d = newDisplay();
  ASSERT_EQ(startGrid(d, QStringLiteral("Data only"), 1), 0);
  call(d, "SetGridDataAt", {1, 1, QStringLiteral("7,1,20")});
  QPointer<frmDisplay> form = as(d)->currentWindow();
  call(d, "StopGrid", {1});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form);
}

TEST_F(QXDisplayTest, CloseDisplayWindowClosesOnlyADisplayWindowOfThatHandle) {
  const Obj d = newDisplay();
  ASSERT_EQ(startLog(d, QStringLiteral("Close me"), 1, 16), 0);
  call(d, "LogText", {QStringLiteral("x")});
  QPointer<frmDisplay> form = as(d)->currentWindow();
  QWidget stranger;
  const qint32 strangerHandle = qint32(qx::ui::handleOf(&stranger));
  const Obj closer = newDisplay();
  // The handle belongs to a real widget that is not a display window, so this checks that the form
  // kind is tested and not just that the handle exists.
  call(closer, "CloseDisplayWindow", {strangerHandle});
  call(closer, "CloseDisplayWindow", {0});
  EXPECT_TRUE(form);
  // The counter stands at 1 from LogText, so neither refused close yielded. The successful close
  // below takes it to 2.
  EXPECT_EQ(calls->yields, 1) << "only LogText yielded";
  call(closer, "CloseDisplayWindow", {form->hWnd()});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form);
  EXPECT_EQ(calls->yields, 2);
}

// These members exist so that calls by name with these arguments succeed. isEmpty must stay true
// after them, or StopGrid would treat the grid as written.
TEST_F(QXDisplayTest, NoOpMembersAcceptTheirArgumentsAndChangeNothing) {
  const Obj d = newDisplay();
  ASSERT_EQ(startGrid(d, QStringLiteral("No-ops"), 1, 1, 1), 0);
  call(d, "GridText", {QStringLiteral("a")});
  call(d, "SetGridText", {QStringLiteral("a")});
  call(d, "LoadGridFile", {QStringLiteral("/nonexistent")});
  call(d, "SetGridFormat", {QStringLiteral("Arial"), 10, true, true, true, 255, true});
  call(d, "SetGridFont", {QStringLiteral("Arial"), 10, false});
  call(d, "SetGridStyle", {true, false, true, false});
  call(d, "SetGridColor", {255, true});
  qx::ui::Grid* grid = as(d)->currentWindow()->fgGrid();
  EXPECT_EQ(grid->Rows(), 1);
  EXPECT_EQ(grid->Cols(), 1);
  EXPECT_TRUE(as(d)->isEmpty());
  // Without a window the writing members are silent, the four that need one raise 91.
  const Obj idle = newDisplay();
  for (const char* member : {"LogText", "LogRTF", "SetRTF", "SetText", "SaveTextAs", "LoadFile"})
    EXPECT_NO_THROW(call(idle, member, {QStringLiteral("x")})) << member;
  EXPECT_NO_THROW(call(idle, "SetGridTextAt", {1, 1, QStringLiteral("x")}));
  EXPECT_NO_THROW(call(idle, "StopLog", {1}));
  EXPECT_NO_THROW(call(idle, "StopGrid", {1}));
  // Three of the four raising members are tried here; the fourth, GetGridTextAt, is covered by the
  // quiet mode test.
  EXPECT_THROW(call(idle, "SetGridContext", {1}), qx::com::ComError);
  EXPECT_THROW(call(idle, "Grid_AutoSizeCols"), qx::com::ComError);
  EXPECT_THROW(call(idle, "Grid_AutoSizeRows"), qx::com::ComError);
}

TEST_F(QXDisplayTest, HideGridColumnsHidesAndNamesTheIdColumns) {
  const Obj d = newDisplay();
  ASSERT_EQ(startGrid(d, QStringLiteral("Hidden"), 1), 0);
  const QStringList titles = {QString(), QStringLiteral("ddid"), QStringLiteral("class"), QStringLiteral("type"),
                              QStringLiteral("Name")};
  // Row 0 holds the titles, and HideGridColumns recognises the id columns by these texts: "ddid"
  // is column 1, "class" column 2 and "type" column 3.
  for (int c = 0; c < titles.size(); ++c) call(d, "SetGridTextAt", {0, c, titles[c]});
  frmDisplay* form = as(d)->currentWindow();
  qx::ui::Grid* grid = form->fgGrid();
  struct Row {
    const char* what;
    qx::com::SafeArray columns;
    bool result;
    QList<bool> hidden;  // columns 0 to 4 afterwards
    qint32 ddid, cls, type;
  };
  // The first array has lower bound 1 and the others start at 0, so both must be walked by their
  // own bounds. In the last row column 4 is still hidden although column 9 makes the result false:
  // nothing is rolled back.
  const QList<Row> rows = {
      {"the three id columns, from 1", qx::com::SafeArray({1, 2, 3}, 1), true, {false, true, true, true, false}, 1, 2, 3},
      {"a plain column", qx::com::SafeArray({4}), true, {false, false, false, false, true}, 0, 0, 0},
      {"a column outside the grid", qx::com::SafeArray({4, 9}), false, {false, false, false, false, true}, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // All rows share one grid and form, so hidden columns and recorded id columns are cleared
    // first. An id column of 0 stands for none recorded.
    for (int c = 0; c < 5; ++c) grid->put_ColHidden(c, false);
    form->setDDIDCol(0);
    form->setClassCol(0);
    form->setTypeCol(0);
    QVariant columns = QVariant::fromValue(r.columns);
    EXPECT_EQ(call(d, "HideGridColumns", {qx::com::byRef(columns)}).toBool(), r.result);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(grid->ColHidden(c), r.hidden[c]) << c;
    EXPECT_EQ(form->DDIDCol(), r.ddid);
    EXPECT_EQ(form->ClassCol(), r.cls);
    EXPECT_EQ(form->TypeCol(), r.type);
  }
  QVariant none = QString();
  EXPECT_FALSE(call(d, "HideGridColumns", {qx::com::byRef(none)}).toBool()) << "no array";
  QVariant columns = QVariant::fromValue(qx::com::SafeArray({1}));
  EXPECT_FALSE(call(newDisplay(), "HideGridColumns", {qx::com::byRef(columns)}).toBool()) << "no window";
}

// The log is filled as RTF, so a saved file that begins with "one" shows that the markup was left
// out; saved RTF would begin with a brace.
TEST_F(QXDisplayTest, SaveTextAsWritesPlainText) {
  QTemporaryDir dir;
  const Obj d = newDisplay();
  ASSERT_EQ(startLog(d, QStringLiteral("Save"), 1, 16), 0);
  call(d, "SetRTF", {QStringLiteral("{\\rtf1\\ansi {\\b one}\\par two}")});
  const QString path = dir.filePath(QStringLiteral("out.txt"));
  call(d, "SaveTextAs", {path});
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(f.readAll()).startsWith(QStringLiteral("one")));
  // SetRTF counts as writing, and saving does not make the log empty again.
  EXPECT_FALSE(as(d)->isEmpty());
}

}  // namespace
}  // namespace qx::main::test
