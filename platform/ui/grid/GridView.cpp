/*
 * Shows a Grid as four table views side by side, so that fixed rows and columns stay put while the
 * rest scrolls. Each view has a GridTableModel that adds its own offset to reach grid coordinates
 * and reads everything from the Grid, which holds the data, the selection and the sizes. Changes
 * come back through the listener to changed(), which resets, repaints or lays out the views. Input
 * goes the other way: eventFilter takes keys and mouse events before the views do, raises the
 * grid's events and calls its user actions. Views 0 and 1 hold the fixed rows, 0 and 2 the fixed
 * columns, and 3 the scrolling cells; this numbering is relied on throughout.
 */
#include "platform/ui/grid/GridView.h"

#include "platform/gfx/ShownText.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/commandbars/KeyBindings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

namespace qx::ui {

namespace {

// An OLE colour as a Qt colour: system colours (top bit set) from the palette; -1 and system
// colours without a counterpart are invalid (the default).
QColor oleColour(qint32 c) {
  if (c == -1) return QColor();
  if (c < 0) {
    const QPalette p = QApplication::palette();
    // The low byte is the number of the system colour: 0x80000005 gives 5, the palette's Base.
    switch (c & 0xFF) {
      case 5: return p.color(QPalette::Base);
      case 8: return p.color(QPalette::Text);
      case 13: return p.color(QPalette::Highlight);
      case 14: return p.color(QPalette::HighlightedText);
      case 15: return p.color(QPalette::Button);
      case 16: return p.color(QPalette::Dark);
      case 18: return p.color(QPalette::ButtonText);
      case 20: return p.color(QPalette::Light);
      default: return QColor();
    }
  }
  // Red is in the lowest byte and blue in the third, the reverse of an RRGGBB number: 0x0000FF is
  // pure red.
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Codes 0 to 8 run through left, centre and right, with top, centre and bottom within each: 7 is
// right (above 5) and vertically centred (7 % 3 = 1). Code 9 depends on the content, with numbers
// to the right and other values to the left.
Qt::Alignment qtAlignment(qint32 a, bool number) {
  if (a == 9) return Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft);
  const Qt::Alignment h = a <= 2 ? Qt::AlignLeft : (a <= 5 ? Qt::AlignHCenter : Qt::AlignRight);
  const int v = a % 3;
  return h | (v == 0 ? Qt::AlignTop : (v == 1 ? Qt::AlignVCenter : Qt::AlignBottom));
}

constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kPictureAlignmentRole = Qt::UserRole + 2;

// Draws a cell as the standard delegate does, then its picture at the cell's picture alignment
// (scaled down, keeping its proportions, when larger than the cell).
class GridItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const QVariant value = index.data(kPictureRole);
    if (!value.isValid()) return;
    const QImage picture = value.value<QImage>();
    const QRect cell = option.rect.adjusted(1, 1, -1, -1);
    if (picture.isNull() || cell.isEmpty()) return;
    // Bounding the cell by the picture's own size first keeps small pictures from being enlarged.
    // A 100x50 picture in a 40x40 cell becomes 40x20; a 10x10 one stays 10x10.
    const QSize size = picture.size().scaled(cell.size().boundedTo(picture.size()), Qt::KeepAspectRatio);
    const QRect at = QStyle::alignedRect(option.direction, qtAlignment(index.data(kPictureAlignmentRole).toInt(), false),
                                         size, cell);
    // The painter is shared with the cells drawn next, so the render hint must not outlast this
    // picture.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(at, picture);
    painter->restore();
  }
};

}  // namespace

// Where the check box of a cell drawn at cellRect lies (as the item delegate places it).
QRect checkBoxRect(const QWidget* view, const QRect& cellRect) {
  const QStyle* style = view->style();
  const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
  const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  // The box is centred vertically: 13 pixels high in a cell of 20, it starts 3 below the top. The
  // press handler in eventFilter relies on this rectangle to tell a click on the box from one on
  // the cell.
  return QRect(cellRect.left() + margin, cellRect.top() + (cellRect.height() - h) / 2, w, h);
}

