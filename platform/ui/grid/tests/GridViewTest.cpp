// The grid's Qt view, offscreen: the order of its events and their cancels, fixed cells that
// stay while the rest scrolls, alternate row colours, and a screenshot.
#include "platform/ui/grid/GridView.h"

#include "platform/com/Events.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/ImageManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// gtest finds this by argument-dependent lookup in the global namespace, where QString lives, so
// it stays outside the anonymous namespace. A failed comparison then prints the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qx::ui;
using qx::com::Ptr;

namespace {

// A filled grid with its view on screen and a log of the events the grid raises. The view is built
// from the grid's pointer, so grid is declared first: it then exists before the view and is
// destroyed after it.
struct Shown {
  Ptr<Grid> grid = qx::com::makePtr<Grid>();
  GridView view{grid.get()};
  QStringList log;
  // The handlers copy these into the event's cancel argument each time it is raised, so a test can
  // set them after the construction.
  bool cancelMouseDown = false, cancelRowChange = false;

  // Row 0 holds the captions and counts among the rows: with 30 rows the last one is 29. Each
  // other text names its cell, so row 3, column 2 starts as "r3c2" and a test can tell where a row
  // came from.
  explicit Shown(int rows = 30, int cols = 6) {
    grid->setRedraw(false);
    grid->setCols(cols);
    grid->setRows(rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        grid->put_TextMatrix(r, c, r == 0 ? QStringLiteral("Col %1").arg(c) : QStringLiteral("r%1c%2").arg(r).arg(c));
    grid->setRedraw(true);
    // Too small for 30 rows: the key test relies on row 1 scrolling out of view when End goes to
    // row 29.
    view.resize(420, 260);
    view.show();
    // Mouse positions are taken from the laid-out view, so it must be on screen first. This is
    // EXPECT because ASSERT returns from the function, which a constructor does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    using G = Grid;
    // Connected after the filling and showing, so the log starts without anything the set-up
    // raised. The handlers capture this, so a Shown must stay where it was built.
    qx::com::connectEvent(grid.get(), &G::BeforeMouseDown, &view, [this](qint16 b, qint16, float, float, bool& cancel) {
      log << QStringLiteral("BeforeMouseDown %1").arg(b);
      cancel = cancelMouseDown;
    });
    qx::com::connectEvent(grid.get(), &G::BeforeRowColChange, &view,
                          [this](qint32 r0, qint32 c0, qint32 r1, qint32 c1, bool& cancel) {
                            // Written as old cell>new cell: a move from row 1, column 1 to row 3,
                            // column 2 gives "1,1>3,2".
                            log << QStringLiteral("BeforeRowColChange %1,%2>%3,%4").arg(r0).arg(c0).arg(r1).arg(c1);
                            cancel = cancelRowChange;
                          });
    qx::com::connectEvent(grid.get(), &G::RowColChange, &view, [this] { log << QStringLiteral("RowColChange"); });
    qx::com::connectEvent(grid.get(), &G::SelChange, &view, [this] { log << QStringLiteral("SelChange"); });
    qx::com::connectEvent(grid.get(), &G::MouseUp, &view,
                          [this](qint16& b, qint16&, float&, float&) { log << QStringLiteral("MouseUp %1").arg(b); });
    qx::com::connectEvent(grid.get(), &G::Click, &view, [this] { log << QStringLiteral("Click"); });
    qx::com::connectEvent(grid.get(), &G::DblClick, &view, [this] { log << QStringLiteral("DblClick"); });
    qx::com::connectEvent(grid.get(), &G::KeyUp, &view,
                          [this](qint16& k, qint16&) { log << QStringLiteral("KeyUp %1").arg(k); });
    qx::com::connectEvent(grid.get(), &G::AfterUserResize, &view,
                          [this](qint32, qint32 c) { log << QStringLiteral("AfterUserResize %1").arg(c); });
  }

  // Where a cell is, in the coordinates of the viewport that draws it.
  std::pair<QWidget*, QPoint> at(int row, int col) {
    // cellRect answers in the view's coordinates. It is empty for a hidden or scrolled-away cell,
    // and a click there would land at a meaningless point, hence the check.
    const QRect r = view.cellRect(row, col);
    EXPECT_FALSE(r.isEmpty()) << row << "," << col;
    const bool fr = row < grid->FixedRows(), fc = col < grid->FixedCols();
    // The four parts are numbered 0 corner, 1 header row, 2 fixed columns, 3 scrolling cells. With
    // one fixed row and column, cell 0,2 gives 0 + 1 = part 1 and cell 3,2 gives 2 + 1 = part 3.
    QWidget* vp = view.part((fr ? 0 : 2) + (fc ? 0 : 1))->viewport();
    return {vp, vp->mapFrom(&view, r.center())};
  }
  // QTest hands the event straight to the widget it is given, so that must be the viewport of the
  // part holding the cell, with the point in that viewport's own coordinates.
  void click(int row, int col, Qt::KeyboardModifiers mods = {}) {
    auto [w, p] = at(row, col);
    QTest::mouseClick(w, Qt::LeftButton, mods, p);
  }
};

TEST(GridView, ClickRaisesItsEventsInOrder) {
  Shown s;
  s.click(3, 2);
  // The cancellable events come before the change they can stop, and Click follows the release.
  // The current cell starts at 1,1, the first one that is not fixed.
  EXPECT_EQ(s.log, (QStringList{"BeforeMouseDown 1", "BeforeRowColChange 1,1>3,2", "RowColChange", "SelChange",
                                "MouseUp 1", "Click"}));
  EXPECT_EQ(s.grid->Row(), 3);
  EXPECT_EQ(s.grid->Col(), 2);
  EXPECT_EQ(s.grid->MouseRow(), 3);
  EXPECT_EQ(s.grid->MouseCol(), 2);
  s.log.clear();
  s.click(3, 2);  // the same cell: no change of the current cell
  // SelChange is still raised, while the two events about a change of the current cell are left
  // out.
  EXPECT_EQ(s.log, (QStringList{"BeforeMouseDown 1", "SelChange", "MouseUp 1", "Click"}));
}

TEST(GridView, CancelsByReferenceStopTheChange) {
  struct Case {
    bool mouseDown, rowChange;
    QStringList log;
  };
  // Cancelling the mouse down also suppresses Click, leaving the release alone. Cancelling the
  // cell change keeps Click but drops RowColChange and SelChange.
  const Case cases[] = {
      {true, false, {"BeforeMouseDown 1", "MouseUp 1"}},
      {false, true, {"BeforeMouseDown 1", "BeforeRowColChange 1,1>4,3", "MouseUp 1", "Click"}},
  };
  for (const Case& c : cases) {
    // A new grid for each case, so the log is empty and the current cell is 1,1 again.
    Shown s;
    s.grid->setSelectionMode(3);
    s.cancelMouseDown = c.mouseDown;
    s.cancelRowChange = c.rowChange;
    s.click(4, 3);
    EXPECT_EQ(s.log, c.log);
    EXPECT_EQ(s.grid->Row(), 1);  // nothing moved, nothing selected
    EXPECT_EQ(s.grid->SelectedRows(), 0);
    EXPECT_FALSE(s.grid->IsSelected(4));
  }
}

TEST(GridView, KeysMoveTheCurrentCellAndRaiseKeyUp) {
  Shown s;
  // The keys are sent to the scrolling part, the one that takes the focus.
  s.view.cells()->setFocus();
  QTest::keyClick(s.view.cells(), Qt::Key_Down);
  QTest::keyClick(s.view.cells(), Qt::Key_Right);
  // From 1,1, Down leads to 2,1 and Right to 2,2.
  EXPECT_EQ(s.grid->Row(), 2);
  EXPECT_EQ(s.grid->Col(), 2);
  // The log also holds the events of the moves, so the key events are looked for among them
  // instead of comparing the whole list.
  EXPECT_TRUE(s.log.contains(QStringLiteral("KeyUp 40")));  // the virtual key of Down
  EXPECT_TRUE(s.log.contains(QStringLiteral("KeyUp 39")));
  s.log.clear();
  QTest::keyClick(s.view.cells(), Qt::Key_Menu);
  // The whole log can be compared here because the Menu key moves nothing; 93 is its virtual key.
  EXPECT_EQ(s.log, QStringList{"KeyUp 93"});
  QTest::keyClick(s.view.cells(), Qt::Key_End);
  EXPECT_EQ(s.grid->Row(), 29);
  EXPECT_TRUE(s.grid->RowIsVisible(29));
  EXPECT_FALSE(s.grid->RowIsVisible(1));  // scrolled away
}

TEST(GridView, FixedCellsStayWhileTheRestScrolls) {
  // Large enough to leave a scroll range in both directions within the 420 by 260 view.
  Shown s(200, 12);
  s.grid->setFixedCols(1);
  // Positions before the scroll, to compare with those after it.
  const QRect header = s.view.cellRect(0, 3);
  const QRect rowHead = s.view.cellRect(5, 0);
  QTableView* cells = s.view.cells();
  // The test moves the scroll bars of the scrolling part alone; the fixed parts have to follow by
  // themselves. The maximum brings row 199 and column 11 into view.
  cells->verticalScrollBar()->setValue(cells->verticalScrollBar()->maximum());
  cells->horizontalScrollBar()->setValue(cells->horizontalScrollBar()->maximum());
  QApplication::processEvents();
  // The header row's cell moved only sideways, the row-header column only up and down, with
  // the cells under them.
  const QRect headerNow = s.view.cellRect(0, 11);
  EXPECT_EQ(headerNow.top(), header.top());
  EXPECT_EQ(s.view.cellRect(199, 0).left(), rowHead.left());
  EXPECT_EQ(s.view.cellRect(199, 11).left(), headerNow.left());
  // A row's head and its cells must share one top, or the row headers would no longer match the
  // rows beside them.
  EXPECT_EQ(s.view.cellRect(199, 0).top(), s.view.cellRect(199, 11).top());
  // Whether column 3 is wholly gone or still partly in view depends on the column widths, so both
  // outcomes pass.
  EXPECT_TRUE(s.view.cellRect(0, 3).isEmpty() || s.view.cellRect(0, 3).left() < header.left());
  EXPECT_TRUE(s.view.cellRect(5, 0).isEmpty());
  // What sits at the top left is still the fixed corner.
  EXPECT_EQ(s.view.childAt(s.view.cellRect(0, 0).center()), s.view.part(0)->viewport());
}

TEST(GridView, AlternateRowsTakeTheAlternateColour) {
  Shown s(8, 3);
  // Red is the lowest byte of a grid colour: 0x00FFFF has red 255, green 255 and blue 0, the
  // QColor(255, 255, 0) expected below.
  s.grid->setBackColorAlternate(0x00FFFF);  // yellow
  // With row 2 hidden the rows shown are 1, 3, 4, 5, and every second one is striped: 3 and 5.
  // Counting the hidden row would stripe row 4 instead.
  s.grid->put_RowHidden(2, true);           // stripes count the rows shown
  QApplication::processEvents();
  const QImage shot = s.view.grab().toImage();
  auto colourOf = [&](int row) {
    // Sampled three pixels inside the right edge, to keep off the cell's border.
    const QRect r = s.view.cellRect(row, 2);
    return QColor(shot.pixel(r.right() - 3, r.center().y()));
  };
  const QColor yellow(255, 255, 0);
  EXPECT_NE(colourOf(1), yellow);
  EXPECT_EQ(colourOf(3), yellow);
  EXPECT_NE(colourOf(4), yellow);
  EXPECT_EQ(colourOf(5), yellow);
}

TEST(GridView, AHeaderClickSortsByItsColumnAndAgainReverses) {
  Shown s(5, 3);
  const QStringList names = {"pear", "Apple", "fig", "kiwi"};
  // Row 0 is the caption, so row r takes names[r - 1]: "pear" goes to row 1 and "kiwi" to row 4.
  for (int r = 1; r < 5; ++r) s.grid->put_TextMatrix(r, 2, names[r - 1]);
  // Reads column 2 from top to bottom without its caption, as the grid holds the rows at the
  // moment of the call.
  auto column = [&] {
    QStringList out;
    for (int r = 1; r < 5; ++r) out << s.grid->TextMatrix(r, 2);
    return out;
  };
  s.click(0, 2);
  EXPECT_EQ(column(), names) << "off unless the grid's host turns it on";
  s.grid->setHeaderClickSorts(true);
  s.click(0, 2);
  EXPECT_EQ(column(), QStringList({"Apple", "fig", "kiwi", "pear"}));
  // "Apple" stood in row 2. Now that it is first, the text of column 1 beside it must have come
  // along.
  EXPECT_EQ(s.grid->TextMatrix(1, 1), QStringLiteral("r2c1")) << "whole rows move";
  s.click(0, 2);
  EXPECT_EQ(column(), QStringList({"pear", "kiwi", "fig", "Apple"}));
  s.click(0, 1);  // another column starts ascending
  // Column 1 ascending runs from r1c1 to r4c1, which also puts the rows back in their first order.
  EXPECT_EQ(s.grid->TextMatrix(1, 1), QStringLiteral("r1c1"));
  // Resizing a column in the header row sorts nothing.
  const QStringList before = column();
  // QRect::right() is the last pixel inside the cell, so one more is the first pixel past it, on
  // the edge where a press starts a resize.
  const QRect r = s.view.cellRect(0, 2);
  QWidget* vp = s.view.part(1)->viewport();
  const QPoint edge = vp->mapFrom(&s.view, QPoint(r.right() + 1, r.center().y()));
  // Pressed and released without a move: even a resize that changes nothing must not count as a
  // click on the header.
  QTest::mousePress(vp, Qt::LeftButton, {}, edge);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, edge);
  EXPECT_EQ(column(), before);
}

TEST(GridView, DraggingAColumnEdgeResizesIt) {
  Shown s;
  const QRect r = s.view.cellRect(0, 2);
  QWidget* vp = s.view.part(1)->viewport();
  const QPoint edge = vp->mapFrom(&s.view, QPoint(r.right() + 1, r.center().y()));
  // The header part has no fixed column in it, so the grid's column 2 is its column 1. The grid's
  // own calls and events below still say 2.
  const int before = s.view.part(1)->columnWidth(1);
  QTest::mousePress(vp, Qt::LeftButton, {}, edge);
  // A Qt move event has no button of its own; the left button is given as held, which makes the
  // move a drag.
  QMouseEvent move(QEvent::MouseMove, edge + QPoint(40, 0), vp->mapToGlobal(edge + QPoint(40, 0)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &move);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, edge + QPoint(40, 0));
  // The drag is 40 pixels wide. Asking for more than 30 leaves some slack, so the test does not
  // depend on the exact width.
  EXPECT_GT(s.view.part(1)->columnWidth(1), before + 30);
  // The header and the cells are separate tables, so a resize in one must reach the other or the
  // columns no longer line up.
  EXPECT_EQ(s.view.cells()->columnWidth(1), s.view.part(1)->columnWidth(1));
  EXPECT_GT(s.grid->ColWidth(2), 0);
  EXPECT_TRUE(s.log.contains(QStringLiteral("AfterUserResize 2")));
  EXPECT_EQ(s.grid->Row(), 1);  // the drag selected nothing
}

// A cell holding megabytes of text (a value from someone else's file) is shown cut to what can
// be seen, its tool tip too and as plain text, and sizing the column to its texts measures no
// more than that; the cell keeps its text whole.
TEST(GridView, AHugeCellIsShownCutAndKeptWhole) {
  Shown s(4, 3);
  // The piece has 37 characters, so the text comes to 5,550,000. Its tag would show if the tool
  // tip were taken for HTML.
  const QString huge = QStringLiteral("<img src='probe.png'> Order received ").repeated(150000);
  s.grid->put_TextMatrix(2, 1, huge);
  s.grid->setToolTipText(huge);
  s.grid->AutoSize(1);
  QApplication::processEvents();
  QTableView* cells = s.view.cells();
  // Found from the cell's place on screen, so the test need not know how this part numbers its
  // rows and columns.
  const QModelIndex cell = cells->indexAt(cells->viewport()->mapFrom(&s.view, s.view.cellRect(2, 1).center()));
  ASSERT_TRUE(cell.isValid());
  const QString shown = cell.data().toString();
  EXPECT_LE(shown.size(), qx::gfx::kShownTextLength);
  // The last character is left out, as it may mark the cut instead of being part of the text.
  EXPECT_TRUE(huge.startsWith(shown.chopped(1)));
  const QString tip = cell.data(Qt::ToolTipRole).toString();
  // Escaping lengthens the text, one "<" becoming the four characters "&lt;", so the tip gets
  // twice the room.
  EXPECT_LE(tip.size(), 2 * qx::gfx::kShownTextLength);
  // Qt shows a tool tip that looks like HTML as rich text; escaped, the tag stays visible as text
  // and asks for no image.
  EXPECT_TRUE(tip.contains(QStringLiteral("&lt;img src=")) && !tip.contains(QStringLiteral("<img"))) << "shown as typed";
  EXPECT_LT(cells->columnWidth(cell.column()), 20000);
  EXPECT_EQ(s.grid->TextMatrix(2, 1), huge);
}

TEST(GridView, ScreenshotOfAFormattedGrid) {
  Shown s(14, 5);
  s.grid->setRedraw(false);
  // Column 1 gets two runs of equal values, rows 1 to 5 and rows 6 to 13, for GroupRows to work
  // on.
  for (int r = 1; r < 14; ++r) {
    s.grid->put_TextMatrix(r, 1, r < 6 ? QStringLiteral("Diagram") : QStringLiteral("Definition"));
    s.grid->put_TextMatrix(r, 2, QStringLiteral("Item %1").arg(r));
  }
  s.grid->put_ColHidden(3, true);
  s.grid->setBackColorAlternate(0xF0E0E0);
  s.grid->GroupRows(0, 1, {}, {}, 0xC0C0C0);
  // The range is first row, first column, last row, last column: here rows 3 to 4 and columns 2 to
  // 4. The later 4, 1, 4, 1 is a single cell.
  s.grid->put_Cell(CellFontItalic, 3, 2, 4, 4, true);
  s.grid->put_Cell(CellForeColor, 3, 2, 4, 4, 0x0000C0);
  s.grid->put_Cell(CellBackColor, 4, 1, 4, 1, 0x80FFFF);
  s.grid->AutoSize(0, 4);
  s.grid->setRedraw(true);
  QApplication::processEvents();
  EXPECT_TRUE(s.view.cellRect(1, 3).isEmpty());  // the hidden column
  // The temp folder is used when the variable is not set. The picture is not compared with
  // anything; the test asks only that it can be written.
  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  EXPECT_TRUE(saveScreenshot(&s.view, QDir(dir).filePath(QStringLiteral("grid.png"))));
}


// ---- check boxes, cell pictures and cell fonts ----

// A grid like the heat-map results grids: no fixed cells, a Boolean column 0.
struct Checks : Shown {
  QStringList edits;
  bool cancelEdit = false;
  Checks() : Shown(4, 3) {
    grid->setFixedRows(0);
    grid->setFixedCols(0);
    grid->put_ColDataType(0, kGridBooleanType);
    // Leaves room in each cell beside its box, for the click that has to miss it.
    for (int c = 0; c < 3; ++c) grid->put_ColWidth(c, 1500);
    QApplication::processEvents();
    // Both edit handlers read the box while the event is raised, so the text ends with the state
    // at that moment: "BeforeEdit 1,0 2" is still unchecked and "AfterEdit 1,0 1" is checked.
    qx::com::connectEvent(grid.get(), &Grid::BeforeEdit, &view, [this](qint32 r, qint32 c, bool& cancel) {
      edits << QStringLiteral("BeforeEdit %1,%2 %3").arg(r).arg(c).arg(grid->cellChecked(r, c));
      cancel = cancelEdit;
    });
    qx::com::connectEvent(grid.get(), &Grid::AfterEdit, &view, [this](qint32 r, qint32 c) {
      edits << QStringLiteral("AfterEdit %1,%2 %3").arg(r).arg(c).arg(grid->cellChecked(r, c));
    });
    // Logged here and not in Shown, whose tests compare whole lists without KeyDown.
    qx::com::connectEvent(grid.get(), &Grid::KeyDown, &view,
                          [this](qint16& k, qint16&) { log << QStringLiteral("KeyDown %1").arg(k); });
  }
  // The centre of the check box of a cell, in its viewport.
  std::pair<QWidget*, QPoint> box(int row, int col) {
    QTableView* cellsView = view.cells();
    const QRect cell = cellsView->visualRect(cellsView->model()->index(row, col));
    // The place comes from the view's own checkBoxRect, so the clicks follow the box if its size
    // or position changes.
    return {cellsView->viewport(), checkBoxRect(cellsView, cell).center()};
  }
};

TEST(GridChecks, CellSettingsOfBoxesFontsAndPictures) {
  // No view is needed: these are rules of the grid itself.
  Ptr<Grid> g = qx::com::makePtr<Grid>();
  g->setCols(3);
  g->setRows(3);  // one fixed row and column
  g->put_ColDataType(1, kGridBooleanType);
  // A Boolean column has boxes in its scrollable cells only; other cells only when set.
  EXPECT_EQ(g->Cell(CellChecked, 0, 1).toInt(), GridNoCheckBox);
  EXPECT_EQ(g->Cell(CellChecked, 1, 1).toInt(), GridUnchecked);
  EXPECT_EQ(g->Cell(CellChecked, 1, 2).toInt(), GridNoCheckBox);
  g->put_Cell(CellChecked, 2, 1, GridChecked);
  g->put_Cell(CellChecked, 1, 2, GridUnchecked);
  EXPECT_EQ(g->Cell(CellChecked, 2, 1).toInt(), GridChecked);
  EXPECT_EQ(g->Cell(CellChecked, 1, 2).toInt(), GridUnchecked);
  // A number that is no box state and a text that is no number raise an error; neither is turned
  // into some valid state.
  EXPECT_THROW(g->put_Cell(CellChecked, 1, 1, 3), qx::com::ComError);
  EXPECT_THROW(g->put_Cell(CellChecked, 1, 1, QStringLiteral("yes")), qx::com::ComError);

  g->put_Cell(CellFontName, 1, 2, QStringLiteral("Courier New"));
  g->put_Cell(CellFontSize, 1, 2, 14);
  g->put_Cell(CellFontStrikethru, 1, 2, true);
  g->put_Cell(CellFontBold, 1, 2, true);
  // The four settings were put one at a time, and the font must hold them all: a later one may not
  // reset those before it.
  const QFont f = g->cellFont(1, 2);
  EXPECT_EQ(f.family(), QStringLiteral("Courier New"));
  EXPECT_DOUBLE_EQ(f.pointSizeF(), 14);
  EXPECT_TRUE(f.strikeOut() && f.bold());
  EXPECT_EQ(g->Cell(CellFontName, 1, 2).toString(), QStringLiteral("Courier New"));
  EXPECT_FALSE(g->cellHasOwnFont(2, 2));
  EXPECT_THROW(g->put_Cell(CellFontSize, 1, 2, -2), qx::com::ComError);

  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  g->put_Cell(CellPicture, 2, 2, red);
  g->put_Cell(CellPictureAlign, 2, 2, 4);
  EXPECT_EQ(g->Cell(CellPicture, 2, 2).value<QImage>().size(), QSize(8, 8));
  EXPECT_EQ(g->Cell(CellPictureAlign, 2, 2).toInt(), 4);
  EXPECT_EQ(g->Cell(CellPictureAlign, 1, 2).toInt(), 0);  // the grid's CellPictureAlignment
  // Nothing or an empty value clears the picture; a text is no picture.
  g->put_Cell(CellPicture, 2, 2, QVariant::fromValue(qx::com::ObjectRef()));
  EXPECT_FALSE(g->Cell(CellPicture, 2, 2).isValid());
  EXPECT_THROW(g->put_Cell(CellPicture, 2, 2, QStringLiteral("x.bmp")), qx::com::ComError);

  // Clearing the formats clears boxes set on cells, fonts and pictures; the column's boxes stay.
  g->put_Cell(CellPicture, 2, 2, red);
  g->Clear(0, 1);
  // Cell 2,1 was checked by hand and falls back to its column's unchecked box; cell 1,2 had a box
  // only by its own setting and loses it.
  EXPECT_EQ(g->Cell(CellChecked, 2, 1).toInt(), GridUnchecked);
  EXPECT_EQ(g->Cell(CellChecked, 1, 2).toInt(), GridNoCheckBox);
  EXPECT_FALSE(g->cellHasOwnFont(1, 2));
  EXPECT_TRUE(g->cellOwnPicture(2, 2).isNull());
}

TEST(GridChecks, AClickInTheBoxSpaceAndEnterFlipIt) {
  Checks s;
  s.view.cells()->setFocus();
  auto [vp, p] = s.box(1, 0);
  QTest::mouseClick(vp, Qt::LeftButton, {}, p);
  EXPECT_EQ(s.grid->cellChecked(1, 0), GridChecked);
  EXPECT_EQ(s.edits, (QStringList{"BeforeEdit 1,0 2", "AfterEdit 1,0 1"}));
  // The box is flipped when the button goes down: MouseUp and Click see it flipped.
  EXPECT_EQ(s.grid->Row(), 1);
  EXPECT_EQ(s.grid->Col(), 0);

  // Elsewhere in the same cell, or in another column: no edit.
  s.edits.clear();
  const QRect cell = s.view.cells()->visualRect(s.view.cells()->model()->index(1, 0));
  // Four pixels from the right edge, well away from the box.
  QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
  // This click also makes row 2 the current row, which the key presses below depend on.
  s.click(2, 1);
  EXPECT_TRUE(s.edits.isEmpty());
  EXPECT_EQ(s.grid->cellChecked(1, 0), GridChecked);

  // Space and Enter on the current cell (column 0 of row 2).
  s.grid->setCol(0);
  s.log.clear();
  QTest::keyClick(s.view.cells(), Qt::Key_Space);
  EXPECT_EQ(s.grid->cellChecked(2, 0), GridChecked);
  QTest::keyClick(s.view.cells(), Qt::Key_Return);
  EXPECT_EQ(s.grid->cellChecked(2, 0), GridUnchecked);
  // Filtered, because the log may hold other events as well; 32 is Space and 13 is Enter.
  EXPECT_EQ(s.log.filter(QStringLiteral("KeyDown")), (QStringList{"KeyDown 32", "KeyDown 13"}));
  // Space on a cell without a box edits nothing.
  s.grid->setCol(1);
  s.edits.clear();
  QTest::keyClick(s.view.cells(), Qt::Key_Space);
  EXPECT_TRUE(s.edits.isEmpty());
}

TEST(GridChecks, ACancelledBeforeEditOrASwallowedKeyLeavesTheBox) {
  Checks s;
  s.cancelEdit = true;
  auto [vp, p] = s.box(0, 0);
  QTest::mouseClick(vp, Qt::LeftButton, {}, p);
  EXPECT_EQ(s.grid->cellChecked(0, 0), GridUnchecked);
  // The cancelled edit still announces itself, but no AfterEdit follows.
  EXPECT_EQ(s.edits, QStringList{"BeforeEdit 0,0 2"});
  s.cancelEdit = false;
  s.grid->setRow(0);
  s.grid->setCol(0);
  // The key code is passed by reference, and setting it to 0 swallows the key before the grid acts
  // on it. Only Space is swallowed, so Enter can then show that the box still works.
  qx::com::connectEvent(s.grid.get(), &Grid::KeyDown, &s.view, [](qint16& k, qint16&) {
    if (k == 32) k = 0;
  });
  s.view.cells()->setFocus();
  QTest::keyClick(s.view.cells(), Qt::Key_Space);
  EXPECT_EQ(s.grid->cellChecked(0, 0), GridUnchecked);
  // Key_Enter is the keypad's key; the test before this one uses Key_Return, and both must flip
  // the box.
  QTest::keyClick(s.view.cells(), Qt::Key_Enter);
  EXPECT_EQ(s.grid->cellChecked(0, 0), GridChecked);
}

TEST(GridChecks, PicturesBoxesAndCellFontsAreDrawn) {
  Checks s;
  QImage blue(12, 12, QImage::Format_ARGB32);
  blue.fill(QColor(0, 0, 255));
  s.grid->put_RowHeight(1, 400);
  s.grid->put_Cell(CellPicture, 1, 2, blue);
  s.grid->put_Cell(CellPictureAlign, 1, 2, 4);  // centre
  s.grid->put_Cell(CellChecked, 1, 0, GridChecked);
  s.grid->put_TextMatrix(2, 1, QStringLiteral("A"));
  s.grid->put_Cell(CellFontName, 2, 1, QStringLiteral("Courier New"));
  s.grid->put_Cell(CellFontSize, 2, 1, 16);
  s.grid->put_Cell(CellForeColor, 2, 1, 0x0000FF);  // red
  QApplication::processEvents();
  const QImage shot = s.view.grab().toImage();
  const QRect pic = s.view.cellRect(1, 2);
  EXPECT_EQ(QColor(shot.pixel(pic.center())), QColor(0, 0, 255));
  // Blue in the middle but not near the left edge: the picture is centred and not stretched over
  // the cell.
  EXPECT_NE(QColor(shot.pixel(pic.left() + 2, pic.center().y())), QColor(0, 0, 255));
  // The font and colour reach the view's model.
  const QModelIndex a = s.view.cells()->model()->index(2, 1);
  // Read from the model, since the pixels of drawn text would depend on the fonts installed.
  EXPECT_EQ(a.data(Qt::FontRole).value<QFont>().pointSizeF(), 16);
  EXPECT_EQ(a.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(s.view.cells()->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // Qt's delegate draws a box for any valid check state, so a cell without a box must answer with
  // an invalid value, not with unchecked.
  EXPECT_FALSE(s.view.cells()->model()->index(1, 1).data(Qt::CheckStateRole).isValid());
  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  EXPECT_TRUE(saveScreenshot(&s.view, QDir(dir).filePath(QStringLiteral("grid_checks.png"))));
}

}  // namespace

namespace {
// An image list of two solid pictures: red for 0, blue for 1.
qint32 colourList(Ptr<ImageManager>& keep) {
  // The manager is handed to the caller to keep, as the result is only a number. The caller gives
  // that number back with removeImageList.
  keep = qx::com::makePtr<ImageManager>();
  const QColor colours[] = {Qt::red, Qt::blue};
  for (int i = 0; i < 2; ++i) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colours[i]);
    keep->Icons()->addImage(i, image);
  }
  return Grid::addImageList(keep->Icons());
}
// Looks for one pixel of exactly this colour; blended edge pixels do not count. right() and
// bottom() lie inside the rectangle, hence <=. An empty rectangle has no pixels and gives false.
bool holdsColour(const QImage& shot, const QRect& r, const QColor& colour) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (QColor(shot.pixel(x, y)) == colour) return true;
  return false;
}
}  // namespace

