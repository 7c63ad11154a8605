#pragma once
// The fixture of the grouping-grid tests: the program's test fixture, display calls that record
// the status line and give the history module's image captions as "option N" and "change N",
// and a grouping grid hosted in a plain window, with helpers that make groups through the
// control's own mouse handlers (in twips, as the handlers take them).
#include "main/display/DisplayCalls.h"
#include "main/display/vsfGroup.h"
#include "main/tests/MainTestSupport.h"

#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace qx::main::test {

class GroupDisplayCalls : public DisplayCalls {
 public:
  QStringList status;
  void WriteStatusLine(const QString& text) override { status << text; }
  QString OptionButtonColumnCaption(qint32 value) override { return QStringLiteral("option %1").arg(value); }
  QString MergeChangeColumnCaption(qint32 value) override { return QStringLiteral("change %1").arg(value); }
};

class GroupTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    previous = setDisplayCalls(calls);
    window.resize(640, 480);
    control = new vsfGroup(&window);
    control->setGeometry(0, 0, 640, 480);
  }
  void TearDown() override {
    delete control;
    setDisplayCalls(previous);
    MainTest::TearDown();
  }

  qx::ui::Grid* grid() const { return control->grid(); }

  // Columns with captions "A", "B", ... and rows from a list of row texts (columns separated by
  // '|'), through the control as its host fills it.
  void fill(const QStringList& rows, int cols) {
    control->setCols(cols);
    control->setrows(int(rows.size()) + 1);
    for (int c = 0; c < cols; ++c) control->put_TextMatrix(0, c, QString(QChar(u'A' + c)));
    for (int r = 0; r < rows.size(); ++r) {
      const QStringList cells = rows[r].split(u'|');
      for (int c = 0; c < cols && c < cells.size(); ++c) control->put_TextMatrix(r + 1, c, cells[c]);
    }
  }

  // A header drag from column `col` dropped in the band with the box's left edge at `left`
  // (twips); returns the box's index.
  int group(int col, double left) {
    grid()->setMouseCell(0, col);
    bool cancel = false;
    const float grabX = 50, grabY = 10;
    control->fgBeforeMouseDown(1, 0, float(grid()->ColPos(col)) + grabX, grabY, cancel);
    EXPECT_TRUE(cancel);
    vsfGroupBox* box = control->groupBox(control->GroupCount() - 1);
    const int index = box->index();
    control->boxMouseMove(index, 1, 0, float(grabX + left - box->left), float(grabY + 100 - box->top));
    control->boxMouseUp(index, 1, 0, grabX, 0);
    return index;
  }
  // A press and release on a box without moving: a click.
  void click(int index) {
    control->boxMouseDown(index, 1, 0, 20, 20);
    control->boxMouseUp(index, 1, 0, 20, 20);
    control->boxClick(index);
  }
  // The texts of one column of every row from 1 on, header rows marked with '#'.
  QStringList column(int col) const {
    QStringList out;
    for (int r = 1; r < grid()->Rows(); ++r)
      out << (grid()->IsSubTotal(r) ? QStringLiteral("#") : QString()) + grid()->TextMatrix(r, col);
    return out;
  }
  QStringList keys() const {
    QStringList out;
    for (int c = 0; c < grid()->Cols(); ++c) out << grid()->ColKey(c);
    return out;
  }

  std::shared_ptr<GroupDisplayCalls> calls = std::make_shared<GroupDisplayCalls>();
  std::shared_ptr<DisplayCalls> previous;
  QWidget window;
  vsfGroup* control = nullptr;
};

}  // namespace qx::main::test
