// The output windows driven as a user in the real main window (offscreen): a docked log with
// plain lines and a bold, coloured run, a grid window docked beside it at the right, and an
// owned log shown modally with its Close button and size grip; screenshots of each, and the
// log printed to a PDF file.
#include "main/commandbars/QXDockSystem.h"
#include "main/browser/BrowserCalls.h"
#include "main/display/DisplayCalls.h"
#include "main/display/QXDisplay.h"
#include "main/display/frmDisplay.h"
#include "main/imf/IQXImf.h"
#include "main/imf/tests/IQXImfTestSupport.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/FQXMain.h"
#include "main/tests/RealMainWindowFixture.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/ui/richtext/RichText.h"
#include "platform/win/DataObject.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QPushButton>
#include <QSizeGrip>
#include <QTimer>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::call;

// Adds nothing to its base, which supplies `form`, the real main window; the derived name only
// gives these tests a suite of their own.
class DisplayRoadTest : public RealMainWindowTest {};

TEST_F(DisplayRoadTest, LogAndGridDockedAtTheRightAndAModalOwnedLog) {
  ASSERT_TRUE(form);
  form->resize(1100, 700);
  form->show();
  QApplication::processEvents();

  // A log as the file drop and the history pane write one.
  const auto log = qx::com::createObject(QStringLiteral("QXModeler.QXDisplay"));
  // The last three arguments decide how the log is shown: this call gives 0, 16, 0 and ends in a
  // docked pane, while the owned log further down gives 1, -1 and the main window's handle and is
  // run modally.
  ASSERT_EQ(call(log, "StartLog", {QStringLiteral("Merge log"), QString(), 0, 16, 0}).toInt(), 0);
  call(log, "LogText", {QStringLiteral("Merging workspace Development into Release\r\n")});
  call(log, "LogText", {QStringLiteral("12 objects compared\r\n")});
  // The space after \ansi ends that control word and is not text; without it the 3 would be read
  // as the word's parameter and vanish from the log. \par supplies the line end that LogText gets
  // from its own \r\n.
  call(log, "LogRTF", {QStringLiteral("{\\rtf1\\ansi 3 conflicts need attention\\par}")});
  // Set between two texts so that only the run after it, "Done.", takes the format. The text check
  // below compares plain characters, so the bold and the colour show only in the screenshot.
  call(log, "SetFormat", {QStringLiteral("Sans Serif"), 10, true, false, false, 0x0000C0});
  call(log, "LogText", {QStringLiteral("Done.\r\n")});
  // The cast is unchecked and relies on the class name above creating a QXDisplay. The form is
  // fetched while the log is still open and then used after StopLog, so a docked log's window has
  // to outlive the stop.
  auto* logForm = static_cast<QXDisplay*>(log.get())->currentWindow();
  ASSERT_TRUE(logForm);
  call(log, "StopLog", {1});

  // A grid as the report loader fills one.
  const auto grid = qx::com::createObject(QStringLiteral("QXModeler.QXDisplay"));
  ASSERT_EQ(call(grid, "StartGrid", {QStringLiteral("Search results"), QString(), 1, 2, 0, QString(), QString(), 0, 1,
                                      false})
                .toInt(),
            0);
  const QStringList titles = {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Changed")};
  for (int c = 0; c < 3; ++c) call(grid, "SetGridTextAt", {0, c, titles[c]});
  const QList<QStringList> rows = {{"Customer", "Entity", "2026-12-01"},
                                   {"Order", "Entity", "2026-12-03"},
                                   {"Place order", "Process", "2026-12-10"}};
  // Row 0 holds the titles, so data row r goes to grid row r + 1: "Place order", the third entry,
  // lands in row 3, where the check below reads it.
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 3; ++c) call(grid, "SetGridTextAt", {r + 1, c, rows[r][c]});
  call(grid, "SetGridContext", {1});
  auto* gridForm = static_cast<QXDisplay*>(grid.get())->currentWindow();
  ASSERT_TRUE(gridForm);
  call(grid, "StopGrid", {1});
  QApplication::processEvents();

  QXDockSystem& dock = *form->Dock();
  // The panes are found through the window handles of the forms, so the title checks prove that
  // each form sits in the pane carrying the title it was started with.
  qx::ui::DockingPane* logPane = dock.GetPaneByhWnd(logForm->hWnd());
  qx::ui::DockingPane* gridPane = dock.GetPaneByhWnd(gridForm->hWnd());
  ASSERT_TRUE(logPane);
  ASSERT_TRUE(gridPane);
  EXPECT_EQ(logPane->Title(), QStringLiteral("Merge log"));
  EXPECT_EQ(gridPane->Title(), QStringLiteral("Search results"));
  EXPECT_EQ(logPane->group(), gridPane->group()) << "the grid is attached to the log's pane";
  // The four writes end up in one text in call order. Each \r\n that was logged, and the \par of
  // the RTF run, reads back as a single \n.
  EXPECT_EQ(logForm->RTFBox()->Text(),
            QStringLiteral("Merging workspace Development into Release\n12 objects compared\n3 conflicts need "
                           "attention\nDone.\n"));
  EXPECT_EQ(gridForm->fgGrid()->TextMatrix(3, 0), QStringLiteral("Place order"));
  EXPECT_TRUE(gridForm->isVisible());
  // Both panes share one group, so one can cover the other. Each is selected, and the events
  // processed, before its screenshot is taken.
  gridPane->Select();
  QApplication::processEvents();
  saveShot(form, "display-grid-docked.png");
  logPane->Select();
  QApplication::processEvents();
  EXPECT_TRUE(logForm->isVisible());
  EXPECT_FALSE(logForm->cmdClose()->isVisible()) << "a docked window has no Close button";
  saveShot(form, "display-log-docked.png");

  // Printing the log to a PDF printer.
  const QString pdf = qx::test::testRoot() + QStringLiteral("/log.pdf");
  // The target file has to be set before the print command runs, so that the output goes to the
  // PDF. The size check covers a missing file too, since QFileInfo reports 0 for it.
  logForm->setPrintToFile(pdf);
  logForm->CommandBars_Execute(frmDisplay::CmdPrint);
  EXPECT_GT(QFileInfo(pdf).size(), 0);

  // An owned log: shown modally when it stops, closed with its button.
  const auto owned = qx::com::createObject(QStringLiteral("QXModeler.QXDisplay"));
  ASSERT_EQ(call(owned, "StartLog", {QString(), QString(), 1, -1, qint32(qx::ui::handleOf(form))}).toInt(), 0);
  call(owned, "LogText", {QStringLiteral("The link to REQ-17 could not be resolved.\r\n")});
  bool shown = false;
  // Armed before StopLog because that call does not return until the modal window closes; the
  // timer fires inside the modal event loop. Capturing `shown` by reference works because this
  // function is still on the stack then.
  QTimer::singleShot(50, [&] {
    for (frmDisplay* f : displayForms()) {
      // Passes over docked forms, so the checks and the click below reach only the modal log.
      if (!f->IsModal() || !f->isVisible()) continue;
      shown = true;
      EXPECT_TRUE(f->cmdClose()->isVisible());
      EXPECT_TRUE(f->picResize()->isVisible());
      // StartLog was given an empty title, so this is the caption a log falls back to.
      EXPECT_EQ(f->windowTitle(), QStringLiteral("Log"));
      f->resize(480, 260);
      QApplication::processEvents();
      saveShot(f, "display-owned-modal.png");
      // Ends the modal loop. Without the click StopLog would keep waiting and the test would hang.
      f->cmdClose()->click();
    }
  });
  call(owned, "StopLog", {1});
  // The checks in the timer run only if a modal form was found; this one fails the test when none
  // was.
  EXPECT_TRUE(shown);
}

