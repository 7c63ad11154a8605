// The grid model without a view: size changes, cell settings over ranges, column moves, the
// sorts, group header rows, the list selection, autosize, bad input and late-bound use.
#include "platform/ui/grid/Grid.h"

#include "platform/com/Com.h"

#include <QStringList>

#include <gtest/gtest.h>

// The tests drive a Grid directly: makeGrid fills it from short "|"-separated rows, a test changes
// it, and column reads the rows back in the same form for comparison. Row 0 is the header
// throughout, so data starts at row 1 and Rows() is one more than the number of data rows. Within
// a test, later steps often build on the state left by earlier ones, so their order matters.
// Refused calls are recognised by the number in the ComError they raise. The last test reaches the
// members by name through qx::com instead of calling them in C++.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qx::ui;
using qx::com::ComError;
using qx::com::Ptr;

namespace {

// A grid of the given rows (one text per column, "|"-separated) under a fixed header row.
Ptr<Grid> makeGrid(const QStringList& rows, int cols) {
  auto g = qx::com::makePtr<Grid>();
  g->setCols(cols);
  // One row more than the data, for the header.
  g->setRows(int(rows.size()) + 1);
  // With no fixed columns, column 0 is data like the others and can be sorted, grouped and
  // selected.
  g->setFixedCols(0);
  for (int c = 0; c < cols; ++c) g->put_TextMatrix(0, c, QStringLiteral("H%1").arg(c));
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList cells = rows[r].split(QLatin1Char('|'));
    // A row with fewer texts than columns leaves its remaining cells unset, and surplus texts are
    // dropped.
    for (int c = 0; c < cols && c < cells.size(); ++c) g->put_TextMatrix(r + 1, c, cells[c]);
  }
  return g;
}

// The texts of one column from row 1 down, or whole rows "|"-joined (col -1).
QStringList column(Grid* g, int col) {
  QStringList out;
  for (int r = 1; r < g->Rows(); ++r) {
    if (col >= 0) {
      out << g->TextMatrix(r, col);
    } else {
      QStringList cells;
      for (int c = 0; c < g->Cols(); ++c) cells << g->TextMatrix(r, c);
      out << cells.join(QLatin1Char('|'));
    }
  }
  return out;
}

TEST(GridModel, GrowAndShrinkKeepTheCellsThatStay) {
  auto g = makeGrid({"a|b|c", "d|e|f"}, 3);
  g->setFixedRows(2);
  struct Step {
    int rows, cols;
    QStringList expected;  // rows 1.. as "|"-joined texts
    int fixedRows;
  };
  // Each step starts from the grid the step before left. Cells cut off by the shrink to 2 by 2 do
  // not come back when the grid grows again, and the fixed rows stay at 1 after growing from 1 row
  // to 3.
  const Step steps[] = {
      {5, 4, {"a|b|c|", "d|e|f|", "|||", "|||"}, 2},
      {2, 2, {"a|b"}, 2},
      {1, 2, {}, 1},  // fixed rows shrink with the grid
      {3, 3, {"||", "||"}, 1},
      {0, 0, {}, 0},
  };
  for (const Step& s : steps) {
    g->setRows(s.rows);
    g->setCols(s.cols);
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(s.rows).arg(s.cols).toStdString());
    EXPECT_EQ(g->Rows(), s.rows);
    EXPECT_EQ(g->Cols(), s.cols);
    EXPECT_EQ(column(g.get(), -1), s.expected);
    EXPECT_EQ(g->FixedRows(), s.fixedRows);
  }
}