TEST(GridView, AColumnWithAnImageListDrawsThePictureItsValueNames) {
  Shown s(6, 3);
  Ptr<ImageManager> images;
  const qint32 list = colourList(images);
  // For rows 1 to 5: red, blue, a key the list lacks, no value, and a blue key in a row that is
  // made a subtotal below.
  const QStringList values = {"0", "1", "7", "", "1"};
  for (int r = 1; r < 6; ++r) s.grid->put_TextMatrix(r, 2, values[r - 1]);
  s.grid->put_IsSubTotal(5, true);
  s.grid->put_ColImageList(2, list);
  // A group header row's own picture, beside its words.
  s.grid->put_TextMatrix(4, 1, QStringLiteral("Chosen"));
  s.grid->setCellPicture(4, 1, list, 1);
  QApplication::processEvents();
  const QImage shot = s.view.grab().toImage();
  // One pixel is taken off each side, so grid lines and neighbouring cells are not searched.
  const auto cell = [&](int r, int c) { return s.view.cellRect(r, c).adjusted(1, 1, -1, -1); };
  EXPECT_TRUE(holdsColour(shot, cell(1, 2), Qt::red));
  EXPECT_TRUE(holdsColour(shot, cell(2, 2), Qt::blue));
  EXPECT_FALSE(holdsColour(shot, cell(3, 2), Qt::red) || holdsColour(shot, cell(3, 2), Qt::blue)) << "no picture 7";
  EXPECT_FALSE(holdsColour(shot, cell(5, 2), Qt::blue)) << "a header row's cell shows its text";
  EXPECT_FALSE(holdsColour(shot, cell(0, 2), Qt::red)) << "the header keeps its caption";
  EXPECT_TRUE(holdsColour(shot, cell(4, 1), Qt::blue));
  // There is no fallback to the temp folder here: the picture is saved only when the variable is
  // set.
  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR");
  if (!dir.isEmpty()) s.view.grab().save(QDir(dir).filePath(QStringLiteral("grid_image_column.png")));
  // Saved and printed, the cells are their values.
  const QString path = QDir::temp().filePath(QStringLiteral("image_column.csv"));
  s.grid->SaveGrid(path, SaveCommaSeparated);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  EXPECT_TRUE(lines.value(1).trimmed().endsWith(QStringLiteral(",0"))) << lines.value(1).toStdString();
  EXPECT_TRUE(lines.value(2).trimmed().endsWith(QStringLiteral(",1"))) << lines.value(2).toStdString();
  EXPECT_EQ(s.grid->Cell(CellValue, 2, 2).toDouble(), 1.0);
  // Taking the list away shows the texts again; an unknown handle draws nothing.
  s.grid->put_ColImageList(2, 0);
  EXPECT_TRUE(s.grid->cellPicture(1, 2).isNull());
  // Cell 4,1 still refers to the handle after this, so a removed handle has to be looked up
  // without harm and give no picture.
  Grid::removeImageList(list);
  EXPECT_EQ(Grid::imageList(list), nullptr);
  EXPECT_TRUE(s.grid->cellPicture(4, 1).isNull());
}