// The object model a double-click on a result row opens the row's object through: the
// Application's IQXImf stands over an IMF engine that records the definitions it opens.
class RoadEncyclopedia : public Encyclopedia {
  Q_OBJECT
 public:
  bool readOnly = true;
  bool openObjectsAsReadOnly() const override { return readOnly; }
  void setOpenObjectsAsReadOnly(bool value) override { readOnly = value; }
};

// Stands in for the object model: the same encyclopedia and the same IMF object are handed out on
// each request, so whatever the display opens ends in `imfEngine`, whose answer writes a line to
// `opened`.
class RoadApplication : public Application {
  Q_OBJECT
 public:
  RoadApplication() : Application(nullptr) {
    // The default member initializers have run by now, so `imfEngine` exists. value() yields an
    // empty variant for an absent argument, which is recorded as 0 instead of failing. The lambda
    // holds `this`, so the engine must not be called once the application is gone.
    imfEngine->answer("QXEditDefinition", [this](QVariantList& a) {
      opened << QStringLiteral("QXEditDefinition %1 %2").arg(a.value(0).toInt()).arg(a.value(1).toInt());
      return 0;
    });
  }
  QStringList opened;
  qx::com::Ptr<RoadEncyclopedia> ency = qx::com::makePtr<RoadEncyclopedia>();
  // Must stay declared before `imf`: members are initialized in declaration order, and `imf` is
  // built over this engine.
  qx::com::Ptr<qx::engine::RecordingImfEngine> imfEngine = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  qx::com::Ptr<IQXImf> imf = iqximfOver(imfEngine);
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
  // The requested name is ignored; any interface asked for is the IMF one.
  qx::com::ObjectRef Interface(const QString&) override { return qx::com::ObjectRef(imf); }
};