TEST(GridModel, CellSettingsCoverTheRangeFromEitherCorner) {
  auto g = makeGrid({"1|2|3", "4|5|6", "7|8|9"}, 3);
  // The arguments are row, column, row, column. From (3, 2) back to (2, 1) the range is rows 2 to
  // 3 and columns 1 to 2, four cells.
  g->put_Cell(CellText, 3, 2, 2, 1, QStringLiteral("x"));  // corners given backwards
  EXPECT_EQ(column(g.get(), -1), (QStringList{"1|2|3", "4|x|x", "7|x|x"}));
  g->put_Cell(CellData, 1, 0, 1, 2, QStringLiteral("42,3,697"));
  EXPECT_EQ(g->Cell(CellData, 1, 2).toString(), QStringLiteral("42,3,697"));
  EXPECT_EQ(g->TextMatrix(1, 2), QStringLiteral("3"));  // data is not shown
  g->put_Cell(CellFontItalic, 1, 1, 1, 1, true);
  // The colour covers rows 1 and 2 of column 1, the italic above only row 1. Cell (1, 1) has both,
  // which shows that setting one leaves the other in place, and row 3 reads -1 because it has no
  // colour of its own.
  g->put_Cell(CellForeColor, 1, 1, 2, 1, 0x0000FF);
  EXPECT_TRUE(g->cellItalic(1, 1));
  EXPECT_FALSE(g->cellItalic(2, 1));
  // Underline, by its setting number as callers by name give it.
  qx::com::put(g.get(), "Cell", true, {15, 2, 2, 3, 2});
  // The range given by name was rows 2 to 3 of column 2, so (3, 2) is underlined and (1, 2) is
  // not.
  EXPECT_TRUE(g->Cell(CellFontUnderline, 3, 2).toBool());
  EXPECT_FALSE(g->cellUnderline(1, 2));
  EXPECT_FALSE(g->cellItalic(2, 2));
  EXPECT_EQ(g->cellForeColor(2, 1), 0x0000FF);
  EXPECT_EQ(g->cellForeColor(3, 1), -1);
  // Alignment: the cell's own over the column's.
  g->put_ColAlignment(2, 6);
  // Only row 1 gets an alignment of its own; row 2 of the same column still reports the column's
  // 6.
  g->put_Cell(CellAlignment, 1, 2, 1, 2, 1);
  EXPECT_EQ(g->Cell(CellAlignment, 1, 2).toInt(), 1);
  EXPECT_EQ(g->Cell(CellAlignment, 2, 2).toInt(), 6);
  // Shown text follows the column format for numbers only; the header keeps its text.
  g->put_TextMatrix(1, 0, QStringLiteral("1234.5"));
  g->put_TextMatrix(2, 0, QStringLiteral("n/a"));
  g->put_ColFormat(0, QStringLiteral("#,##0.00"));
  EXPECT_EQ(g->Cell(CellTextDisplay, 1, 0).toString(), QStringLiteral("1,234.50"));
  EXPECT_EQ(g->Cell(CellTextDisplay, 2, 0).toString(), QStringLiteral("n/a"));
  EXPECT_EQ(g->Cell(CellTextDisplay, 0, 0).toString(), QStringLiteral("H0"));
  // Left-out corners are the current cell and the selection.
  g->Select(3, 0, 3, 1);
  g->put_Cell(CellText, QStringLiteral("s"));
  // The selection covered columns 0 and 1 of row 3, so the x in column 2 stays.
  EXPECT_EQ(column(g.get(), -1).last(), QStringLiteral("s|s|x"));
}