// The values are bits and add up: left and middle together give 5. A press passes the one button
// that changed, a move all those held down.
qint16 buttonCode(Qt::MouseButtons b) {
  return qint16((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0));
}

// Bits as well: Shift with Alt gives 5.
qint16 shiftCode(Qt::KeyboardModifiers m) {
  return qint16((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0));
}

// One quadrant of the grid as a table model: the fixed or the other rows, by the fixed or
// the other columns.
class GridTableModel : public QAbstractTableModel {
 public:
  GridTableModel(Grid* grid, bool fixedRows, bool fixedCols) : m_grid(grid), m_fixedRows(fixedRows), m_fixedCols(fixedCols) {}

  // The offsets are read from the grid on each call, so they follow a change of the fixed counts
  // without being stored here.
  int rowOffset() const { return m_fixedRows ? 0 : m_grid->FixedRows(); }
  int colOffset() const { return m_fixedCols ? 0 : m_grid->FixedCols(); }
  int rowCount(const QModelIndex& parent = {}) const override {
    // A table has no children; only the invisible root has rows.
    if (parent.isValid()) return 0;
    return m_fixedRows ? m_grid->FixedRows() : m_grid->Rows() - m_grid->FixedRows();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    return m_fixedCols ? m_grid->FixedCols() : m_grid->Cols() - m_grid->FixedCols();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const int r = index.row() + rowOffset(), c = index.column() + colOffset();
    // The grid may already have shrunk while a view still asks for an old index, before the reset
    // reaches it.
    if (r >= m_grid->Rows() || c >= m_grid->Cols()) return {};
    const bool fixed = r < m_grid->FixedRows() || c < m_grid->FixedCols();
    switch (role) {
      // Cells hold the model's text: shown cut to what can be seen, never as rich text.
      case Qt::DisplayRole: {
        // A picture of the column's image list stands for the cell's number.
        bool replaced = false;
        m_grid->cellPicture(r, c, &replaced);
        if (replaced) return {};
        return qx::gfx::shownText(m_grid->shownText(r, c));
      }
      case Qt::DecorationRole: {
        const QImage picture = m_grid->cellPicture(r, c);
        return picture.isNull() ? QVariant() : QVariant(QPixmap::fromImage(picture));
      }
      case Qt::TextAlignmentRole: {
        double v = 0;
        bool number = false;
        // The text is parsed only under alignment 9, where being a number decides the side; the
        // value itself is not needed.
        if (m_grid->cellAlignment(r, c) == 9) v = m_grid->shownText(r, c).toDouble(&number);
        Q_UNUSED(v);
        return QVariant::fromValue(qtAlignment(m_grid->cellAlignment(r, c), number));
      }
      case Qt::BackgroundRole: {
        // The selection goes before the cell's own colour, and that before the button colour of
        // fixed cells. The views have their own selection switched off, so this role and
        // ForegroundRole are what make the selection visible.
        if (m_grid->inSelection(r, c)) return QApplication::palette().color(QPalette::Highlight);
        const QColor own = oleColour(m_grid->cellBackColor(r, c));
        if (own.isValid()) return own;
        if (fixed) return QApplication::palette().color(QPalette::Button);
        return {};
      }
      case Qt::ForegroundRole: {
        if (m_grid->inSelection(r, c)) return QApplication::palette().color(QPalette::HighlightedText);
        const QColor own = oleColour(m_grid->cellForeColor(r, c));
        return own.isValid() ? QVariant(own) : QVariant();
      }
      case Qt::FontRole:
        // No font here means the view's font, which applyLayout sets from the grid.
        if (!m_grid->cellHasOwnFont(r, c)) return {};
        return m_grid->cellFont(r, c);
      case Qt::CheckStateRole:
        switch (m_grid->cellChecked(r, c)) {
          case GridChecked: return Qt::Checked;
          case GridUnchecked: return Qt::Unchecked;
          // An invalid value, unlike Unchecked, makes the delegate draw no box at all.
          default: return {};
        }
      case kPictureRole: {
        const QImage picture = m_grid->cellOwnPicture(r, c);
        return picture.isNull() ? QVariant() : QVariant(picture);
      }
      case kPictureAlignmentRole: return m_grid->cellPictureAlignment(r, c);
      case Qt::ToolTipRole:
        return m_grid->ToolTipText().isEmpty() ? QVariant() : QVariant(qx::gfx::toolTipText(m_grid->ToolTipText()));
      default: return {};
    }
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int r = index.row() + rowOffset(), c = index.column() + colOffset();
    if (r < m_grid->Rows() && c < m_grid->Cols() && m_grid->cellChecked(r, c) != GridNoCheckBox)
      f |= Qt::ItemIsUserCheckable;
    return f;
  }
  void reset() {
    beginResetModel();
    endResetModel();
  }
  // Takes a range in grid coordinates and cuts it to this quadrant, so the caller can pass the
  // same range to all four models. With one fixed row, rows 0 to 3 become row 0 in the fixed
  // models and rows 0 to 2 in the others. A range wholly outside leaves a start beyond its end and
  // signals nothing.
  void cellsChanged(int r1, int c1, int r2, int c2) {
    const int ro = rowOffset(), co = colOffset();
    const int a = std::max(r1 - ro, 0), b = std::min(r2 - ro, rowCount() - 1);
    const int c = std::max(c1 - co, 0), d = std::min(c2 - co, columnCount() - 1);
    if (a > b || c > d) return;
    emit dataChanged(index(a, c), index(b, d));
  }