// The program's own calls, but a new Application is the fake one.
class RoadDisplayCalls : public DisplayCalls {
 public:
  // Kept as a member so that the test can read `opened` from the very object the display code was
  // given as its new Application.
  qx::com::Ptr<RoadApplication> app = qx::com::makePtr<RoadApplication>();
  qx::com::Ptr<Application> NewApplication() override { return qx::com::Ptr<Application>(app); }
};

// Returns void because a fatal gtest assertion needs that; a failed open ends only this helper,
// not the calling test. The file is flushed and closed when `f` goes out of scope, so the report
// is complete on return.
void writeReport(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.toUtf8());
}

TEST_F(DisplayRoadTest, ThreeLevelReportFileOpensAsAGridWindow) {
  ASSERT_TRUE(form);
  form->resize(1200, 700);
  form->show();
  QApplication::processEvents();
  auto calls = std::make_shared<RoadDisplayCalls>();
  // The calls object is shared state outside this test, so the previous one is kept and put back
  // at the end.
  const std::shared_ptr<DisplayCalls> previous = setDisplayCalls(calls);

  // A process report: each process lists its steps (a nested level); a step's "Performed by"
  // links the organisation sub-report, whose units link their people.
  const QString folder = qx::test::testRoot() + QStringLiteral("/report");
  // QFile does not create directories, so the folder has to exist before the first report is
  // written.
  QDir().mkpath(folder);
  // Goes into the root element of the two reports that use xlink attributes; the prefix must be
  // declared there for the XML to be valid with namespaces. People.xml has no links and does
  // without it.
  const QString ns = QStringLiteral(" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
  // Three shapes of item are covered: step 201 links a sub-report, step 202 has an empty value and
  // no link, and process 102 has no nested level at all. The link names a bare file, so Units.xml
  // is written to the same folder.
  writeReport(folder + QStringLiteral("/Report.xml"),
              QStringLiteral(
                  "<QXReport Name=\"Processes\"%1>"
                  "<QXReportHeader Name=\"Process landscape\"/>"
                  "<QXSchema><L Number=\"1\"><C Name=\"Process\"/><C Name=\"Owner\"/><C Name=\"Cost\"/></L>"
                  "<L Number=\"2\"><C Name=\"Step\"/><C Name=\"Performed by\"/></L></QXSchema>"
                  "<QXLevel Number=\"1\">"
                  "<QXItem DDID=\"101\" Class=\"3\" Type=\"40\">"
                  "<QXProperty QXPrpName=\"Process\" QXPrpValue=\"Place order\"/>"
                  "<QXProperty QXPrpName=\"Owner\" QXPrpValue=\"Sales\"/>"
                  "<QXProperty QXPrpName=\"Cost\" QXPrpValue=\"1200\"/>"
                  "<QXLevel Number=\"2\">"
                  "<QXItem DDID=\"201\" Class=\"3\" Type=\"41\">"
                  "<QXProperty QXPrpName=\"Step\" QXPrpValue=\"Check stock\"/>"
                  "<QXProperty QXPrpName=\"Performed by\" QXPrpValue=\"Warehouse\">"
                  "<QXRelatedItem><QXLink xlink:type=\"simple\" xlink:href=\"Units.xml\" xlink:title=\"Units\"/>"
                  "</QXRelatedItem></QXProperty></QXItem>"
                  "<QXItem DDID=\"202\" Class=\"3\" Type=\"41\">"
                  "<QXProperty QXPrpName=\"Step\" QXPrpValue=\"Confirm\"/>"
                  "<QXProperty QXPrpName=\"Performed by\" QXPrpValue=\"\"/></QXItem>"
                  "</QXLevel></QXItem>"
                  "<QXItem DDID=\"102\" Class=\"1\" Type=\"7\">"
                  "<QXProperty QXPrpName=\"Process\" QXPrpValue=\"Ship goods\"/>"
                  "<QXProperty QXPrpName=\"Owner\" QXPrpValue=\"Logistics\"/>"
                  "<QXProperty QXPrpName=\"Cost\" QXPrpValue=\"830.5\"/></QXItem>"
                  "</QXLevel></QXReport>")
                  .arg(ns));
  writeReport(folder + QStringLiteral("/Units.xml"),
              QStringLiteral("<QXReport Name=\"Units\"%1><QXSchema><L Number=\"1\"><C Name=\"Unit\"/>"
                             "<C Name=\"Staff\"/></L></QXSchema><QXLevel Number=\"1\">"
                             "<QXItem DDID=\"301\" Class=\"3\" Type=\"50\">"
                             "<QXProperty QXPrpName=\"Unit\" QXPrpValue=\"Warehouse\"/>"
                             "<QXProperty QXPrpName=\"Staff\" QXPrpValue=\"2\"><QXRelatedItem>"
                             "<QXLink xlink:type=\"simple\" xlink:href=\"People.xml\"/></QXRelatedItem>"
                             "</QXProperty></QXItem></QXLevel></QXReport>")
                  .arg(ns));
  // Two people under the single unit make the one step that links to it spread over two grid rows.
  writeReport(folder + QStringLiteral("/People.xml"),
              QStringLiteral("<QXReport Name=\"People\"><QXSchema><L Number=\"1\"><C Name=\"Person\"/></L>"
                             "</QXSchema><QXLevel Number=\"1\">"
                             "<QXItem DDID=\"401\" Class=\"3\" Type=\"60\">"
                             "<QXProperty QXPrpName=\"Person\" QXPrpValue=\"Ada Stone\"/></QXItem>"
                             "<QXItem DDID=\"402\" Class=\"3\" Type=\"60\">"
                             "<QXProperty QXPrpName=\"Person\" QXPrpValue=\"Ben Ruiz\"/></QXItem>"
                             "</QXLevel></QXReport>"));

  const auto display = qx::com::createObject(QStringLiteral("QXModeler.QXDisplay"));
  QVariant error = QString();
  // `error` is passed by reference so the call can fill it; its text is printed only if the load
  // fails.
  ASSERT_TRUE(call(display, "LoadGridFromReportXML",
                   {folder + QStringLiteral("/Report.xml"), true, QString(), qx::com::byRef(error)})
                  .toBool())
      << error.toString().toStdString();
  QApplication::processEvents();
  // value(0) gives null for an empty list, which the next assertion reports, where indexing would
  // be out of range.
  frmDisplay* grid = displayForms().value(0);
  ASSERT_TRUE(grid);
  qx::ui::DockingPane* pane = form->Dock()->GetPaneByhWnd(grid->hWnd());
  ASSERT_TRUE(pane);
  // The title comes from the QXReportHeader name, not from the root element's "Processes".
  EXPECT_EQ(pane->Title(), QStringLiteral("Process landscape"));
  pane->Select();
  QApplication::processEvents();
  EXPECT_TRUE(grid->isVisible());

  qx::ui::Grid* g = grid->fgGrid();
  const QStringList headers = {"Process", "Owner", "Cost", "Step", "Performed by", "Unit", "Staff", "Person"};
  // The report's columns start at 4, behind a leading column and the three hidden ones checked
  // below. The eight headers join the schemas in nesting order: 3 + 2 from Report.xml, 2 from
  // Units.xml and 1 from People.xml, so "Person" is column 4 + 7 = 11 of 12.
  ASSERT_EQ(g->Cols(), 4 + headers.size());
  for (int c = 0; c < headers.size(); ++c) EXPECT_EQ(g->TextMatrix(0, 4 + c), headers[c]);
  // One row per deepest branch, with the outer values repeated. Process 101 gives two rows through
  // step 201, unit 301 and its two people, then one for step 202, which leads nowhere; process 102
  // gives one row with its step and unit columns blank.
  const QList<QStringList> rows = {
      {"Place order", "Sales", "1200", "Check stock", "Warehouse", "Warehouse", "2", "Ada Stone"},
      {"Place order", "Sales", "1200", "Check stock", "Warehouse", "Warehouse", "2", "Ben Ruiz"},
      {"Place order", "Sales", "1200", "Confirm", "", "", "", ""},
      {"Ship goods", "Logistics", "830.5", "", "", "", "", ""},
  };
  ASSERT_EQ(g->Rows(), 1 + rows.size());
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < headers.size(); ++c)
      EXPECT_EQ(g->TextMatrix(r + 1, 4 + c), rows[r][c]) << "row " << r + 1 << " column " << headers[c].toStdString();
  for (int c = 1; c <= 3; ++c) EXPECT_TRUE(g->ColHidden(c));
  EXPECT_EQ(g->ColAlignment(4), 1) << "texts are left-aligned";
  // Column 6 is 4 + 2, "Cost", whose values 1200 and 830.5 are both numeric.
  EXPECT_EQ(g->ColAlignment(6), 9) << "numbers keep the default";
  qx::ui::CommandBarControl* count = grid->CommandBars()->FindControl(qx::ui::ControlCustom, frmDisplay::CmdLabel);
  ASSERT_TRUE(count);
  // The label counts data rows only: 4, although the grid has 5 rows with the header.
  EXPECT_EQ(count->Caption(), FormatLocalString(LocalString(545), {QStringLiteral("4")}));
  saveShot(form, "display-report-grid.png");

  // A double-click on the first row's process opens it (a definition) through the object model.
  qx::ui::GridView* view = grid->gridView();
  // Row 1, column 4 is "Place order". The rectangle is in the view's coordinates, but the mouse
  // events go to the viewport of the inner cell widget, so the point is mapped before use.
  const QRect cell = view->cellRect(1, 4);
  ASSERT_FALSE(cell.isEmpty());
  QWidget* viewport = view->cells()->viewport();
  const QPoint at = viewport->mapFrom(view, cell.center());
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QApplication::processEvents();
  // The clicked column decides what is opened: the row also shows step 201, unit 301 and person
  // 401, yet only process 101 is expected. Comparing the whole list also catches a second opening.
  EXPECT_EQ(calls->app->opened, QStringList{QStringLiteral("QXEditDefinition 101 0")});
  setDisplayCalls(previous);
}