TEST(GridModel, ColPositionMovesEverythingOfTheColumn) {
  auto g = makeGrid({"a0|a1|a2|a3"}, 4);
  // Each column gets its own key, data and width, so a setting left behind by the move shows up as
  // a wrong value.
  for (int c = 0; c < 4; ++c) {
    g->put_ColKey(c, QStringLiteral("k%1").arg(c));
    g->put_ColData(c, c * 10);
    g->put_ColWidth(c, 100 + c);
  }
  g->put_ColHidden(1, true);
  g->put_Cell(CellData, 1, 1, 1, 1, QStringLiteral("d1"));
  // Column 1 goes to position 3 and the columns between move one to the left. Its hidden flag and
  // cell data must go along, and the column now at position 1 must not take over the flag.
  g->put_ColPosition(1, 3);
  EXPECT_EQ(column(g.get(), -1), QStringList{"a0|a2|a3|a1"});
  const QStringList keys{g->ColKey(0), g->ColKey(1), g->ColKey(2), g->ColKey(3)};
  EXPECT_EQ(keys, (QStringList{"k0", "k2", "k3", "k1"}));
  EXPECT_EQ(g->ColIndex(QStringLiteral("k1")), 3);
  EXPECT_EQ(g->ColIndex(QStringLiteral("K1")), -1);  // keys match exactly
  EXPECT_EQ(g->ColData(3).toInt(), 10);
  EXPECT_EQ(g->ColWidth(3), 101);
  EXPECT_TRUE(g->ColHidden(3));
  EXPECT_FALSE(g->ColHidden(1));
  EXPECT_EQ(g->Cell(CellData, 1, 3).toString(), QStringLiteral("d1"));
  // The move the other way: the last column goes to the front and the others shift right.
  g->put_ColPosition(3, 0);
  EXPECT_EQ(column(g.get(), -1), QStringList{"a1|a0|a2|a3"});
}

