// The grouping grid without a mouse: column keys, hiding, group lookup, the band's geometry
// and order, header rows (image captions), sort order and its flips, Update keeping collapsed
// header rows, the row filters, Cell's second corner, the pass-through members, the events and
// the saved band text.
#include "main/display/tests/GroupTestSupport.h"

#include "main/display/modGridUtils.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UserControls.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace qx::main::test {
namespace {

// Drives a vsfGroup control and its inner grid through the GroupTest fixture. A typical test loads
// "|"-separated rows with fill, makes a box for a column with group, then reads the outcome
// through keys, column and the grid's own getters. Grouping moves the column to the front, so
// column numbers used after group mean the new positions. Row 0 is the fixed header, so data and
// group header rows count from 1. Row filters run as one parameterized test and most forwarded
// members as one table, where calls by name on the control are compared with the grid's state.
const QStringList kPeople = {"Ann|Oslo|3", "Bob|Rome|1", "Cid|Oslo|2", "Dan|Rome|3", "Eve|Oslo|1"};

TEST_F(GroupTest, ColsGivesKeysToColumnsWithoutOne) {
  control->setCols(3);
  EXPECT_EQ(keys(), QStringList({"0C", "1C", "2C"}));
  control->put_ColKey(1, "Name");
  // Growing from 3 to 5 columns must leave "Name" alone. A column without a key gets its index
  // followed by "C", so column 3 becomes "3C".
  control->setCols(5);
  EXPECT_EQ(keys(), QStringList({"0C", "Name", "2C", "3C", "4C"}));
  EXPECT_EQ(qx::com::get(control, "Cols").toInt(), 5);
}

TEST_F(GroupTest, ColKeyRenamesTheGroupAndIgnoresAnEmptyKey) {
  fill(kPeople, 3);
  // Column "1C" moves to position 0 here, which is why the renaming below addresses column 0.
  group(1, 2000);
  ASSERT_TRUE(control->IsGroup("1C"));
  control->put_ColKey(0, "");  // nothing changes
  EXPECT_EQ(control->ColKey(0), "1C");
  EXPECT_TRUE(control->IsGroup("1C"));
  // Groups are found by column key, so the rename has to reach the group as well as the column.
  // Otherwise the group would go on naming a key that no column has.
  control->put_ColKey(0, "City");
  EXPECT_EQ(control->ColKey(0), "City");
  EXPECT_TRUE(control->IsGroup("City"));
  EXPECT_FALSE(control->IsGroup("1C"));
  // The group survives a regrouping under its new key.
  control->Update(false);
  EXPECT_EQ(control->GroupCount(), 1);
  EXPECT_TRUE(grid()->ColHidden(0));
}

TEST_F(GroupTest, IsGroupComparesExactly) {
  fill(kPeople, 3);
  // The key is set before grouping, so the group is created under "City" and not under "1C".
  control->put_ColKey(1, "City");
  group(1, 2000);
  EXPECT_TRUE(control->IsGroup("City"));
  EXPECT_FALSE(control->IsGroup("city"));
  EXPECT_FALSE(control->IsGroup("CITY"));
  EXPECT_FALSE(control->IsGroup(""));
}

TEST_F(GroupTest, ColHiddenKeepsOneColumnShownAndTellsTheStatusLine) {
  fill(kPeople, 3);
  control->put_ColHidden(0, true);
  // With three columns, hiding 0 and then 1 leaves column 2 shown, so both requests are granted
  // and no message goes out.
  control->put_ColHidden(1, true);  // two were shown: one stays
  EXPECT_TRUE(control->ColHidden(0));
  EXPECT_TRUE(control->ColHidden(1));
  EXPECT_TRUE(calls->status.isEmpty());
  // The request is refused as a whole: the grid keeps the column shown, the control does not
  // record it as hidden, and the host gets one status text.
  control->put_ColHidden(2, true);  // the last shown column
  EXPECT_FALSE(grid()->ColHidden(2));
  EXPECT_FALSE(control->ColHidden(2));
  ASSERT_EQ(calls->status.size(), 1);
  EXPECT_EQ(calls->status[0], LocalString(804));
  // If string 804 were missing, both sides of the comparison above could be empty and still match,
  // so the text itself is checked too.
  EXPECT_FALSE(calls->status[0].isEmpty());
  // The list holds keys, not positions, so it stays meaningful when grouping moves columns. The
  // refused column 2 must not appear in it.
  EXPECT_EQ(control->HiddenColumnKeys(), QStringList({"0C", "1C"}));
  control->put_ColHidden(0, false);
  EXPECT_FALSE(grid()->ColHidden(0));
  EXPECT_EQ(control->HiddenColumnKeys(), QStringList({"1C"}));
}

TEST_F(GroupTest, ColHiddenReadsOnlyWhatTheHostHid) {
  fill(kPeople, 4);
  group(1, 2000);
  EXPECT_TRUE(grid()->ColHidden(0));  // the grouped column, moved first
  // A column can be hidden for two reasons: it is grouped, or the host asked for it. The grid
  // reports both, the control only the second, so a host reading this property does not mistake a
  // grouped column for one it hid.
  EXPECT_FALSE(control->ColHidden(0));
  control->put_ColHidden(3, true);
  control->Update(false);
  EXPECT_TRUE(grid()->ColHidden(3));  // the regrouping keeps the host's hidden columns hidden
  EXPECT_TRUE(control->ColHidden(3));
}

TEST_F(GroupTest, BandHeightAndBoxPlacesFollowTheHeaderRow) {
  fill(kPeople, 5);
  const double h = control->headerHeight();
  ASSERT_GT(h, 0);
  struct Case {
    int groups;
    double band;
  };
  // The cases build on one another in the same control, so their group counts must rise. With n
  // groups in front, column n + 1 is still ungrouped, and the left edges 5000, 6000 and 7000 are
  // meant to put each new box after the earlier ones. Each box sits h / 2 lower than the one
  // before, so three boxes need 2 * h / 2 = h more than the 2 * h that serves none or one.
  for (const Case& c : {Case{0, 2 * h}, Case{1, 2 * h}, Case{3, 2 * h + h}}) {
    SCOPED_TRACE(c.groups);
    while (control->GroupCount() < c.groups) group(control->GroupCount() + 1, 1000.0 * (control->GroupCount() + 5));
    EXPECT_DOUBLE_EQ(control->bandHeight(), c.band);
    // The band is measured in twips and the widget in pixels. The grid must start exactly where
    // the band ends.
    EXPECT_EQ(control->fg()->y(), qx::ui::pixelsY(c.band));
    // The loop recomputes the staircase: the first box starts h / 2 from both edges, and each next
    // one starts h / 3 after the right edge of its neighbour and h / 2 lower.
    double x = h / 2, y = h / 2;
    for (int i = 0; i < c.groups; ++i) {
      vsfGroupBox* box = control->groupBox(i);
      EXPECT_DOUBLE_EQ(box->left, x);
      EXPECT_DOUBLE_EQ(box->top, y);
      EXPECT_DOUBLE_EQ(box->height, 1.1 * h);
      EXPECT_EQ(box->tag, QString::number(i));
      x += box->width + h / 3;
      y += h / 2;
    }
    // Per box an outline of four lines, and an elbow of two between neighbours.
    EXPECT_EQ(control->bandLines().size(), c.groups == 0 ? 0 : 4 * c.groups + 2 * (c.groups - 1));
  }
  // The first elbow runs from the second box back under the first.
  const auto lines = control->bandLines();
  // The gap between boxes is h / 3, so a line running 2 * h / 3 to the left of the second box ends
  // h / 3 inside the first box's width.
  const double x1 = control->groupBox(1)->left, y1 = control->groupBox(1)->top;
  EXPECT_DOUBLE_EQ(lines[0].x1, x1);
  EXPECT_DOUBLE_EQ(lines[0].y1, y1 + 2 * h / 3);
  EXPECT_DOUBLE_EQ(lines[0].x2, x1 - 2 * h / 3);
  // The first box starts h / 2 higher, so y1 + h / 2 is its top plus h. The second line of the
  // elbow ends one pixel above that.
  EXPECT_DOUBLE_EQ(lines[1].y2, y1 + h / 2 - qx::ui::twipsPerPixelY());
}

TEST_F(GroupTest, BoxesOrderByTheirLeftEdgesAndEqualEdgesKeepTheirOrder) {
  fill(kPeople, 4);
  group(0, 3000);  // A
  group(1, 0);     // B, further left: it comes first
  ASSERT_EQ(control->GroupCount(), 2);
  EXPECT_EQ(control->groupKey(0), "1C");
  EXPECT_EQ(control->groupKey(1), "0C");
  // The grid's columns follow the order of the boxes, so the grouped columns stand first and in
  // the same sequence.
  EXPECT_EQ(keys().mid(0, 2), QStringList({"1C", "0C"}));
  // Both boxes at the same left edge: the order stays, whichever moved.
  for (int moved : {1, 0}) {
    // Each round puts one box on the other's left edge, first the right one and then the left one.
    // A comparison that let the moved box win or lose a tie would swap them in one of the two
    // rounds.
    vsfGroupBox* box = control->groupBox(moved);
    vsfGroupBox* other = control->groupBox(1 - moved);
    control->moveBox(box, other->left, box->top);
    control->ArrangeBand(true);
    EXPECT_EQ(control->groupKey(0), "1C");
    EXPECT_EQ(control->groupKey(1), "0C");
  }
}

TEST_F(GroupTest, GroupingPutsHeaderRowsAboveSortedRows) {
  fill(kPeople, 3);
  group(1, 2000);
  EXPECT_EQ(keys(), QStringList({"1C", "0C", "2C"}));
  EXPECT_TRUE(grid()->ColHidden(0));
  // A ColSort of 1 is ascending, which puts Oslo above Rome. Within a city the people keep the
  // order they were filled in.
  EXPECT_EQ(grid()->ColSort(0), 1);
  // The group's value goes to the first shown column of its header row.
  EXPECT_EQ(column(1), QStringList({"#Oslo", "Ann", "Cid", "Eve", "#Rome", "Bob", "Dan"}));
  EXPECT_EQ(grid()->cellAlignment(1, 1), 1);
  // The grouped column 0 is hidden, so the outline has to be drawn in column 1 to be seen.
  EXPECT_EQ(grid()->property("OutlineCol").toInt(), 1);
}

TEST_F(GroupTest, ANewOuterGroupSortsEveryRowNotOnlyThoseOfTheOldGroups) {
  fill(kPeople, 3);
  // The number column goes to the front, giving 2C, 0C, 1C, so the city is at position 2 for the
  // next call too.
  group(2, 2000);  // by number
  group(2, 0);     // then by city (now at position 2), placed first
  EXPECT_EQ(keys(), QStringList({"1C", "2C", "0C"}));
  // Sorting just inside the old number groups would show Oslo three times, under 1, 2 and 3. The
  // city must be sorted over the whole grid first, and then the numbers within each city.
  EXPECT_EQ(column(2),
            QStringList({"#Oslo", "#1", "Eve", "#2", "Cid", "#3", "Ann", "#Rome", "#1", "Bob", "#3", "Dan"}));
}

TEST_F(GroupTest, ASecondGroupGroupsWithinTheFirst) {
  // By city, then by number placed after it: each city once, its numbers within it.
  const QStringList expected = {"#Oslo", "#1", "Eve", "#2", "Cid", "#3", "Ann", "#Rome", "#1", "Bob", "#3", "Dan"};
  fill(kPeople, 3);
  group(1, 2000);
  // After the first grouping the order is 1C, 0C, 2C, so the number is still at position 2. The
  // left edge 6000 puts its box to the right of the city's, which makes it the inner group.
  group(2, 6000);
  EXPECT_EQ(keys(), QStringList({"1C", "2C", "0C"}));
  EXPECT_EQ(column(2), expected);
  // Flipping the inner group's direction keeps the outer grouping.
  click(control->groupBox(1)->index());
  EXPECT_EQ(column(2),
            QStringList({"#Oslo", "#3", "Ann", "#2", "Cid", "#1", "Eve", "#Rome", "#3", "Dan", "#1", "Bob"}));
  click(control->groupBox(1)->index());
  EXPECT_EQ(column(2), expected);
}

TEST_F(GroupTest, HeaderRowsOfImageColumnsShowTheCaptionOfTheirNumber) {
  // The texts cover a plain number, a number followed by words, and no number at all.
  fill({"a|2|1", "b|2 apples|2", "c|none|3"}, 3);
  control->put_ColImageList_OptionButtons(1, true);
  control->put_ColImageList_MergeChanges(2, true);
  EXPECT_TRUE(control->ColImageList_OptionButtons(1));
  // The two kinds of image list are told apart per column, so setting one must not make the other
  // read as true.
  EXPECT_FALSE(control->ColImageList_MergeChanges(1));
  EXPECT_TRUE(control->ColImageList_MergeChanges(2));
  EXPECT_NE(grid()->ColImageList(1), grid()->ColImageList(2));
  group(1, 2000);
  auto headerTexts = [this] {
    // The order of the header rows is not the point here, so they are sorted before comparing.
    QStringList out = column(1).filter(QRegularExpression("^#"));
    out.sort();
    return out;
  };
  // "2 apples" counts as its leading 2 and "none" as 0. Grouping still goes by the text, so "2"
  // and "2 apples" keep separate header rows although their captions are equal.
  EXPECT_EQ(headerTexts(), QStringList({"#option 0", "#option 2", "#option 2"}));
  control->put_ColImageList_OptionButtons(0, false);  // column 0 is the grouped one now
  control->Update(false);
  // Without the image list the header rows show the cell texts unchanged.
  EXPECT_EQ(headerTexts(), QStringList({"#2", "#2 apples", "#none"}));
}

TEST_F(GroupTest, SetGroupSortStartsAscendingFlipsOnClickAndKeepsItsKeys) {
  fill(kPeople, 3);
  const int box = group(1, 2000);
  EXPECT_EQ(grid()->ColSort(0), 1);
  click(box);
  // A ColSort of 2 is descending, so Rome now comes first.
  EXPECT_EQ(grid()->ColSort(0), 2);
  EXPECT_EQ(column(1).first(), "#Rome");
  click(box);
  EXPECT_EQ(grid()->ColSort(0), 1);
  EXPECT_EQ(column(1).first(), "#Oslo");
  // Dropped on the grid the group goes; its key stays among the sort keys.
  control->RemoveGroupBox(box);
  control->ArrangeBand(true);
  EXPECT_EQ(control->GroupCount(), 0);
  EXPECT_EQ(control->SortKeys(), QStringList({"1C"}));
  EXPECT_FALSE(grid()->ColHidden(0));
  // Five people plus the fixed row: the group's header rows must be gone from the grid, not just
  // hidden.
  EXPECT_EQ(grid()->Rows(), kPeople.size() + 1);
  // A new group after it is inserted before it in the sort order.
  group(2, 2000);
  EXPECT_EQ(control->SortKeys(), QStringList({"2C", "1C"}));
}

TEST_F(GroupTest, UpdateKeepsTheCollapsedHeaderRows) {
  fill(kPeople, 3);
  group(1, 2000);
  // The rows are #Oslo, Ann, Cid, Eve, #Rome, Bob, Dan, so row 5 is the header of Rome. The value
  // 2 means collapsed and 0 open.
  grid()->put_IsCollapsed(5, 2);  // #Rome
  // Passing true carries the collapsed state over the rebuild, so Bob in row 6 stays out of sight.
  // Passing false, as below, opens the groups again.
  control->Update(true);
  EXPECT_EQ(grid()->IsCollapsed(5), 2);
  EXPECT_EQ(grid()->IsCollapsed(1), 0);
  EXPECT_FALSE(grid()->RowIsVisible(6));
  control->Update(false);
  EXPECT_EQ(grid()->IsCollapsed(5), 0);
}

// ---- filters ----

struct FilterCase {
  // Also used as the suffix of the generated test's name, so it must be unique and hold only
  // characters that googletest accepts there.
  const char* name;
  QStringList rows;
  // Runs after the rows are filled. It selects a cell and filters by it, so the selection decides
  // both the column and the text compared.
  std::function<void(vsfGroup*, qx::ui::Grid*)> act;
  // Must be in ascending order, because the test collects the hidden rows from top to bottom.
  QList<int> hidden;  // rows hidden afterwards
};

// GroupTest is already a googletest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class GroupFilterTest : public GroupTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(GroupFilterTest, HidesTheRowsItShould) {
  const FilterCase& c = GetParam();
  fill(c.rows, 2);
  c.act(control, grid());
  QList<int> hidden;
  for (int r = 1; r < grid()->Rows(); ++r)
    if (grid()->RowHidden(r)) hidden << r;
  EXPECT_EQ(hidden, c.hidden);
  // Whatever a filter does to Redraw while it works, drawing must be on at the end, or the grid
  // would stop showing changes.
  EXPECT_TRUE(grid()->Redraw());
}