// The main module's item openings the drop goes through, with their arguments.
class RecordingOpenings : public BrowserCalls {
 public:
  QStringList calls;
  // Opens nothing and reports success. `remind` is written as a word and `edit` as a number, so an
  // item with both off ends in "false 0" and then the option.
  bool OpenItemFromBrowser(qint32 kind, qint32 unused, qint32 id, bool remind, bool edit, qint32 option) override {
    calls << QStringLiteral("OpenItemFromBrowser %1 %2 %3 %4 %5 %6")
                 .arg(kind)
                 .arg(unused)
                 .arg(id)
                 .arg(remind ? QStringLiteral("true") : QStringLiteral("false"))
                 .arg(qint32(edit))
                 .arg(option);
    return true;
  }
  // Recorded as well, so that a diagram taking this route would show up as an unexpected entry in
  // `calls`.
  void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) override {
    calls << QStringLiteral("OpenDiagramTimed %1 %2 %3").arg(kind).arg(type).arg(name);
  }
};

// A grid window of objects: id, class and type columns, in list-selection mode.
frmDisplay* objectGrid(const QList<QStringList>& rows) {
  // Created without a parent: the caller owns the form, and the tests put it in a unique_ptr.
  auto* display = new frmDisplay;
  display->setDisplayType(frmDisplay::GridWindow);
  qx::ui::Grid* g = display->fgGrid();
  g->setCols(4);
  // One row more than the data, for the titles in fixed row 0. Each entry of `rows` must have four
  // texts, as they are indexed without a check.
  g->setRows(qint32(rows.size()) + 1);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setSelectionMode(3);
  const QStringList titles{QStringLiteral("Name"), QStringLiteral("ddid"), QStringLiteral("class"), QStringLiteral("type")};
  for (int c = 0; c < 4; ++c) g->put_TextMatrix(0, c, titles[c]);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 4; ++c) g->put_TextMatrix(r + 1, c, rows[r][c]);
  return display;
}