TEST(GridModel, SortCodesOverOneColumn) {
  struct Case {
    int code;
    QStringList in, out;
  };
  // Odd codes below 7 sort ascending and the even code after each is its reverse. Codes 1 and 2
  // compare numbers by value and keep them apart from texts, 3 and 4 are numeric, 5 and 6 ignore
  // case. With code 7 case counts, and capitals come before small letters.
  const Case cases[] = {
      {1, {"10", "9", "b", "A", "100"}, {"9", "10", "100", "A", "b"}},  // numbers as numbers, first
      {2, {"10", "9", "b", "A"}, {"b", "A", "10", "9"}},
      {3, {"2.5", "-1", "10"}, {"-1", "2.5", "10"}},
      {4, {"2.5", "-1", "10"}, {"10", "2.5", "-1"}},
      {5, {"beta", "Alpha", "alpha2", "ALPHA"}, {"Alpha", "ALPHA", "alpha2", "beta"}},  // stable for equal texts
      {6, {"beta", "Alpha", "gamma"}, {"gamma", "beta", "Alpha"}},
      {7, {"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto g = makeGrid(c.in, 1);
    // Setting the property sorts at once; there is no separate call.
    g->setSort(c.code);
    EXPECT_EQ(column(g.get(), 0), c.out);
    EXPECT_EQ(g->TextMatrix(0, 0), QStringLiteral("H0"));  // the fixed row stays
  }
}

TEST(GridModel, SortOverARangeLeavesTheOtherRows) {
  auto g = makeGrid({"d", "c", "b", "a", "0"}, 1);
  g->Select(2, 0, 4, 0);  // rows 2..4 only
  g->setSort(5);
  // Only c, b and a change places. The d above and the 0 below the selection stay, though a sort
  // of the whole column would move both.
  EXPECT_EQ(column(g.get(), 0), (QStringList{"d", "a", "b", "c", "0"}));
}

TEST(GridModel, SortByEachColumnsOwnOrderIsStable) {
  auto g = makeGrid({"x|2|r1", "y|1|r2", "x|1|r3", "y|2|r4", "x|1|r5"}, 3);
  g->put_ColSort(0, 5);  // ascending without case
  g->put_ColSort(1, 4);  // numeric descending
  // Code 10 uses the order set for each column, column 0 first. The x rows come out as r1 (2), r3
  // (1), r5 (1), where r3 and r5 tie and keep their order, then the y rows as r4 (2), r2 (1).
  g->setSort(10);
  EXPECT_EQ(column(g.get(), 2), (QStringList{"r1", "r3", "r5", "r4", "r2"}));
  EXPECT_EQ(g->Sort(), 10);
}

TEST(GridModel, GroupHeaderRowsOverASortedColumn) {
  auto g = makeGrid({"a|p|1", "a|p|2", "a|q|3", "b|q|4"}, 3);
  g->GroupRows(0, 0, {}, {}, 0x8000000F);
  // The second grouping works inside the first. The rows with q under a and under b are neighbours
  // in the data, yet they get a header each because the group of column 0 changes between them.
  g->GroupRows(0, 1, qx::com::missing(), qx::com::missing(), 0x8000000F);
  // Column 0 of a header row holds the grouped value; levels follow the grouped column.
  struct Expect {
    QString text;
    bool header;
    int level;
  };
  // Four data rows and five headers make nine rows; entry i describes grid row i + 1, so the a
  // header is row 1 and the q header under it row 5.
  const QList<Expect> expected = {{"a", true, 0}, {"p", true, 1}, {"a", false, 0}, {"a", false, 0},
                                  {"q", true, 1}, {"a", false, 0}, {"b", true, 0}, {"q", true, 1},
                                  {"b", false, 0}};
  // An assertion that stops the test, since the loop below reads one grid row for each entry.
  ASSERT_EQ(g->Rows() - 1, expected.size());
  for (int i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g->TextMatrix(i + 1, 0), expected[i].text);
    EXPECT_EQ(g->IsSubTotal(i + 1), expected[i].header);
    // The level is compared for header rows only; the 0 given for data rows is a filler.
    if (expected[i].header) EXPECT_EQ(g->RowOutlineLevel(i + 1), expected[i].level);
  }
  // The colour fills the whole header row, not just the column that holds the value. The cast is
  // needed because the constant is beyond the range of a signed 32-bit number.
  EXPECT_EQ(g->cellBackColor(1, 2), qint32(0x8000000F));

  // Folding "a" hides its rows and inner headers up to "b"; unfolding brings them back with
  // the inner fold kept.
  g->put_IsCollapsed(5, 2);  // "q" under "a"
  // Folded after the inner header, so that both folds exist at once: rows 2 to 6 disappear, and
  // row 7, the b header, is the first one shown again.
  g->put_IsCollapsed(1, 2);  // "a"
  QList<bool> shown;
  for (int r = 1; r < g->Rows(); ++r) shown << g->RowIsVisible(r);
  EXPECT_EQ(shown, (QList<bool>{true, false, false, false, false, false, true, true, true}));
  // The value 0 unfolds. Row 6 stays hidden, as its own header in row 5 is still folded.
  g->put_IsCollapsed(1, 0);
  shown.clear();
  for (int r = 1; r < g->Rows(); ++r) shown << g->RowIsVisible(r);
  EXPECT_EQ(shown, (QList<bool>{true, true, true, true, true, false, true, true, true}));
  EXPECT_EQ(g->IsCollapsed(5), 2);
  g->Outline(1);  // every level expanded
  for (int r = 1; r < g->Rows(); ++r) EXPECT_TRUE(g->RowIsVisible(r)) << r;
  // Level 0 headers stay open and show the level 1 headers beneath them, but these are folded, so
  // data row 3 is hidden.
  g->Outline(0);  // inner headers folded
  EXPECT_EQ(g->IsCollapsed(2), 2);
  EXPECT_EQ(g->IsCollapsed(1), 0);
  EXPECT_FALSE(g->RowIsVisible(3));

  // A sort keeps the header rows where they are.
  g->Outline(1);
  // Descending by column 2 swaps the two rows under p, 1 and 2, while their header stays in row 2.
  g->put_ColSort(2, 2);
  g->setSort(10);
  EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("p"));
  EXPECT_EQ(g->TextMatrix(3, 2), QStringLiteral("2"));
  EXPECT_EQ(g->TextMatrix(4, 2), QStringLiteral("1"));

  // This call takes the five header rows out again. The data rows keep the order the sort gave
  // them and none stays hidden.
  g->GroupRows(1);
  EXPECT_EQ(column(g.get(), -1), (QStringList{"a|p|2", "a|p|1", "a|q|3", "b|q|4"}));
  for (int r = 1; r < g->Rows(); ++r) EXPECT_TRUE(g->RowIsVisible(r));
}