 private:
  Grid* m_grid;
  bool m_fixedRows, m_fixedCols;
};

GridView::GridView(Grid* grid, QWidget* parent) : QWidget(parent), m_grid(grid) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = 0; i < 4; ++i) {
    // The index holds the place: 0 is the corner, 1 the fixed rows, 2 the fixed columns and 3 the
    // cells. cellRect computes the same number the other way round.
    const bool fixedRows = i < 2, fixedCols = i % 2 == 0;
    auto* view = new QTableView(this);
    auto* model = new GridTableModel(grid, fixedRows, fixedCols);
    // The view owns its model and goes away together with it.
    model->setParent(view);
    view->setModel(model);
    view->setItemDelegate(new GridItemDelegate(view));
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    // Without this the style's smallest section size would widen narrow columns and raise low
    // rows.
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setMinimumSectionSize(0);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The keyboard stays with the scrolling cells, which is where the key filter is installed.
    view->setFocusPolicy(i == 3 ? Qt::StrongFocus : Qt::NoFocus);
    if (i != 3) {
      view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Moves must arrive with no button down too, for the mouse move event and the cursor over
    // column edges.
    view->viewport()->setMouseTracking(true);
    // Mouse and wheel events go to the viewport, key events to the view itself; so the cells get a
    // second filter after the loop.
    view->viewport()->installEventFilter(this);
    m_views[size_t(i)] = view;
    m_models[size_t(i)] = model;
    layout->addWidget(view, fixedRows ? 0 : 1, fixedCols ? 0 : 1);
  }
  cells()->installEventFilter(this);
  setFocusProxy(cells());
  // The scroll bars stand outside the four views, so that the fixed rows are exactly as wide
  // as the cells below them (and the fixed columns as high): they scroll by the same amounts.
  cells()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cells()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
    QScrollBar* inner = o == Qt::Horizontal ? cells()->horizontalScrollBar() : cells()->verticalScrollBar();
    auto* outer = new QScrollBar(o, this);
    // The outer bar copies range and steps from the hidden inner one and shows itself only when
    // there is something to scroll.
    connect(inner, &QScrollBar::rangeChanged, outer, [outer, inner](int lo, int hi) {
      outer->setRange(lo, hi);
      outer->setPageStep(inner->pageStep());
      outer->setSingleStep(inner->singleStep());
      outer->setVisible(hi > lo);
    });
    // The two bars set each other. This ends by itself, because valueChanged is emitted only when
    // the value really changes.
    connect(inner, &QScrollBar::valueChanged, outer, &QScrollBar::setValue);
    connect(outer, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    outer->setVisible(false);
    if (o == Qt::Horizontal)
      layout->addWidget(outer, 2, 1);
    else
      layout->addWidget(outer, 1, 2);
  }
  // The fixed rows follow the cells sideways, the fixed columns up and down.
  connect(cells()->horizontalScrollBar(), &QScrollBar::valueChanged, part(1)->horizontalScrollBar(), &QScrollBar::setValue);
  connect(cells()->verticalScrollBar(), &QScrollBar::valueChanged, part(2)->verticalScrollBar(), &QScrollBar::setValue);
  layout->setRowStretch(1, 1);
  layout->setColumnStretch(1, 1);
  // From here on the grid may call back into this view, so the views and models have to be
  // complete by now.
  grid->addListener(this, [this](const GridChange& change) { changed(change); });
  grid->setViewHooks(this, [this](int row) { return rowInView(row); });
  applyLayout();
}

