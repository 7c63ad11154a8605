// Dragging grid rows out as repository objects: the bytes of the "QXCFObjects" payload for rows
// with id, class and type columns and for class-0 rows read through their cells' data; entries
// that do not fit the reader's fixed widths left out and the count of those written; no list
// selection, no data; the rows of a multi-row selection kept under a press on one of them.
#include "main/display/tests/DisplayTestSupport.h"

#include "platform/ui/grid/Grid.h"
#include "platform/win/DataObject.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

struct Row {
  QString id, itemClass, type;
  QString data4, data5;  // cell data of columns 4 and 5
};

// Columns: 0 a fixed name, 1 id, 2 class, 3 type, 4 and 5 texts with cell data.
void fill(frmDisplay& form, const QList<Row>& rows) {
  form.setDisplayType(frmDisplay::GridWindow);
  qx::ui::Grid* g = form.fgGrid();
  g->setCols(6);
  g->setRows(qint32(rows.size()) + 1);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setSelectionMode(3);
  for (qint32 r = 1; r <= rows.size(); ++r) {
    const Row& row = rows[r - 1];
    g->put_TextMatrix(r, 0, QStringLiteral("row %1").arg(r));
    g->put_TextMatrix(r, 1, row.id);
    g->put_TextMatrix(r, 2, row.itemClass);
    g->put_TextMatrix(r, 3, row.type);
    if (!row.data4.isEmpty()) g->put_Cell(qx::ui::CellData, r, 4, row.data4);
    if (!row.data5.isEmpty()) g->put_Cell(qx::ui::CellData, r, 5, row.data5);
  }
}

// Selects the rows (list selection) and the columns col1..col2, then presses on `pressRow`.
bool pressOn(frmDisplay& form, const QList<qint32>& rows, qint32 col1, qint32 col2, qint32 pressRow) {
  qx::ui::Grid* g = form.fgGrid();
  for (qint32 r = 1; r < g->Rows(); ++r) g->put_IsSelected(r, rows.contains(r));
  form.recordSelectedRows();
  g->setCol(col1);
  g->setColSel(col2);
  g->setMouseCell(pressRow, col1);
  return form.gridMouseDown();
}

QByteArray payload(const frmDisplay& form, bool* filled = nullptr) {
  QMimeData mime;
  const bool ok = form.fillDragData(mime);
  if (filled) *filled = ok;
  const qx::win::DataObject data(&mime);
  const qint32 format = qx::win::RegisterClipboardFormat(QStringLiteral("QXCFObjects"));
  return data.GetFormat(format) ? data.GetData(format).toByteArray() : QByteArray();
}

QByteArray utf16WithNul(const QString& text) {
  QByteArray bytes;
  for (const QChar ch : text + QChar(0)) bytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
  return bytes;
}

using DisplayDragTest = DisplayTest;

TEST_F(DisplayDragTest, PayloadOfTheSelectedRows) {
  struct Case {
    const char* what;
    QList<Row> rows;
    QList<qint32> selected;
    qint32 col1, col2;
    QString text;
  };
  const QList<Case> cases = {
      {"id, class and type columns",
       {{"1234", "2", "12"}, {"5678", "1", "3"}},
       {1, 2}, 1, 1,
       "002;0000001234,02,0012;0000005678,01,0003"},
      {"class 0: the cell data of the selected columns",
       {{"", "", "", "77,3,0", "88,1,5"}, {"9", "0", "0", "55,2,7", ""}},
       {1, 2}, 4, 5,
       "003;0000000077,03,0000;0000000088,01,0005;0000000055,02,0007"},
      {"class 0: a column outside the selection is not read",
       {{"", "0", "", "77,3,0", "88,1,5"}},
       {1}, 5, 5,
       "001;0000000088,01,0005"},
      {"missing or non-numeric parts keep the value read before",
       {{"", "", "", "40,2,6", "x,,"}},
       {1}, 4, 5,
       "002;0000000040,02,0006;0000000040,02,0006"},
      {"a text that is not a number keeps the previous row's value",
       {{"11", "3", "0"}, {"abc", "x", "1"}},
       {1, 2}, 1, 1,
       "002;0000000011,03,0000;0000000011,03,0001"},
      {"rows in selection order; unselected rows left out",
       {{"1", "1", "1"}, {"2", "1", "1"}, {"3", "1", "1"}},
       {1, 3}, 1, 1,
       "002;0000000001,01,0001;0000000003,01,0001"},
      {"fields that do not fit are left out and not counted",
       {{"-5", "1", "0"}, {"6", "100", "0"}, {"7", "1", "10000"}, {"8", "99", "9999"}},
       {1, 2, 3, 4}, 1, 1,
       "001;0000000008,99,9999"},
      {"rows without an object give a count of none",
       {{"", "", "", "", ""}},
       {1}, 1, 5,
       "000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmDisplay form;
    fill(form, c.rows);
    EXPECT_TRUE(pressOn(form, c.selected, c.col1, c.col2, c.selected.first()));
    bool filled = false;
    EXPECT_EQ(payload(form, &filled), utf16WithNul(c.text)) << form.dragText().toStdString();
    EXPECT_TRUE(filled);
  }
}

TEST_F(DisplayDragTest, AtMost999EntriesAreCounted) {
  QList<Row> rows;
  QList<qint32> selected;
  for (int i = 1; i <= 1001; ++i) {
    rows << Row{QString::number(i), "1", "2"};
    selected << i;
  }
  frmDisplay form;
  fill(form, rows);
  pressOn(form, selected, 1, 1, 1);
  const QString text = form.dragText();
  EXPECT_TRUE(text.startsWith("999;0000000001,01,0002;"));
  EXPECT_EQ(text.size(), 3 + 999 * 19);
  EXPECT_TRUE(text.endsWith(";0000000999,01,0002"));
}

TEST_F(DisplayDragTest, NoListSelectionGivesNoData) {
  frmDisplay form;
  fill(form, {{"1", "1", "1"}});
  pressOn(form, {}, 1, 1, 1);
  bool filled = true;
  EXPECT_TRUE(payload(form, &filled).isEmpty());
  EXPECT_FALSE(filled);
  // A press on a fixed cell is no drag.
  EXPECT_FALSE(pressOn(form, {1}, 1, 1, 0));
}

TEST_F(DisplayDragTest, PressOnARecordedRowKeepsTheMultiRowSelection) {
  frmDisplay form;
  fill(form, {{"1", "1", "1"}, {"2", "1", "1"}, {"3", "1", "1"}});
  qx::ui::Grid* g = form.fgGrid();
  g->put_IsSelected(1, true);
  g->put_IsSelected(3, true);
  form.recordSelectedRows();
  // The click moved the list selection to row 3 alone; the press was on row 3, recorded before.
  g->put_IsSelected(1, false);
  g->setMouseCell(3, 1);
  EXPECT_TRUE(form.gridMouseDown());
  EXPECT_EQ(form.dragRows(), (QList<qint32>{1, 3}));
  // A press on a row not recorded takes the selection after the click.
  form.recordSelectedRows();
  g->put_IsSelected(2, true);
  g->setMouseCell(2, 1);
  EXPECT_TRUE(form.gridMouseDown());
  EXPECT_EQ(form.dragRows(), (QList<qint32>{2, 3}));
}

}  // namespace
}  // namespace qx::main::test