TEST_F(DisplayRoadTest, DraggedRowsOpenThroughTheMainWindowsDrop) {
  auto routines = std::make_shared<RecordingOpenings>();
  const std::shared_ptr<BrowserCalls> before = setBrowserCalls(routines);
  // Two of the five cannot be written in the payload's fixed widths: class 100 needs three digits
  // where two are allowed, and -4 is negative. Three items should therefore reach the drop.
  std::unique_ptr<frmDisplay> display(objectGrid({{"Process", "1234", "3", "12"},
                                                  {"Big class", "99", "100", "1"},
                                                  {"Diagram", "5678", "1", "3"},
                                                  {"Negative", "-4", "2", "0"},
                                                  {"Symbol", "42", "2", "7"}}));
  qx::ui::Grid* g = display->fgGrid();
  for (int r = 1; r <= 5; ++r) g->put_IsSelected(r, true);
  // Records the selection as it stood before the press. gridMouseDown then compares the row under
  // the mouse with it, and as row 1 is recorded, all the selected rows are dragged.
  display->recordSelectedRows();
  g->setMouseCell(1, 1);
  ASSERT_TRUE(display->gridMouseDown());
  QMimeData mime;
  ASSERT_TRUE(display->fillDragData(mime));
  // Dropped on the main window: the items wait for the next tick, which opens each of them.
  qint32 effect = 3;
  form->MDIForm_OLEDragDrop(qx::win::DataObject(&mime), effect, 1, 0, 0, 0);
  EXPECT_EQ(effect, 1);
  // Called directly in place of waiting for the tick.
  form->ProcessPendingDrop();
  // The payload orders its fields id, class, type, while the opening takes class, type, id:
  // "0000001234,03,0012" becomes 3 12 1234, with the padding zeros gone.
  EXPECT_EQ(routines->calls, (QStringList{QStringLiteral("OpenItemFromBrowser 3 12 1234 false 0 0"),
                                          QStringLiteral("OpenItemFromBrowser 1 3 5678 false 0 0"),
                                          QStringLiteral("OpenItemFromBrowser 2 7 42 false 0 0")}));
  setBrowserCalls(before);
}