TEST(GridModel, ListSelectionIsInRowOrder) {
  auto g = makeGrid({"a", "b", "c", "d", "e"}, 1);
  // In this mode rows are picked one by one, so the selection can have gaps. The last two
  // arguments of userMoveTo are the shift and ctrl states.
  g->setSelectionMode(3);
  g->userMoveTo(4, 0, false, false);
  g->userMoveTo(2, 0, false, true);
  g->userMoveTo(5, 0, false, true);
  g->userMoveTo(4, 0, false, true);  // toggles 4 off again
  ASSERT_EQ(g->SelectedRows(), 2);
  EXPECT_EQ(g->SelectedRow(0), 2);
  EXPECT_EQ(g->SelectedRow(1), 5);
  EXPECT_TRUE(g->IsSelected(5));
  EXPECT_FALSE(g->IsSelected(4));
  // Two rows are selected, so positions 0 and 1 are valid and 2 is the first one refused.
  EXPECT_THROW(g->SelectedRow(2), ComError);
  // A plain click selects one row; shift extends from the anchor.
  g->userMoveTo(1, 0, false, false);
  g->userMoveTo(3, 0, true, false);
  // The plain click on row 1 cleared the earlier picks and set the anchor, so shift to row 3 gives
  // rows 1, 2 and 3.
  EXPECT_EQ(g->SelectedRows(), 3);
  EXPECT_EQ(g->SelectedRow(2), 3);
}

TEST(GridModel, AutosizeFitsTheWidestText) {
  auto g = makeGrid({"short|x", QStringLiteral("a much, much longer text than that|x")}, 2);
  g->AutoSize(0, 1);
  EXPECT_GT(g->ColWidth(0), g->ColWidth(1));
  // Kept for comparison, as the next AutoSize must make the column narrower and not only leave it
  // wide enough.
  const int wide = g->ColWidth(0);
  g->put_RowHidden(2, true);  // hidden rows do not count
  g->AutoSize(0);
  EXPECT_LT(g->ColWidth(0), wide);
  // The third argument gives all columns of the range one common width.
  g->AutoSize(0, 1, true);
  EXPECT_EQ(g->ColWidth(0), g->ColWidth(1));
  g->put_TextMatrix(1, 1, QStringLiteral("two\nlines"));
  // In this mode AutoSize sets row heights, so the two-line text makes row 1 taller than the
  // one-line header.
  g->setAutoSizeMode(1);
  g->AutoSize(0, 1);
  EXPECT_GT(g->RowHeight(1), g->RowHeight(0));
  EXPECT_GT(g->ColPos(1), 0);
}

