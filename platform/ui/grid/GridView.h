#pragma once
// The Qt view of a Grid: four table views over one grid (the fixed corner, the fixed rows,
// the fixed columns and the scrolling cells), so that fixed rows and columns stay in place
// while the rest scrolls. The view draws the grid's current cell and selection itself and
// turns mouse and key input into the grid's events: BeforeMouseDown (a cancel stops the
// press), BeforeRowColChange, RowColChange, SelChange, MouseUp, Click, DblClick, MouseMove,
// KeyDown, KeyUp; a press in a check box or Space or Enter on a cell with one edits it
// (BeforeEdit, AfterEdit); dragging a column's right edge in the fixed rows resizes it (AfterUserResize); a click
// on a header cell sorts by its column when the grid's headerClickSorts is on.
#include "platform/com/Object.h"
#include "platform/ui/grid/Grid.h"

#include <QWidget>

#include <array>

class QTableView;

namespace qx::ui {

class GridTableModel;

// The mouse buttons (1 left, 2 right, 4 middle) and the modifier keys (1 Shift, 2 Ctrl, 4 Alt)
// as the grid's mouse events give them.
qint16 buttonCode(Qt::MouseButtons buttons);
qint16 shiftCode(Qt::KeyboardModifiers modifiers);
// Where the check box of a cell shown at cellRect (in the view's viewport) is drawn; a left
// press within it (or 2 pixels around it) flips the box.
QRect checkBoxRect(const QWidget* view, const QRect& cellRect);

class GridView : public QWidget {
  Q_OBJECT
 public:
  explicit GridView(Grid* grid, QWidget* parent = nullptr);
  ~GridView() override;

  Grid* grid() const { return m_grid.get(); }
  // The quadrants: 0 corner, 1 fixed rows, 2 fixed columns, 3 scrolling cells.
  QTableView* part(int index) const { return m_views[size_t(index)]; }
  QTableView* cells() const { return m_views[3]; }
  // Where a grid cell is drawn, in this widget's coordinates (empty when not shown).
  QRect cellRect(int row, int col) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void changed(const GridChange& change);
  void applyLayout();
  bool cellAt(int part, const QPoint& viewportPos, int& row, int& col) const;
  bool rowInView(int row) const;

  qx::com::Ptr<Grid> m_grid;
  std::array<QTableView*, 4> m_views{};
  std::array<GridTableModel*, 4> m_models{};
  int m_resizeCol = -1;  // column whose edge is being dragged
  int m_pressRow = -1, m_pressCol = -1;  // the cell of the last left press, not on an edge
  bool m_pressCancelled = false;
};

}  // namespace qx::ui