GridView::~GridView() = default;

void GridView::changed(const GridChange& change) {
  switch (change.kind) {
    case GridChange::Reset:
      // The reset comes first: the headers rebuild their sections for the new counts, and
      // applyLayout then gives those sections their sizes and hidden states.
      for (GridTableModel* m : m_models) m->reset();
      applyLayout();
      break;
    case GridChange::Cells:
      for (GridTableModel* m : m_models) m->cellsChanged(change.row1, change.col1, change.row2, change.col2);
      break;
    case GridChange::Layout:
      applyLayout();
      for (QTableView* v : m_views) v->viewport()->update();
      break;
    case GridChange::Selection:
      // The selection is drawn from the models' colours, so a repaint is enough and no data change
      // is signalled.
      for (QTableView* v : m_views) v->viewport()->update();
      // A current cell in a fixed row or column has no index in the cells' model, and nothing is
      // scrolled for it.
      if (m_grid->Row() >= m_grid->FixedRows() && m_grid->Col() >= m_grid->FixedCols())
        cells()->scrollTo(m_models[3]->index(m_grid->Row() - m_grid->FixedRows(), m_grid->Col() - m_grid->FixedCols()));
      break;
  }
}

void GridView::applyLayout() {
  Grid* g = m_grid.get();
  const int defaultHeight = g->defaultRowHeightPixels();
  const int defaultWidth = g->defaultColWidthPixels();
  const int fixedRows = g->FixedRows(), fixedCols = g->FixedCols();
  // The fixed views get exactly the sum of their shown rows and columns. A negative size in the
  // grid stands for the default one: with a default of 20 pixels, two shown fixed rows of size -1
  // make 40.
  int fixedHeight = 0, fixedWidth = 0;
  for (int r = 0; r < fixedRows; ++r)
    if (g->rowShown(r)) fixedHeight += g->RowHeight(r) < 0 ? defaultHeight : pixelsY(g->RowHeight(r));
  for (int c = 0; c < fixedCols; ++c)
    if (!g->ColHidden(c)) fixedWidth += g->ColWidth(c) < 0 ? defaultWidth : pixelsX(g->ColWidth(c));
  for (int i = 0; i < 4; ++i) {
    QTableView* v = m_views[size_t(i)];
    GridTableModel* m = m_models[size_t(i)];
    v->setFont(g->qfont());
    v->setWordWrap(g->WordWrap());
    v->verticalHeader()->setDefaultSectionSize(defaultHeight);
    const int ro = m->rowOffset(), co = m->colOffset();
    for (int c = 0; c < m->columnCount(); ++c) {
      const int gc = c + co;
      v->setColumnHidden(c, g->ColHidden(gc));
      v->setColumnWidth(c, g->ColWidth(gc) < 0 ? defaultWidth : pixelsX(g->ColWidth(gc)));
    }
    for (int r = 0; r < m->rowCount(); ++r) {
      const int gr = r + ro;
      const bool hide = !g->rowShown(gr);
      // The tests here and on the height spare header calls for rows that are already right, which
      // counts when a grid has many rows.
      if (v->isRowHidden(r) != hide) v->setRowHidden(r, hide);
      const int h = g->RowHeight(gr);
      if (h >= 0 || v->rowHeight(r) != defaultHeight) v->setRowHeight(r, h < 0 ? defaultHeight : pixelsY(h));
    }
    v->viewport()->setCursor(cursorShapeOf(qint16(g->MousePointer())));
    v->setToolTip(qx::gfx::toolTipText(g->ToolTipText()));
  }
  part(0)->setFixedSize(fixedWidth, fixedHeight);
  part(1)->setFixedHeight(fixedHeight);
  part(2)->setFixedWidth(fixedWidth);
  // A fixed part with no extent is hidden, so a grid without fixed rows or columns shows just its
  // cells.
  part(0)->setVisible(fixedWidth > 0 && fixedHeight > 0);
  part(1)->setVisible(fixedHeight > 0);
  part(2)->setVisible(fixedWidth > 0);
  // Set once more by hand, since the cells' bars signal only changes of value, while the fixed
  // views may have got a new range or size just now.
  part(1)->horizontalScrollBar()->setValue(cells()->horizontalScrollBar()->value());
  part(2)->verticalScrollBar()->setValue(cells()->verticalScrollBar()->value());
}