TEST(GridModel, BadInputRaisesAndChangesNothing) {
  auto g = makeGrid({"a|b", "c|d"}, 2);
  struct Case {
    const char* what;
    std::function<void()> call;
    int number;
  };
  // Valid rows are 0 to 2 and columns 0 to 1. A position outside the grid raises 381, an
  // unacceptable value or setting 380. The cell range case starts inside the grid and ends
  // outside, so the whole range has to be checked before the first cell is written.
  const Case cases[] = {
      {"text outside", [&] { g->put_TextMatrix(3, 0, QStringLiteral("x")); }, 381},
      {"negative column", [&] { g->TextMatrix(0, -1); }, 381},
      {"cell range outside", [&] { g->put_Cell(CellText, 1, 0, 9, 1, QStringLiteral("x")); }, 381},
      {"unknown cell setting", [&] { g->put_Cell(99, 1, 0, 1, 0, 1); }, 380},
      {"shown text is read only", [&] { g->put_Cell(CellTextDisplay, 1, 0, 1, 0, QStringLiteral("x")); }, 380},
      {"negative rows", [&] { g->setRows(-1); }, 380},
      {"negative cols", [&] { g->setCols(-5); }, 380},
      {"fixed rows beyond", [&] { g->setFixedRows(4); }, 380},
      {"unknown sort", [&] { g->setSort(11); }, 380},
      {"negative width", [&] { g->put_ColWidth(0, -7); }, 380},
      {"column move outside", [&] { g->put_ColPosition(0, 2); }, 381},
      {"unknown save kind", [&] { g->SaveGrid(QStringLiteral("x.csv"), 7); }, 380},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_FALSE(e.description().isEmpty());
    }
    // All cases share one grid, so it is checked after each call, and a change shows up under the
    // name of the case that made it.
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->Cols(), 2);
    EXPECT_EQ(column(g.get(), -1), (QStringList{"a|b", "c|d"}));
    // A width that was never set reads as -1, so the refused -7 must not have been stored.
    EXPECT_EQ(g->ColWidth(0), -1);
  }
}

TEST(GridModel, MembersByName) {
  auto g = qx::com::makePtr<Grid>();
  qx::com::put(g, "Cols", 3);
  // Names are matched without regard to case, so "rows" reaches Rows.
  qx::com::put(g, "rows", 4);
  qx::com::put(g, "TextMatrix", QStringLiteral("v"), {2, 1});
  EXPECT_EQ(qx::com::get(g, "TextMatrix", {2, 1}).toString(), QStringLiteral("v"));
  // Writing takes the setting and both corners of the range, here row 2, columns 0 to 2. Reading
  // with one corner gives that cell's value.
  qx::com::put(g, "Cell", QStringLiteral("7,3,1"), {20, 2, 0, 2, 2});
  EXPECT_EQ(qx::com::get(g, "Cell", {20, 2, 2}).toString(), QStringLiteral("7,3,1"));
  qx::com::put(g, "ColKey", QStringLiteral("name"), {1});
  EXPECT_EQ(qx::com::call(g, "ColIndex", {QStringLiteral("name")}).toInt(), 1);
  qx::com::put(g, "ColHidden", true, {2});
  EXPECT_TRUE(g->ColHidden(2));
  qx::com::put(g, "RightMargin", 12);
  EXPECT_EQ(qx::com::get(g, "RightMargin").toInt(), 12);
  qx::com::put(g, "OutlineDisplay", 6);
  EXPECT_EQ(qx::com::get(g, "OutlineDisplay").toInt(), 6);
  // The top bit makes this colour negative as a 32-bit number; it must come back unchanged through
  // the variant.
  qx::com::put(g, "FrameColor", qint32(0x80000002));
  EXPECT_EQ(qx::com::get(g, "FrameColor").toInt(), qint32(0x80000002));
  const QVariant m = qx::com::missing();
  // Arguments go by position, so missing() holds the place of each one left out before the last.
  qx::com::call(g, "GroupRows", {0, 1, m, m, qint32(0x8000000F), m, m, m, m, true});
  EXPECT_TRUE(g->IsSubTotal(1));
  qx::com::call(g, "GroupRows", {1});
  EXPECT_FALSE(g->IsSubTotal(1));
  qx::com::put(g, "SelectionMode", 3);
  qx::com::put(g, "IsSelected", true, {2});
  EXPECT_EQ(qx::com::get(g, "SelectedRows").toInt(), 1);
  // The argument is a position in the list of selected rows, not a row number: position 0 gives
  // row 2.
  EXPECT_EQ(qx::com::call(g, "Selectedindex", {0}).toInt(), 2);
  try {
    // Errors raised in the grid keep their number when the call is made by name.
    qx::com::get(g, "TextMatrix", {9, 0});
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), 381);
  }
}

}  // namespace