// "abc" stands in rows 1 and 3, "ABC" differs only in case, and row 4 is empty. Column 1 holds "1"
// in rows 1, 3 and 5, for the case that filters twice.
const QStringList kFilterRows = {"abc|1", "ABC|2", "abc|1", "|2", "x|1"};

// Keeping "abc" from row 1 leaves rows 1 and 3 and hides 2, 4 and 5, while excluding it hides 1
// and 3, the selected row among them. An empty cell is a value like any other, so filtering by row
// 4 leaves just that row.
INSTANTIATE_TEST_SUITE_P(
    Filters, GroupFilterTest,
    ::testing::Values(
        FilterCase{"KeepEqual", kFilterRows, [](vsfGroup* v, qx::ui::Grid* g) { g->Select(1, 0); v->FilterBySelection(); },
                   {2, 4, 5}},
        FilterCase{"ExcludeEqualHidesTheCurrentRow", kFilterRows,
                   [](vsfGroup* v, qx::ui::Grid* g) { g->Select(1, 0); v->FilterExcludeSelection(); }, {1, 3}},
        FilterCase{"CaseCounts", kFilterRows, [](vsfGroup* v, qx::ui::Grid* g) { g->Select(2, 0); v->FilterBySelection(); },
                   {1, 3, 4, 5}},
        FilterCase{"EmptyText", kFilterRows, [](vsfGroup* v, qx::ui::Grid* g) { g->Select(4, 0); v->FilterBySelection(); },
                   {1, 2, 3, 5}},
        FilterCase{"TwoFiltersNarrow", kFilterRows,
                   [](vsfGroup* v, qx::ui::Grid* g) {
                     // This first filter hides rows 2 and 4.
                     g->Select(5, 1);  // column 1 is "1"
                     v->FilterBySelection();
                     // The second filter adds row 5 and must not bring back 2 and 4, so filters
                     // only ever narrow what is shown.
                     g->Select(1, 0);  // then "abc"
                     v->FilterBySelection();
                   },
                   {2, 4, 5}},
        FilterCase{"RemoveShowsEveryHiddenRow", kFilterRows,
                   [](vsfGroup* v, qx::ui::Grid* g) {
                     // Row 5 is hidden directly and not by a filter. FilterRemove shows it again
                     // together with rows 1 and 3.
                     g->put_RowHidden(5, true);
                     g->Select(1, 0);
                     v->FilterExcludeSelection();
                     v->FilterRemove();
                   },
                   {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(GroupTest, FiltersCompareHeaderRowsLikeOtherRows) {
  fill(kPeople, 3);
  group(1, 2000);  // rows: #Oslo Ann Cid Eve #Rome Bob Dan; the group's value stands in column 1
  grid()->Select(1, 1);
  control->FilterBySelection();
  QList<int> shown;
  for (int r = 1; r < grid()->Rows(); ++r)
    if (!grid()->RowHidden(r)) shown << r;
  // Ann, Cid and Eve belong to Oslo, but their own text in column 1 is a name, so they do not
  // match and the header row is left alone.
  EXPECT_EQ(shown, QList<int>({1}));
}

TEST_F(GroupTest, AFilterErrorIsShownWithItsNumber) {
  // Clears messages recorded by earlier tests, so that exactly one record can be expected below.
  qx::win::MessageBoxService::reset();
  fill(kPeople, 2);
  grid()->Select(1, 0);
  // Gives the pointer a known start, so the last check shows that it is back at 0 even though the
  // error cut the filter short.
  qx::ui::setScreenMousePointer(0);
  QObject broken;  // an object without the grid's members: the first call fails
  // The free function is called directly, because the control would hand over its real grid and
  // the call would succeed.
  GridFilterBySelection(&broken, 1);
  const auto records = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 1);
  EXPECT_TRUE(records[0].request.text.contains(QStringLiteral("\r\n\r\nCode ")));
  EXPECT_TRUE(records[0].request.text.endsWith(QString::number(qx::com::DISP_E_MEMBERNOTFOUND)))
      << records[0].request.text.toStdString();
  EXPECT_EQ(records[0].request.style, qx::win::vbOKOnly);
  EXPECT_EQ(qx::ui::screenMousePointer(), 0);
}

// ---- pass-through members ----

TEST_F(GroupTest, CellWithoutASecondCornerAddressesOneCell) {
  fill(kPeople, 3);
  // The arguments are the setting, then row and column of the first corner, then row and column of
  // the second. A second corner of 0, 0 means none was given.
  EXPECT_EQ(qx::com::get(control, "Cell", {0, 2, 1, 0, 0}).toString(), "Rome");
  // Were 0, 0 taken literally, this would write a block from row 2 up into the fixed row instead
  // of the single cell.
  qx::com::put(control, "Cell", "X", {0, 2, 1, 0, 0});
  EXPECT_EQ(grid()->TextMatrix(2, 1), "X");
  EXPECT_EQ(grid()->TextMatrix(3, 1), "Oslo");
  // With a real second corner the whole block from (1, 1) to (2, 2) is written, so the far corner
  // changes too.
  qx::com::put(control, "Cell", "Y", {0, 1, 1, 2, 2});
  EXPECT_EQ(grid()->TextMatrix(2, 2), "Y");
}

TEST_F(GroupTest, PassThroughMembersForwardToTheGrid) {
  fill(kPeople, 3);
  qx::ui::Grid* g = grid();
  struct Case {
    const char* member;
    std::function<void()> act;
    std::function<bool()> check;
  };
  auto put = [this](const char* m, const QVariant& v, std::initializer_list<qx::com::Arg> a = {}) {
    qx::com::put(control, m, v, a);
  };
  auto get = [this](const char* m, std::initializer_list<qx::com::Arg> a = {}) { return qx::com::get(control, m, a); };
  // Where an action writes through the control by name, its check reads the grid directly and
  // often the control again, so a member wired to the wrong grid property shows up. Redraw and
  // FixedRows are put back inside their checks because the later cases share the same grid.
  const QList<Case> cases = {
      {"colWidth", [&] { put("colWidth", 900, {1}); }, [&] { return g->ColWidth(1) == 900 && get("colWidth", {1}) == 900; }},
      {"Clear", [&] { qx::com::call(control, "Clear", {1, 0}); }, [&] { return g->TextMatrix(1, 0).isEmpty() && g->TextMatrix(0, 0) == "A"; }},
      {"rows", [&] { put("rows", 9); }, [&] { return g->Rows() == 9 && get("rows") == 9; }},
      {"BackColorAlternate", [&] { put("BackColorAlternate", 0xFF); }, [&] { return g->BackColorAlternate() == 0xFF && get("BackColorAlternate") == 0xFF; }},
      {"TextMatrix", [&] { put("TextMatrix", "t", {1, 2}); }, [&] { return g->TextMatrix(1, 2) == "t" && get("TextMatrix", {1, 2}) == "t"; }},
      {"ColFormat", [&] { put("ColFormat", "0.00", {2}); }, [&] { return g->ColFormat(2) == "0.00" && get("ColFormat", {2}) == "0.00"; }},
      {"FixedAlignment", [&] { put("FixedAlignment", 4, {1}); }, [&] { return g->FixedAlignment(1) == 4 && get("FixedAlignment", {1}) == 4; }},
      {"ColSort", [&] { put("ColSort", 2, {1}); }, [&] { return g->ColSort(1) == 2 && get("ColSort", {1}) == 2; }},
      {"Sort", [&] { put("Sort", 10); }, [&] { return g->Sort() == 10; }},
      {"Redraw", [&] { put("Redraw", 0); }, [&] { const bool off = !g->Redraw() && get("Redraw") == 0; put("Redraw", 1); return off && g->Redraw(); }},
      {"RowIsVisible", [&] { g->put_RowHidden(2, true); }, [&] { return !get("RowIsVisible", {2}).toBool() && get("RowIsVisible", {1}).toBool(); }},
      {"ColIndex", [] {}, [&] { return get("ColIndex", {"2C"}) == 2 && get("ColIndex", {"none"}) == -1; }},
      {"SelectedRows", [&] { g->Select(1, 0, 3, 0); }, [&] { return get("SelectedRows") == g->SelectedRows() && g->SelectedRows() == 3; }},
      {"Selectedindex", [&] { g->Select(2, 0, 3, 0); }, [&] { return get("Selectedindex", {1}) == g->SelectedRow(1); }},
      {"MouseRow", [&] { g->setMouseCell(4, 2); }, [&] { return get("MouseRow") == 4; }},
      {"MouseCol", [&] { g->setMouseCell(4, 2); }, [&] { return get("MouseCol") == 2; }},
      {"ToolTipText", [&] { put("ToolTipText", "tip"); }, [&] { return g->ToolTipText() == "tip" && get("ToolTipText") == "tip"; }},
      {"RightMargin", [&] { put("RightMargin", 120); }, [&] { return g->property("RightMargin") == 120 && get("RightMargin") == 120; }},
      {"ColDataType", [&] { put("ColDataType", 7, {1}); }, [&] { return g->ColDataType(1) == 7 && get("ColDataType", {1}) == 7; }},
      {"SelectedRow", [&] { g->Select(2, 0, 4, 0); }, [&] { return get("SelectedRow", {0}) == g->SelectedRow(0); }},
      {"FixedRows", [&] { put("FixedRows", 2); }, [&] { const bool ok = g->FixedRows() == 2 && get("FixedRows") == 2; put("FixedRows", 1); return ok; }},
      {"Autosize", [&] { g->put_TextMatrix(1, 2, QString(60, u'W')); qx::com::call(control, "Autosize", {2}); }, [&] { return g->ColWidth(2) > 2000; }},
      {"ColPosition", [&] { qx::com::call(control, "ColPosition", {0, QString("2")}); }, [&] { return g->ColKey(2) == "0C"; }},
      {"Select_GROUPCTRL", [&] { qx::com::call(control, "Select_GROUPCTRL", {2, 0, 3, 2}); }, [&] { return g->Row() == 2 && g->RowSel() == 3 && g->ColSel() == 2; }},
      {"CellPictureAlignment", [&] { put("CellPictureAlignment", 4); }, [&] { return g->property("CellPictureAlignment") == 4; }},
      {"ColAlignment", [&] { put("ColAlignment", 7, {1}); }, [&] { return g->ColAlignment(1) == 7; }},
      {"IsSubTotal", [&] { put("IsSubTotal", true, {2}); }, [&] { return g->IsSubTotal(2) && get("IsSubTotal", {2}).toBool(); }},
      {"RowOutlineLevel", [&] { put("RowOutlineLevel", 3, {2}); }, [&] { return g->RowOutlineLevel(2) == 3 && get("RowOutlineLevel", {2}) == 3; }},
      {"IsSelected", [&] { g->setSelectionMode(3); put("IsSelected", true, {3}); }, [&] { return g->IsSelected(3) && get("IsSelected", {3}).toBool(); }},
      {"ColPos", [&] { g->put_ColWidth(0, 700); }, [&] { return get("ColPos", {1}) == 700 && get("ColPos", {1}) == g->ColPos(1); }},
      {"MousePointer", [&] { put("MousePointer", 11); }, [&] { return g->MousePointer() == 11 && get("MousePointer") == 11; }},
      {"ColIndent", [&] { put("ColIndent", 45, {1}); }, [&] { return g->ColIndent(1) == 45 && get("ColIndent", {1}) == 45; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // Earlier cases clear cells, change the row count or move columns, so every case starts from
    // refilled rows and a known current cell.
    fill(kPeople, 3);
    g->Select(1, 0);
    c.act();
    EXPECT_TRUE(c.check());
  }
}

TEST_F(GroupTest, SaveAndPrintPassTheirArgumentsOn) {
  fill(kPeople, 3);
  // The process number keeps test processes running at the same time from writing to one another's
  // file.
  const QString csv = QDir::temp().filePath(QStringLiteral("qx-group-%1.csv").arg(QCoreApplication::applicationPid()));
  qx::com::call(control, "SaveGrid", {csv, 3});
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("Oslo"));
  file.remove();
  const QString pdf = csv + QStringLiteral(".pdf");
  // Sends the print job to a file, so the test needs no printer and can look for the result.
  grid()->setPrintToFile(pdf);
  qx::com::call(control, "PrintGrid", {QString("people"), false});
  EXPECT_TRUE(QFile::exists(pdf));
  QFile::remove(pdf);
}

TEST_F(GroupTest, MembersByNameFailWhenTheGridLacksThem) {
  // Both are looked up on the grid by name; the grid has them, and a missing one would fail
  // with the member-not-found error, which the call passes on.
  EXPECT_TRUE(qx::com::hasMember(grid(), "Selectedindex"));
  EXPECT_TRUE(qx::com::hasMember(grid(), "RightMargin"));
  // An unknown name must raise an error. An empty value in its place could be taken for a real
  // property value.
  EXPECT_THROW(qx::com::get(control, "NoSuchMember"), qx::com::ComError);
}

TEST_F(GroupTest, RaisesTheGridsSixEventsWithTheirArgumentsByReference) {
  QStringList seen;
  // The handler gets the arguments by reference. It notes them before changing any, so the
  // recorded texts show what the grid sent.
  const auto connection = qx::com::connectEventHandler(control, control, [&](const QString& name, QVariantList& args) {
    QStringList parts{name};
    for (const QVariant& a : args) parts << a.toString();
    seen << parts.join(u' ');
    if (name == "KeyUp") args[0] = 0;      // the host swallows the key
    if (name == "MouseUp") args[1] = 7;    // and changes an argument
  });
  qx::ui::Grid* g = grid();
  // Variables are needed here, not literals, because the handler's changes are written back into
  // them.
  qint16 button = 2, shift = 0, key = 93;
  float x = 15, y = 30;
  g->raiseClick();
  emit g->MouseMove(button, shift, x, y);
  g->raiseDblClick();
  emit g->KeyUp(key, shift);
  emit g->MouseUp(button, shift, x, y);
  emit g->SelChange();
  EXPECT_EQ(seen, QStringList({"Click", "MouseMove 2 0 15 30", "DblClick", "KeyUp 93 0", "MouseUp 2 0 15 30", "SelChange"}));
  // KeyUp's first argument was 93 and comes back as 0. MouseUp's second argument is shift, which
  // comes back as 7. KeyUp is raised first, so it still sees shift as 0.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(shift, 7);
  // The events' positions are the order of the host's handlers.
  const QMetaObject* mo = control->metaObject();
  QStringList order;
  // Starting at the class's own method offset leaves out the signals inherited from the Qt base
  // classes. Qt lists signals in the order they are declared, so moving a declaration changes this
  // result.
  for (int i = vsfGroup::staticMetaObject.methodOffset(); i < mo->methodCount(); ++i)
    if (mo->method(i).methodType() == QMetaMethod::Signal) order << QString::fromLatin1(mo->method(i).name());
  EXPECT_EQ(order, QStringList({"Click", "MouseMove", "DblClick", "KeyUp", "MouseUp", "SelChange"}));
}

TEST_F(GroupTest, HelpMessageIsSavedAndReadBack) {
  control->InitProperties();
  EXPECT_EQ(control->HelpMessage(), " Drag a column header here to group by that column. ");
  qx::com::put(control, "HelpMessage", LocalString(798));
  qx::ui::PropertyBag bag;
  control->WriteProperties(bag);
  // A second control reads the bag, so the text can have come only from the saved properties and
  // not from the first control's state.
  vsfGroup other(&window);
  other.ReadProperties(bag);
  EXPECT_EQ(other.HelpMessage(), LocalString(798));
  // An empty string 798 would make the round trip prove nothing, since a control reading an empty
  // bag also ends up with empty text.
  EXPECT_FALSE(LocalString(798).isEmpty());
  vsfGroup fresh(&window);
  // Reading a bag without the entry gives empty text, not the hint about dragging a column header.
  // That default belongs to InitProperties.
  fresh.ReadProperties(qx::ui::PropertyBag());
  EXPECT_EQ(fresh.HelpMessage(), "");
}

TEST_F(GroupTest, IsAUserControlByItsProgId) {
  QWidget* made = qx::ui::addUserControl(&window, QStringLiteral("QXModeler.vsfGroup"), QStringLiteral("VSFlexGrid1"));
  // Stops the test here if the name yields nothing or another kind of widget, because the lines
  // below use the pointer.
  ASSERT_NE(qobject_cast<vsfGroup*>(made), nullptr);
  EXPECT_EQ(made->objectName(), "VSFlexGrid1");
  // The test never calls InitProperties itself, so finding the default text shows that creating
  // the control by name sets its initial properties.
  EXPECT_EQ(qx::com::get(made, "HelpMessage").toString(), " Drag a column header here to group by that column. ");
}

}  // namespace
}  // namespace qx::main::test