// Takes a position in the viewport of view p and gives grid coordinates. Outside any cell it
// returns false and leaves row and col as they were.
bool GridView::cellAt(int p, const QPoint& pos, int& row, int& col) const {
  const QModelIndex index = m_views[size_t(p)]->indexAt(pos);
  if (!index.isValid()) return false;
  row = index.row() + m_models[size_t(p)]->rowOffset();
  col = index.column() + m_models[size_t(p)]->colOffset();
  return true;
}

// The result is in this widget's coordinates and cut to the visible part of the quadrant, so a
// cell scrolled out of sight gives an empty rectangle. Row and column choose the view: a fixed row
// with a scrolling column gives 0 + 1 = 1.
QRect GridView::cellRect(int row, int col) const {
  const bool fr = row < m_grid->FixedRows(), fc = col < m_grid->FixedCols();
  const int p = (fr ? 0 : 2) + (fc ? 0 : 1);
  const GridTableModel* m = m_models[size_t(p)];
  const QTableView* v = m_views[size_t(p)];
  const QRect r = v->visualRect(m->index(row - m->rowOffset(), col - m->colOffset()));
  if (r.isEmpty() || !v->isVisible()) return {};
  return QRect(v->viewport()->mapTo(this, r.topLeft()), r.size()).intersected(
      QRect(v->viewport()->mapTo(this, QPoint(0, 0)), v->viewport()->size()));
}