TEST_F(DisplayRoadTest, TwoRowsSelectedAndDraggedWithTheMouse) {
  std::unique_ptr<frmDisplay> display(objectGrid({{"Process", "1234", "3", "12"},
                                                  {"Other", "1", "1", "1"},
                                                  {"Diagram", "5678", "1", "3"}}));
  display->resize(500, 300);
  display->show();
  // The cell rectangles and the mouse events below need a window that is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
  qx::ui::GridView* view = display->gridView();
  QWidget* viewport = view->cells()->viewport();
  const auto at = [&](int row) { return viewport->mapFrom(view, view->cellRect(row, 1).center()); };
  // Row 1, then row 3 with Ctrl: a list selection of two rows.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at(1));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at(3));
  ASSERT_EQ(display->fgGrid()->SelectedRows(), 2);
  // Pressed on row 1 (one of them) and moved: the drag carries both.
  QByteArray carried;
  bool dragged = false;
  // Queued before the press because a running QDrag keeps control in an event loop of its own
  // until the button is released. The payload has to be read in there, while the drag object still
  // exists; `dragged` tells a drag without data from no drag at all.
  QTimer::singleShot(0, [&] {
    for (QDrag* drag : view->findChildren<QDrag*>()) {
      dragged = true;
      const qx::win::DataObject data(drag->mimeData());
      carried = data.GetData(qx::win::RegisterClipboardFormat(QStringLiteral("QXCFObjects"))).toByteArray();
    }
    // Ends the drag, and with it the nested event loop.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(2));
  });
  QTest::mousePress(viewport, Qt::LeftButton, {}, at(1));
  // Moves 40 pixels so that the gesture counts as a drag and not as a click.
  QTest::mouseMove(viewport, at(1) + QPoint(0, 40));
  QApplication::processEvents();
  EXPECT_TRUE(dragged);
  EXPECT_EQ(display->dragRows(), (QList<qint32>{1, 3}));
  // The terminating NUL is part of the payload and of size(): 3 + 2 * 19 characters and the NUL
  // make 42, or 84 bytes in UTF-16.
  const QString text = QStringLiteral("002;0000001234,03,0012;0000005678,01,0003") + QChar(0);
  EXPECT_EQ(carried, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

TEST_F(DisplayRoadTest, GridSavedFromTheMenuThroughTheSaveDialog) {
  QTemporaryDir dir;
  std::unique_ptr<frmDisplay> display(objectGrid({{"Process", "1234", "3", "12"}, {"Diagram, main", "5678", "1", "3"}}));
  display->resize(500, 300);
  display->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
  const QString path = dir.filePath(QStringLiteral("objects.csv"));
  // Registered before the command is executed, since the save dialog blocks until it is closed.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->nameFilters().size(), 5);
    // These are the object names inside Qt's own file dialog, so the lookup depends on the widget
    // dialog being used and not a native one.
    fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
  });
  qx::ui::CommandBarControl* save =
      display->CommandBars()->ActiveMenuBar()->FindControl(QVariant(), frmDisplay::CmdSave);
  ASSERT_TRUE(save);
  save->Execute();
  // No handler left over means the dialog did appear and the checks inside the handler were run.
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  // Opened again: the comma-separated rows of the grid, the comma in a name quoted.
  QFile file(path);
  // Opened without the Text flag, so the \r\n line ends arrive unchanged for the comparison.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The title row is saved too, the last line is ended like the others, and only the field that
  // contains a comma is quoted.
  EXPECT_EQ(QString::fromUtf8(file.readAll()),
            QStringLiteral("Name,ddid,class,type\r\nProcess,1234,3,12\r\n\"Diagram, main\",5678,1,3\r\n"));
}

}  // namespace
}  // namespace qx::main::test

#include "test_display_road.moc"