// Also given to the grid as its view hook. A row counts as in view when any part of it shows: 20
// high at position -5 it still does, at -20 it does not. Fixed rows do not scroll and always
// count.
bool GridView::rowInView(int row) const {
  if (row < m_grid->FixedRows()) return true;
  const int r = row - m_grid->FixedRows();
  const QTableView* v = cells();
  const int y = v->rowViewportPosition(r);
  return y + v->rowHeight(r) > 0 && y < v->viewport()->height() && !v->isRowHidden(r);
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
  Grid* g = m_grid.get();
  if (watched == cells()) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // The keypad's Enter is the same key as Return to the grid's handlers.
      const qint16 virtualKey = qint16(virtualKeyFromQtKey(key->key() == Qt::Key_Enter ? Qt::Key_Return : key->key()));
      // The grid's key event runs first, and a result of 0 swallows the key. A key without a
      // virtual code has 0 from the start, so it is let through.
      if (g->raiseKeyDown(virtualKey, shiftCode(key->modifiers())) == 0 && virtualKey != 0) return true;
      // Space and Enter edit the check box of the current cell.
      if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          !key->isAutoRepeat()) {
        // The current cell may be unset or outside the table, so the ranges are tested before its
        // check box is asked for.
        if (g->Row() >= 0 && g->Col() >= 0 && g->Row() < g->Rows() && g->Col() < g->Cols() &&
            g->cellChecked(g->Row(), g->Col()) != GridNoCheckBox) {
          g->userToggleCheck(g->Row(), g->Col());
          return true;
        }
        return false;
      }
      int row = g->Row(), col = g->Col();
      const bool extend = key->modifiers() & Qt::ShiftModifier;
      // With Shift the move starts from the far end of the selection and not from the current
      // cell, so repeated presses go on extending it.
      if (extend) {
        row = g->RowSel();
        col = g->ColSel();
      }
      // The rows that fit at default height: 400 pixels at 20 each give 20 steps. Both max calls
      // matter, one against dividing by zero, the other so that a very low view still moves by
      // one.
      const int page = std::max(1, cells()->viewport()->height() / std::max(1, g->defaultRowHeightPixels()));
      // Hidden rows are passed over, and when no shown row is left in that direction r itself
      // comes back, so the move stays put at the ends. A page therefore counts shown rows only.
      auto step = [&](int r, int dr) {  // the next shown row from r in direction dr
        for (int n = r + dr; n >= g->FixedRows() && n < g->Rows(); n += dr)
          if (g->rowShown(n)) return n;
        return r;
      };
      switch (key->key()) {
        case Qt::Key_Up: row = step(row, -1); break;
        case Qt::Key_Down: row = step(row, 1); break;
        case Qt::Key_Left: col = std::max(g->FixedCols(), col - 1); break;
        case Qt::Key_Right: col = std::min(g->Cols() - 1, col + 1); break;
        case Qt::Key_PageUp: for (int i = 0; i < page; ++i) row = step(row, -1); break;
        case Qt::Key_PageDown: for (int i = 0; i < page; ++i) row = step(row, 1); break;
        // Starts one row before the scrolling rows, so that the first step can land on the first
        // of them; End starts one past the last row in the same way.
        case Qt::Key_Home: row = step(g->FixedRows() - 1, 1); break;
        case Qt::Key_End: row = step(g->Rows(), -1); break;
        default: return false;
      }
      g->userMoveTo(row, col, extend, false);
      return true;
    }
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      // A key held down produces repeated releases as well; the grid hears of the real one only.
      if (!key->isAutoRepeat()) g->raiseKeyUp(qint16(virtualKeyFromQtKey(key->key())), shiftCode(key->modifiers()));
      return false;
    }
    return false;
  }
  int p = -1;
  for (int i = 0; i < 4; ++i)
    if (watched == m_views[size_t(i)]->viewport()) p = i;
  if (p < 0) return false;
  const QEvent::Type type = event->type();
  if (type == QEvent::Wheel && p != 3) {
    // The fixed parts scroll only with the cells.
    QApplication::sendEvent(cells()->viewport(), event);
    // The forwarded event passes this filter again as one for view 3 and goes on to the table
    // view, which scrolls; the fixed parts follow through the connected scroll bars.
    return true;
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonDblClick)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint pos = mouse->position().toPoint();
  int row = -1, col = -1;
  const bool onCell = cellAt(p, pos, row, col);
  // Set before any event is raised, so that handlers asking for the cell under the mouse get the
  // one of this event; -1 means none.
  g->setMouseCell(onCell ? row : -1, onCell ? col : -1);
  // Positions are passed relative to the whole grid and not to the quadrant, in twips.
  const QPoint here = m_views[size_t(p)]->viewport()->mapTo(this, pos);
  const float x = float(twipsX(here.x())), y = float(twipsY(here.y()));
  const qint16 shift = shiftCode(mouse->modifiers());
  QTableView* view = m_views[size_t(p)];
  // The right edge of a column in the fixed rows, within a few pixels.
  auto edgeAt = [&](const QPoint& at) {
    if (p > 1) return -1;
    // Looking 3 pixels to the left finds the column whose edge the pointer has just passed. With
    // an edge at 100, positions 97 to 102 give that column.
    const int c = view->columnAt(at.x() - 3);
    if (c < 0) return -1;
    const int right = view->columnViewportPosition(c) + view->columnWidth(c);
    return std::abs(at.x() - right) <= 3 ? c + m_models[size_t(p)]->colOffset() : -1;
  };
  switch (type) {
    case QEvent::MouseButtonPress: {
      // The grid may cancel the press. This is remembered until the release, so that neither
      // dragging nor a click follows from it.
      m_pressCancelled = !g->raiseBeforeMouseDown(buttonCode(mouse->button()), shift, x, y);
      if (m_pressCancelled) return true;
      // The press is not passed on to the view, which would otherwise have taken the focus itself.
      cells()->setFocus(Qt::MouseFocusReason);
      if (mouse->button() == Qt::LeftButton) {
        // An edge takes precedence over the cell under it: while a column is being resized, no
        // cell is selected, checked or remembered as pressed.
        m_resizeCol = edgeAt(pos);
        m_pressRow = m_resizeCol < 0 && onCell ? row : -1;
        m_pressCol = m_resizeCol < 0 && onCell ? col : -1;
        if (m_resizeCol < 0 && onCell && row >= g->FixedRows() && col >= g->FixedCols())
          g->userMoveTo(row, col, mouse->modifiers() & Qt::ShiftModifier, mouse->modifiers() & Qt::ControlModifier);
        // A press in a check box edits it.
        if (m_resizeCol < 0 && onCell && g->cellChecked(row, col) != GridNoCheckBox) {
          const QModelIndex index = view->indexAt(pos);
          // The box is widened by 2 pixels on each side to make it easier to hit. The move to the
          // cell has come first, so the toggled cell is normally the current one.
          if (checkBoxRect(view, view->visualRect(index)).adjusted(-2, -2, 2, 2).contains(pos))
            g->userToggleCheck(row, col);
        }
      }
      return true;
    }
    case QEvent::MouseMove: {
      if (m_resizeCol >= 0 && (mouse->buttons() & Qt::LeftButton)) {
        // The column's left edge stays fixed during the drag and its width follows the pointer,
        // with at least 4 pixels kept so that the edge can be grasped again. A column starting at
        // 50 with the pointer at 130 becomes 80 wide.
        const int left = view->columnViewportPosition(m_resizeCol - m_models[size_t(p)]->colOffset());
        g->put_ColWidth(m_resizeCol, int(twipsX(std::max(4, pos.x() - left))));
        return true;
      }
      // Dragging extends the selection only when the pointer reaches another cell, not on every
      // pixel. It has to begin in the cells, because the pressed viewport keeps receiving the
      // moves.
      if ((mouse->buttons() & Qt::LeftButton) && !m_pressCancelled && onCell && row >= g->FixedRows() &&
          col >= g->FixedCols() && (row != g->RowSel() || col != g->ColSel()) && p == 3)
        g->userMoveTo(row, col, true, false);
      g->raiseMouseMove(buttonCode(mouse->buttons()), shift, x, y);
      view->viewport()->setCursor(edgeAt(pos) >= 0 ? Qt::SplitHCursor : cursorShapeOf(qint16(g->MousePointer())));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (m_resizeCol >= 0) {
        // Cleared before the event is raised, so a handler finds the resize already over. The row
        // given is -1, as it was a column.
        const int resized = std::exchange(m_resizeCol, -1);
        g->raiseAfterUserResize(-1, resized);
      }
      g->raiseMouseUp(buttonCode(mouse->button()), shift, x, y);
      if (!m_pressCancelled && mouse->button() == Qt::LeftButton) {
        // The click is raised before sorting. Its handler may change the grid, which is why the
        // column is tested against Cols() again below.
        g->raiseClick();
        // Pressed and released on the same header cell of a scrollable column: a header click.
        const bool header = onCell && row == m_pressRow && col == m_pressCol && row < g->FixedRows() &&
                            col >= g->FixedCols() && col < g->Cols();
        if (header && g->headerClickSorts()) g->sortByHeader(col);
      }
      // The second release of a double click finds -1 here and so does not sort again.
      m_pressRow = m_pressCol = -1;
      m_pressCancelled = false;
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      // Qt sends this event in place of the second press, so the grid is asked here whether that
      // press may go ahead.
      if (g->raiseBeforeMouseDown(buttonCode(mouse->button()), shift, x, y)) g->raiseDblClick();
      return true;
    }
    default: return false;
  }
}

}  // namespace qx::ui
