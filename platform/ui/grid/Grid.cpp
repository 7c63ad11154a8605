/*
 * Keeps the contents, column settings, selection and outline of a grid and tells its listeners
 * when something changes, leaving the drawing to a view. Rows own their cells, and columns carry
 * defaults that the cell readers fall back on. Setters that take an index check it first and throw
 * ComError, then change the model and mostly end in notify, which calls the listeners or, while
 * redraw is off, notes that one full reset is owed. Changes of size pull the selection back into
 * range, and changes to group headers or row order refresh the collapsed flags before listeners
 * hear of them. Copying, saving and printing take their texts from shownText, so they carry the
 * formatted values.
 */
#include "platform/ui/grid/Grid.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/StdFont.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/ImageManager.h"
#include "platform/ui/grid/GridFiles.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHash>
#include <QPixmap>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace qx::ui {

using qx::com::ComError;

namespace {

constexpr qint32 kInvalidValue = 380;     // "Invalid property value"
constexpr qint32 kSubscript = 381;        // "Invalid property array index"
constexpr qint32 kMaxCount = 10'000'000;  // rows or columns

// An optional argument left out (by C++ or by a late-bound caller).
bool isMissing(const QVariant& v) { return !v.isValid() || qx::com::isMissing(v); }

// A text as a number when all of it reads as one (invariant notation, as stored data holds).
bool asNumber(const QString& text, double& value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  value = t.toDouble(&ok);
  return ok && std::isfinite(value);
}

// The leading number of a text, as a cell's numeric value reads it (0 when there is none).
double leadingNumber(const QString& text) {
  // An error from Val is swallowed so that reading a cell's value, or looking up its picture id,
  // gives 0 instead of failing.
  try {
    return qx::vb::Val(text);
  } catch (const ComError&) {
    return 0;
  }
}

// -1 / 0 / 1 comparison of two texts under a sort code (ascending sense).
int compareTexts(const QString& a, const QString& b, int code) {
  // Codes come in pairs, odd ascending and even descending. Both share a case because the result
  // is in the ascending sense and sortRows negates it for even codes.
  switch (code) {
    case 1:
    case 2: {
      // Codes 1 and 2 look at the contents: "9" comes before "10" as numbers, while "9a" and "10a"
      // compare as texts, which puts "10a" first.
      double x = 0, y = 0;
      const bool nx = asNumber(a, x), ny = asNumber(b, y);
      if (nx && ny) return x < y ? -1 : (x > y ? 1 : 0);
      if (nx != ny) return nx ? -1 : 1;  // numbers before texts
      return a.compare(b, Qt::CaseInsensitive) < 0 ? -1 : (a.compare(b, Qt::CaseInsensitive) > 0 ? 1 : 0);
    }
    case 3:
    case 4: {
      double x = 0, y = 0;
      // Under codes 3 and 4 a text that is no number counts as 0, so "abc" ties with "0" and lands
      // between "-1" and "1".
      if (!asNumber(a, x)) x = 0;
      if (!asNumber(b, y)) y = 0;
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 5:
    case 6: {
      const int c = a.compare(b, Qt::CaseInsensitive);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 7:
    case 8: {
      // Codes 7 and 8 compare by character code, so "B" comes before "a"; under 5 and 6 "b" and
      // "B" tie and "a" comes first.
      const int c = a.compare(b, Qt::CaseSensitive);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: return 0;
  }
}

// 0 means no sorting. Code 10, which tells setSort to use each column's own code, is refused here
// because a column cannot refer to itself.
bool validSortCode(int code) { return code >= 0 && code <= 8; }

}  // namespace

Grid::Grid() : m_clipSeparators(QStringLiteral("\t\r")) {
  // The application font is taken only when an application object exists; without one m_font keeps
  // its default.
  if (QGuiApplication::instance()) m_font = QGuiApplication::font();
  // Columns come first so that setRows, which sizes new rows from Cols(), gives both rows their
  // two cells at once.
  setCols(2);
  setRows(2);
}

Grid::~Grid() = default;

// ---- checks ----

void Grid::checkRow(qint32 row) const {
  // Fixed rows count as part of the range. In a grid without rows each index throws, including the
  // -1 that clampSelection leaves in m_row.
  if (row < 0 || row >= Rows())
    throw ComError(kSubscript, QStringLiteral("Row %1 is outside the grid (0 to %2).").arg(row).arg(Rows() - 1));
}

void Grid::checkCol(qint32 col) const {
  if (col < 0 || col >= Cols())
    throw ComError(kSubscript, QStringLiteral("Column %1 is outside the grid (0 to %2).").arg(col).arg(Cols() - 1));
}

void Grid::checkCount(qint32 n, const char* what) const {
  // Setters call this before they resize anything, so a refused count leaves the grid unchanged.
  if (n < 0 || n > kMaxCount)
    throw ComError(kInvalidValue, QStringLiteral("%1 cannot be %2.").arg(QLatin1String(what)).arg(n));
}

void Grid::notify(GridChange::Kind kind, int r1, int c1, int r2, int c2) {
  // The stripe cache goes stale even while redraw is off, because cellBackColor may be asked in
  // the meantime. This therefore has to come before the early return.
  if (kind == GridChange::Reset || kind == GridChange::Layout) m_stripeValid = false;
  if (!m_redraw) {
    // The details of the change are dropped here. setRedraw makes up for it with a single Reset,
    // however many changes were held back.
    m_pending = true;
    return;
  }
  // A negative r2 or c2 means a single row or column: r1 = 2 with r2 = -1 is reported as rows 2 to
  // 2.
  GridChange change{kind, r1, c1, r2 < 0 ? r1 : r2, c2 < 0 ? c1 : c2};
  // Listeners whose context is gone are dropped during the walk. The index stays put after a
  // removal, since the next listener has moved into that place.
  for (qsizetype i = 0; i < m_listeners.size();) {
    if (!m_listeners[i].context) {
      m_listeners.removeAt(i);
      continue;
    }
    m_listeners[i].fn(change);
    ++i;
  }
}

void Grid::addListener(QObject* context, std::function<void(const GridChange&)> fn) {
  // The context decides how long the function is called. Once it reads as null, the next delivered
  // change removes the entry without calling it.
  m_listeners.append({context, std::move(fn)});
}

void Grid::setViewHooks(QWidget* widget, std::function<bool(int)> rowInView) {
  // The widget serves as window handle and as owner for printing. RowIsVisible asks rowInView only
  // while the widget is set as well.
  m_view = widget;
  m_rowInView = std::move(rowInView);
}

qint32 Grid::hWnd() const { return m_view ? handleOf(m_view.data()) : 0; }

void Grid::clampSelection() {
  auto clampTo = [](qint32& v, qint32 lo, qint32 hi) { v = hi < lo ? lo : std::clamp(v, lo, hi); };
  // The selection is kept off the fixed rows where other rows exist. With 5 rows, 1 of them fixed,
  // row 0 becomes 1 and row 7 becomes 4; with 2 rows, both fixed, the last row, 1, is the only
  // choice left.
  clampTo(m_row, std::min(m_fixedRows, Rows() - 1), Rows() - 1);
  clampTo(m_rowSel, std::min(m_fixedRows, Rows() - 1), Rows() - 1);
  clampTo(m_col, std::min(m_fixedCols, Cols() - 1), Cols() - 1);
  clampTo(m_colSel, std::min(m_fixedCols, Cols() - 1), Cols() - 1);
  // -1 stands for no current cell. Clear, CopySelection and the short put_Cell test for it before
  // they use the selection.
  if (Rows() == 0) m_row = m_rowSel = -1;
  if (Cols() == 0) m_col = m_colSel = -1;
}

// ---- size ----

void Grid::setRows(qint32 n) {
  checkCount(n, "Rows");
  if (n == Rows()) return;
  if (n < Rows()) {
    // Rows cut off here are gone with their contents; growing the grid again gives blank ones.
    m_rows.resize(n);
  } else {
    // Grown geometrically: callers that add one row at a time stay linear.
    if (n > m_rows.capacity()) m_rows.reserve(std::max<qsizetype>(n, m_rows.capacity() * 2));
    // Each new row gets its own blank cells in one allocation, rather than sharing a blank row
    // that the row's first write then copies cell by cell.
    const qsizetype cols = Cols();
    while (Rows() < n) m_rows.emplace_back().cells.resize(cols);
  }
  // The fixed count may never exceed the row count. Going from 5 rows with 2 fixed to 1 row leaves
  // 1 fixed, and growing back does not restore the second.
  if (m_fixedRows > n) m_fixedRows = n;
  clampSelection();
  notify(GridChange::Reset);
}

void Grid::setCols(qint32 n) {
  checkCount(n, "Cols");
  if (n == Cols()) return;
  m_cols.resize(n);
  // Each row must hold exactly Cols() cells: the rest of the class checks a column against Cols()
  // and then indexes the row's cells directly.
  for (RowItem& r : m_rows) r.cells.resize(n);
  if (m_fixedCols > n) m_fixedCols = n;
  clampSelection();
  notify(GridChange::Reset);
}

void Grid::setFixedRows(qint32 n) {
  if (n < 0 || n > Rows())
    throw ComError(kInvalidValue, QStringLiteral("FixedRows must lie between 0 and Rows (%1).").arg(Rows()));
  m_fixedRows = n;
  // Rows that have just become fixed may hold the current cell, so the selection is moved below
  // them before listeners are told.
  clampSelection();
  notify(GridChange::Reset);
}

void Grid::setFixedCols(qint32 n) {
  if (n < 0 || n > Cols())
    throw ComError(kInvalidValue, QStringLiteral("FixedCols must lie between 0 and Cols (%1).").arg(Cols()));
  m_fixedCols = n;
  clampSelection();
  notify(GridChange::Reset);
}

void Grid::setRedraw(bool on) {
  m_redraw = on;
  if (on && m_pending) {
    // m_redraw is already on, so notify delivers the reset instead of putting it off again.
    // Clearing the flag first keeps a listener that calls setRedraw(true) from starting a second
    // one.
    m_pending = false;
    notify(GridChange::Reset);
  }
}

// ---- cells ----

QString Grid::TextMatrix(qint32 row, qint32 col) const {
  checkRow(row);
  checkCol(col);
  return m_rows[row].cells[col].text;
}

void Grid::put_TextMatrix(qint32 row, qint32 col, const QString& text) {
  checkRow(row);
  checkCol(col);
  // The text is stored as given. The column's format is applied only on reading, in shownText, so
  // changing the format never alters the data.
  m_rows[row].cells[col].text = text;
  notify(GridChange::Cells, row, col);
}

void Grid::corners(const QVariant& r1, const QVariant& c1, const QVariant& r2, const QVariant& c2, int& a, int& b,
                   int& c, int& d) const {
  auto num = [](const QVariant& v, int fallback) {
    if (isMissing(v)) return fallback;
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (!ok) throw ComError(qx::com::TypeMismatch, QStringLiteral("A cell corner must be a number."));
    // Fractions round to the nearest index, halves away from zero, so 2.5 means row 3. A text that
    // reads as a number is accepted too.
    return int(std::lround(x));
  };
  // A missing first corner means the current cell, and a missing second corner repeats the first.
  // With m_row 3 and no row arguments the range is row 3 alone.
  a = num(r1, m_row);
  b = num(c1, m_col);
  c = num(r2, a);
  d = num(c2, b);
  checkRow(a);
  checkCol(b);
  checkRow(c);
  checkCol(d);
  // Swapping after the checks gives callers a <= c and b <= d inside the grid, which lets them
  // loop over the range without testing again.
  if (a > c) std::swap(a, c);
  if (b > d) std::swap(b, d);
}

QVariant Grid::Cell(qint32 setting, const QVariant& row1, const QVariant& col1, const QVariant& row2,
                    const QVariant& col2) const {
  int a, b, c, d;
  corners(row1, col1, row2, col2, a, b, c, d);
  // For a range, the top left cell answers: corners row 5, column 1 and row 2, column 3 read row
  // 2, column 1.
  const CellItem& cell = m_rows[a].cells[b];
  switch (setting) {
    case CellText: return cell.text;
    case CellAlignment: return cellAlignment(a, b);
    // Colours are returned as stored, with -1 as background when the cell has none. The alternate
    // row colour is added only by cellBackColor.
    case CellBackColor: return cell.back;
    case CellForeColor: return cell.fore;
    case CellFontBold: return cell.bold;
    case CellFontItalic: return cell.italic;
    case CellFontUnderline: return cell.underline;
    case CellTextDisplay: return shownText(a, b);
    case CellData: return cell.data;
    case CellValue: return leadingNumber(cell.text);
    case CellPicture: {
      const QImage picture = cellOwnPicture(a, b);
      return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case CellPictureAlign: return cellPictureAlignment(a, b);
    case CellChecked: return cellChecked(a, b);
    case CellFontName: return cellFont(a, b).family();
    case CellFontSize: return cellFont(a, b).pointSizeF();
    case CellFontStrikethru: return cell.look && cell.look->strikethru;
    default: throw ComError(kInvalidValue, QStringLiteral("Unknown cell setting %1.").arg(setting));
  }
}

Grid::CellLook& Grid::CellItem::ownLook() {
  // A look may be shared by several cells through the pointer. One held elsewhere is copied before
  // it is handed out for writing, or a change to this cell would show up in the others; a cell
  // without a look gets a fresh one.
  if (!look) look = std::make_shared<const CellLook>();
  else if (look.use_count() > 1) look = std::make_shared<const CellLook>(*look);
  return const_cast<CellLook&>(*look);
}

namespace {

// The picture a cell setting is given: an image, a pixmap, or an object with an Image property
// (the picture objects); anything else (Nothing, empty) is no picture.
QImage pictureOf(const QVariant& value) {
  if (value.metaType().id() == QMetaType::QImage) return value.value<QImage>();
  if (value.metaType().id() == QMetaType::QPixmap) return value.value<QPixmap>().toImage();
  // A null object reference is still a valid variant of its own type, so it is settled here as no
  // picture before the tests below look at the value.
  if (value.metaType() == QMetaType::fromType<qx::com::ObjectRef>() && !qx::com::toObjectRef(value)) return QImage();
  if (const qx::com::ObjectRef object = qx::com::toObjectRef(value)) {
    // property gives an invalid variant when the object has no Image, and this then ends in the
    // type mismatch below.
    const QVariant image = object.get()->property("Image");
    if (image.metaType().id() == QMetaType::QImage) return image.value<QImage>();
    throw ComError(qx::com::TypeMismatch, QStringLiteral("The object is no picture."));
  }
  if (value.isNull() || !value.isValid() || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty()))
    return QImage();
  throw ComError(qx::com::TypeMismatch, QStringLiteral("A cell picture takes a picture."));
}

}  // namespace

// The corners must be ordered and inside the grid, as corners delivers them; the loops below index
// the rows and cells without a check.
void Grid::applyCell(qint32 setting, int r1, int c1, int r2, int c2, const QVariant& value) {
  // Check the value once, before any cell changes.
  QString text;
  qint32 number = 0;
  double size = 0;
  bool flag = false;
  QImage picture;
  switch (setting) {
    case CellText: text = value.toString(); break;
    case CellAlignment:
    case CellBackColor:
    case CellForeColor: {
      bool ok = false;
      number = value.toInt(&ok);
      if (!ok) throw ComError(qx::com::TypeMismatch, QStringLiteral("Cell setting %1 takes a number.").arg(setting));
      // A cell cannot be set back to -1, the value that lets the column's alignment through, by
      // this setting; Clear does that when it resets the formatting.
      if (setting == CellAlignment && (number < 0 || number > 9))
        throw ComError(kInvalidValue, QStringLiteral("Alignment %1 is not 0 to 9.").arg(number));
      break;
    }
    case CellFontBold:
    case CellFontItalic:
    case CellFontUnderline:
    case CellFontStrikethru: flag = value.toBool(); break;
    case CellData: break;
    case CellPicture: picture = pictureOf(value); break;
    case CellPictureAlign:
    case CellChecked: {
      bool ok = false;
      number = value.toInt(&ok);
      if (!ok) throw ComError(qx::com::TypeMismatch, QStringLiteral("Cell setting %1 takes a number.").arg(setting));
      // Unlike the text alignment, -1 is accepted here and makes cellPictureAlignment fall back to
      // the grid's own setting.
      if (setting == CellPictureAlign && (number < -1 || number > 9))
        throw ComError(kInvalidValue, QStringLiteral("Alignment %1 is not 0 to 9.").arg(number));
      if (setting == CellChecked && (number < 0 || number > 2))
        throw ComError(kInvalidValue, QStringLiteral("Check state %1 is not 0, 1 or 2.").arg(number));
      break;
    }
    case CellFontName: text = value.toString(); break;
    case CellFontSize: {
      bool ok = false;
      size = value.toDouble(&ok);
      // 0 passes and means that no size is set: cellFont then keeps the size of the grid's font.
      if (!ok || size < 0) throw ComError(kInvalidValue, QStringLiteral("A font size is a number of points."));
      break;
    }
    case CellTextDisplay: throw ComError(kInvalidValue, QStringLiteral("The shown text of a cell is read only."));
    // CellValue ends here as well. It is worked out from the text on reading, so it changes only
    // when CellText is written.
    default: throw ComError(kInvalidValue, QStringLiteral("Unknown cell setting %1.").arg(setting));
  }
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2; ++c) {
      CellItem& cell = m_rows[r].cells[c];
      switch (setting) {
        case CellText: cell.text = text; break;
        case CellAlignment: cell.alignment = qint8(number); break;
        case CellBackColor: cell.back = number; break;
        case CellForeColor: cell.fore = number; break;
        case CellFontBold: cell.bold = flag; break;
        case CellFontItalic: cell.italic = flag; break;
        case CellFontUnderline: cell.underline = flag; break;
        case CellData: cell.data = value; break;
        case CellPicture: cell.ownLook().picture = picture; break;
        case CellPictureAlign: cell.ownLook().pictureAlignment = qint8(number); break;
        case CellChecked: cell.ownLook().checked = qint8(number); break;
        case CellFontName: cell.ownLook().fontName = text; break;
        case CellFontSize: cell.ownLook().fontSize = size; break;
        case CellFontStrikethru: cell.ownLook().strikethru = flag; break;
      }
    }
  }
  // One notification covers the whole range, so filling many cells calls each listener once.
  notify(GridChange::Cells, r1, c1, r2, c2);
}

void Grid::put_Cell(qint32 setting, const QVariant& row1, const QVariant& col1, const QVariant& row2,
                    const QVariant& col2, const QVariant& value) {
  int a, b, c, d;
  corners(row1, col1, row2, col2, a, b, c, d);
  applyCell(setting, a, b, c, d, value);
}

void Grid::put_Cell(qint32 setting, const QVariant& row1, const QVariant& col1, const QVariant& value) {
  put_Cell(setting, row1, col1, QVariant(), QVariant(), value);
}

void Grid::put_Cell(qint32 setting, const QVariant& value) {
  if (m_row < 0 || m_col < 0) throw ComError(kSubscript, QStringLiteral("The grid has no current cell."));
  // The short form writes the whole rectangle between the current cell and the selection's far
  // end, not just the current cell: m_row 4 with m_rowSel 2 changes rows 2 to 4.
  put_Cell(setting, m_row, m_col, m_rowSel, m_colSel, value);
}

QString Grid::shownText(int row, int col) const {
  const QString& text = m_rows[row].cells[col].text;
  const QString& format = m_cols[col].format;
  // Fixed rows keep their text as stored, so a heading such as "2024" is not formatted like the
  // numbers below it.
  if (format.isEmpty() || row < m_fixedRows || text.isEmpty()) return text;
  double value = 0;
  // Only a text that is a number as a whole is formatted: "12" goes through Format, while "12 pcs"
  // is shown as it is.
  if (!asNumber(text, value)) return text;
  return qx::vb::Format(value, format);
}

qint32 Grid::cellAlignment(int row, int col) const {
  // The cell's own alignment wins, then in fixed rows the column's fixed alignment, then the
  // column's alignment. With -1 in the cell, 4 as fixed and 1 as column alignment, a heading gets
  // 4 and a data row 1.
  const qint8 own = m_rows[row].cells[col].alignment;
  if (own >= 0) return own;
  if (row < m_fixedRows && m_cols[col].fixedAlignment >= 0) return m_cols[col].fixedAlignment;
  return m_cols[col].alignment;
}

qint32 Grid::cellBackColor(int row, int col) const {
  const CellItem& cell = m_rows[row].cells[col];
  if (cell.back != -1) return cell.back;
  if (m_backColorAlternate >= 0 && row >= m_fixedRows && col >= m_fixedCols && !m_rows[row].subtotal) {
    // Alternate among the rows shown, so hidden rows do not break the stripes.
    if (!m_stripeValid) {
      // The stripes are worked out once for the whole grid and kept until notify sees a Reset or
      // Layout. Code that hides, folds or reorders rows must therefore send one of these, or the
      // old stripes stay.
      m_stripe.resize(m_rows.size());
      int shown = 0;
      for (int r = m_fixedRows; r < Rows(); ++r) {
        // Each row takes the parity of the shown rows before it, and a row that is not shown does
        // not advance the count. Rows that are shown, hidden, shown, shown get 0, 1, 1, 0, so the
        // three visible ones alternate.
        m_stripe[r] = quint8(shown % 2);
        shown += rowShown(r) ? 1 : 0;
      }
      m_stripeValid = true;
    }
    if (m_stripe[row] == 1) return m_backColorAlternate;
  }
  // -1 tells the caller that neither the cell nor the striping sets a colour.
  return -1;
}

qint32 Grid::cellForeColor(int row, int col) const { return m_rows[row].cells[col].fore; }
bool Grid::cellItalic(int row, int col) const { return m_rows[row].cells[col].italic; }
bool Grid::cellBold(int row, int col) const { return m_rows[row].cells[col].bold; }
bool Grid::cellUnderline(int row, int col) const { return m_rows[row].cells[col].underline; }

bool Grid::inSelection(int row, int col) const {
  if (row < m_fixedRows || col < m_fixedCols) return false;
  // Mode 3 keeps a flag on each row, so the selected rows need not be adjacent. The other modes
  // derive the selection from the current cell and its far end: mode 1 ignores the columns, mode 2
  // the rows.
  if (m_selectionMode == 3) return m_rows[row].selected;
  const int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
  const int c1 = std::min(m_col, m_colSel), c2 = std::max(m_col, m_colSel);
  if (m_selectionMode == 1) return row >= r1 && row <= r2;
  if (m_selectionMode == 2) return col >= c1 && col <= c2;
  return row >= r1 && row <= r2 && col >= c1 && col <= c2;
}

// ---- columns ----

bool Grid::ColHidden(qint32 col) const {
  checkCol(col);
  return m_cols[col].hidden;
}
void Grid::put_ColHidden(qint32 col, bool hidden) {
  checkCol(col);
  m_cols[col].hidden = hidden;
  notify(GridChange::Layout);
}
qint32 Grid::ColWidth(qint32 col) const {
  checkCol(col);
  return m_cols[col].width;
}
void Grid::put_ColWidth(qint32 col, qint32 twips) {
  checkCol(col);
  // -1 stands for the standard width. It is stored as such and worked out from the font when
  // needed, so these columns follow a later font change.
  if (twips < -1) throw ComError(kInvalidValue, QStringLiteral("A column width cannot be %1.").arg(twips));
  m_cols[col].width = twips;
  notify(GridChange::Layout);
}

qint32 Grid::ColPosition(qint32 col) const {
  checkCol(col);
  // A column's position is its index, because put_ColPosition really moves the column and
  // renumbers those between.
  return col;
}

void Grid::put_ColPosition(qint32 col, qint32 position) {
  checkCol(col);
  checkCol(position);
  if (col == position) return;
  m_cols.move(col, position);
  // The cells have to move together with the column's settings, or widths, formats and keys would
  // belong to the wrong texts. Moving column 0 to 2 turns the old columns 1 and 2 into 0 and 1.
  for (RowItem& r : m_rows) r.cells.move(col, position);
  notify(GridChange::Reset);
}

QString Grid::ColKey(qint32 col) const {
  checkCol(col);
  return m_cols[col].key;
}
void Grid::put_ColKey(qint32 col, const QString& key) {
  checkCol(col);
  m_cols[col].key = key;
}
qint32 Grid::ColIndex(const QString& key) const {
  // Keys are not checked for duplicates, so the first column with the key wins. Case matters, and
  // an unknown key gives -1 rather than an error.
  for (qint32 c = 0; c < Cols(); ++c)
    if (m_cols[c].key == key) return c;
  return -1;
}
QVariant Grid::ColData(qint32 col) const {
  checkCol(col);
  return m_cols[col].data;
}
void Grid::put_ColData(qint32 col, const QVariant& data) {
  checkCol(col);
  m_cols[col].data = data;
}
qint32 Grid::ColSort(qint32 col) const {
  checkCol(col);
  return m_cols[col].sort;
}
void Grid::put_ColSort(qint32 col, qint32 order) {
  checkCol(col);
  if (!validSortCode(order)) throw ComError(kInvalidValue, QStringLiteral("Unknown sort order %1.").arg(order));
  // Nothing is sorted yet: the code is used when setSort is called with 10.
  m_cols[col].sort = order;
}
qint32 Grid::ColDataType(qint32 col) const {
  checkCol(col);
  return m_cols[col].dataType;
}
void Grid::put_ColDataType(qint32 col, qint32 type) {
  checkCol(col);
  // True only when the column becomes Boolean or stops being so; other type changes leave the
  // display alone and need no notification.
  const bool boxes = (m_cols[col].dataType == kGridBooleanType) != (type == kGridBooleanType);
  m_cols[col].dataType = type;
  // A Boolean column shows check boxes.
  if (boxes) notify(GridChange::Cells, 0, col, Rows() - 1, col);
}
QString Grid::ColFormat(qint32 col) const {
  checkCol(col);
  return m_cols[col].format;
}
void Grid::put_ColFormat(qint32 col, const QString& format) {
  checkCol(col);
  m_cols[col].format = format;
  notify(GridChange::Cells, 0, col, Rows() - 1, col);
}
qint32 Grid::ColAlignment(qint32 col) const {
  checkCol(col);
  return m_cols[col].alignment;
}
void Grid::put_ColAlignment(qint32 col, qint32 alignment) {
  checkCol(col);
  if (alignment < 0 || alignment > 9) throw ComError(kInvalidValue, QStringLiteral("Alignment %1 is not 0 to 9.").arg(alignment));
  m_cols[col].alignment = alignment;
  notify(GridChange::Cells, 0, col, Rows() - 1, col);
}
qint32 Grid::FixedAlignment(qint32 col) const {
  checkCol(col);
  return m_cols[col].fixedAlignment < 0 ? m_cols[col].alignment : m_cols[col].fixedAlignment;
}
void Grid::put_FixedAlignment(qint32 col, qint32 alignment) {
  checkCol(col);
  if (alignment < 0 || alignment > 9) throw ComError(kInvalidValue, QStringLiteral("Alignment %1 is not 0 to 9.").arg(alignment));
  m_cols[col].fixedAlignment = alignment;
  notify(GridChange::Cells, 0, col, Rows() - 1, col);
}
qint32 Grid::ColIndent(qint32 col) const {
  checkCol(col);
  return m_cols[col].indent;
}
void Grid::put_ColIndent(qint32 col, qint32 twips) {
  checkCol(col);
  m_cols[col].indent = std::max(0, twips);
  notify(GridChange::Cells, 0, col, Rows() - 1, col);
}
qint32 Grid::ColImageList(qint32 col) const {
  checkCol(col);
  return m_cols[col].imageList;
}
void Grid::put_ColImageList(qint32 col, qint32 handle) {
  checkCol(col);
  m_cols[col].imageList = handle;
  notify(GridChange::Cells, 0, col, Rows() - 1, col);
}

namespace {
// One registry serves all grids. Its references keep the icon sets alive until removeImageList,
// and grids refer to them by number.
struct ImageLists {
  QHash<qint32, qx::com::Ptr<ImageManagerIcons>> lists;
  qint32 last = 0;
};
ImageLists& imageLists() {
  static ImageLists lists;
  return lists;
}
// The picture of an id: its normal image, the widest there is.
QImage pictureOf(qint32 handle, qint32 id) {
  const ImageManagerIcons* icons = Grid::imageList(handle);
  if (!icons) return {};
  const auto it = icons->sets().constFind(id);
  if (it == icons->sets().cend()) return {};
  QImage best;
  // Starting from a null image of width 0, >= lets a later entry win a tie: of widths 16, 32 and
  // 32, the second 32 is taken.
  for (const ImageManagerIcons::Entry& e : *it)
    if (e.state == 0 && e.image.width() >= best.width()) best = e.image;
  return best;
}
}  // namespace

qint32 Grid::addImageList(ImageManagerIcons* icons) {
  ImageLists& l = imageLists();
  // The counter is raised before use, so the first handle is 1 and 0 stays free to mean no list.
  // Numbers are not given out again after a removal.
  l.lists.insert(++l.last, qx::com::Ptr<ImageManagerIcons>(icons));
  return l.last;
}

// Cells and columns may keep the number of a removed list; the lookup then finds nothing and they
// show no picture from it.
void Grid::removeImageList(qint32 handle) { imageLists().lists.remove(handle); }

ImageManagerIcons* Grid::imageList(qint32 handle) {
  // The pointer is borrowed: the reference in the registry keeps it alive, so it should not be
  // held across removeImageList.
  return handle == 0 ? nullptr : imageLists().lists.value(handle).get();
}

void Grid::setCellPicture(int row, int col, qint32 handle, qint32 id) {
  checkRow(row);
  checkCol(col);
  CellItem& cell = m_rows[row].cells[col];
  // A handle of 0 takes the cell's own picture away, after which the column's image list applies
  // again.
  cell.pictureList = handle;
  cell.pictureId = id;
  notify(GridChange::Cells, row, col, row, col);
}

QImage Grid::cellPicture(int row, int col, bool* replacesText) const {
  if (replacesText) *replacesText = false;
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return {};
  const CellItem& cell = m_rows[row].cells[col];
  // A picture set for the cell stands beside its text, so replacesText stays false. It also wins
  // over the column's list, even when its id is not found.
  if (cell.pictureList != 0) return pictureOf(cell.pictureList, cell.pictureId);
  const qint32 list = m_cols[col].imageList;
  // Blank cells must stop here, because leadingNumber would read them as 0 and show the picture
  // with that id. Headings and group headers keep their text.
  if (list == 0 || row < m_fixedRows || m_rows[row].subtotal || cell.text.trimmed().isEmpty()) return {};
  QImage picture = pictureOf(list, qint32(std::lround(leadingNumber(cell.text))));
  // The text gives way only if a picture was found, so an unknown id remains readable as a number.
  if (replacesText) *replacesText = !picture.isNull();
  return picture;
}
bool Grid::ColFlag(qint32 col) const {
  checkCol(col);
  return m_cols[col].flag;
}
void Grid::put_ColFlag(qint32 col, bool on) {
  checkCol(col);
  m_cols[col].flag = on;
}

qint32 Grid::ColPos(qint32 col) const {
  checkCol(col);
  const int standard = int(std::lround(twipsX(defaultColWidthPixels())));
  qint32 left = 0;
  // Positions count from the left edge of column 0 in twips, without regard to scrolling. With
  // widths 1000, 500 (hidden) and 1200, column 3 starts at 2200.
  for (int c = 0; c < col; ++c)
    if (!m_cols[c].hidden) left += m_cols[c].width < 0 ? standard : m_cols[c].width;
  return left;
}

// ---- rows ----

bool Grid::RowHidden(qint32 row) const {
  checkRow(row);
  return m_rows[row].hidden;
}
void Grid::put_RowHidden(qint32 row, bool hidden) {
  checkRow(row);
  m_rows[row].hidden = hidden;
  notify(GridChange::Layout);
}
qint32 Grid::RowHeight(qint32 row) const {
  checkRow(row);
  return m_rows[row].height;
}
void Grid::put_RowHeight(qint32 row, qint32 twips) {
  checkRow(row);
  if (twips < -1) throw ComError(kInvalidValue, QStringLiteral("A row height cannot be %1.").arg(twips));
  m_rows[row].height = twips;
  notify(GridChange::Layout);
}
QVariant Grid::RowData(qint32 row) const {
  checkRow(row);
  return m_rows[row].data;
}
void Grid::put_RowData(qint32 row, const QVariant& data) {
  checkRow(row);
  m_rows[row].data = data;
}

// The two flags are kept apart: hidden is set by the caller, collapsed is worked out by
// applyCollapse. Opening a group therefore does not reveal a row that was hidden by hand.
bool Grid::rowShown(int row) const { return !m_rows[row].hidden && !m_rows[row].collapsed; }

bool Grid::RowIsVisible(qint32 row) const {
  checkRow(row);
  if (!rowShown(row)) return false;
  // Without a view there is no scrolling to ask about, so a row that is shown counts as visible.
  return m_rowInView && m_view ? m_rowInView(row) : true;
}

// ---- selection ----

void Grid::setRow(qint32 row) {
  checkRow(row);
  // Setting the row drops a larger row selection to this one row. Listeners are told, but the
  // events that userMoveTo emits are not raised.
  m_row = m_rowSel = row;
  notify(GridChange::Selection);
}
void Grid::setCol(qint32 col) {
  checkCol(col);
  m_col = m_colSel = col;
  notify(GridChange::Selection);
}
void Grid::setRowSel(qint32 row) {
  checkRow(row);
  m_rowSel = row;
  notify(GridChange::Selection);
}
void Grid::setColSel(qint32 col) {
  checkCol(col);
  m_colSel = col;
  notify(GridChange::Selection);
}
void Grid::setSelectionMode(qint32 mode) {
  if (mode < 0 || mode > 3) throw ComError(kInvalidValue, QStringLiteral("Unknown selection mode %1.").arg(mode));
  m_selectionMode = mode;
  notify(GridChange::Selection);
}

void Grid::Select(qint32 row1, qint32 col1, const QVariant& row2, const QVariant& col2) {
  int a, b, c, d;
  // The call checks the corners and orders the rows for the flags below. The current cell stays at
  // the caller's first corner: selecting from row 5 to row 2 gives m_row 5 and m_rowSel 2.
  corners(row1, col1, row2, col2, a, b, c, d);
  m_row = row1;
  m_col = col1;
  m_rowSel = isMissing(row2) ? row1 : row2.toInt();
  m_colSel = isMissing(col2) ? col1 : col2.toInt();
  // A new selection in mode 3 replaces the earlier row flags and leaves fixed rows out.
  if (m_selectionMode == 3)
    for (int r = 0; r < Rows(); ++r) m_rows[r].selected = r >= a && r <= c && r >= m_fixedRows;
  notify(GridChange::Selection);
}

qint32 Grid::SelectedRows() const {
  if (m_selectionMode == 3) {
    qint32 n = 0;
    for (const RowItem& r : m_rows) n += r.selected ? 1 : 0;
    return n;
  }
  if (m_row < 0) return 0;
  return std::abs(m_rowSel - m_row) + 1;
}

qint32 Grid::SelectedRow(qint32 index) const {
  if (index >= 0) {
    if (m_selectionMode == 3) {
      qint32 n = 0;
      // n advances only on flagged rows, because && stops before n++ on the others. With rows 2, 5
      // and 7 flagged, index 1 gives row 5.
      for (qint32 r = 0; r < Rows(); ++r)
        if (m_rows[r].selected && n++ == index) return r;
    } else if (m_row >= 0 && index < SelectedRows()) {
      // Counting starts at the upper end of the block, whichever way it was selected.
      return std::min(m_row, m_rowSel) + index;
    }
  }
  throw ComError(kSubscript, QStringLiteral("There is no selected row %1.").arg(index));
}

bool Grid::IsSelected(qint32 row) const {
  checkRow(row);
  if (m_selectionMode == 3) return m_rows[row].selected;
  return row >= std::min(m_row, m_rowSel) && row <= std::max(m_row, m_rowSel);
}

void Grid::put_IsSelected(qint32 row, bool on) {
  checkRow(row);
  // The flag decides the selection only in mode 3; in the other modes it is stored but the block
  // between m_row and m_rowSel counts.
  m_rows[row].selected = on;
  notify(GridChange::Selection);
}

bool Grid::userMoveTo(int row, int col, bool extend, bool toggle) {
  // A position outside the grid is ignored rather than reported with an error, as it comes from
  // the user's movements.
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return false;
  const bool moves = row != m_row || col != m_col;
  if (moves && !extend) {
    bool cancel = false;
    // Handlers can refuse the move before anything has changed. Extending the selection leaves the
    // current cell in place and so is not asked about.
    emit BeforeRowColChange(m_row, m_col, row, col, cancel);
    if (cancel) return false;
  }
  if (extend) {
    m_rowSel = row;
    m_colSel = col;
  } else {
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
  }
  if (m_selectionMode == 3 && row >= m_fixedRows) {
    if (toggle) {
      m_rows[row].selected = !m_rows[row].selected;
    } else {
      // Without toggle the flags are replaced: a plain move flags one row, and extending from row
      // 2 to row 5 flags rows 2 to 5.
      const int a = extend ? std::min(m_row, m_rowSel) : row, b = extend ? std::max(m_row, m_rowSel) : row;
      for (int r = 0; r < Rows(); ++r) m_rows[r].selected = r >= a && r <= b;
    }
  }
  // Listeners are told before the events go out, so handlers run with the view already informed of
  // the new selection.
  notify(GridChange::Selection);
  if (moves && !extend) emit RowColChange();
  // Raised even when the cell stays the same, since toggling a row changes the selection without a
  // move.
  emit SelChange();
  return true;
}

bool Grid::raiseBeforeMouseDown(qint16 button, qint16 shift, float x, float y) {
  bool cancel = false;
  // The answer is read right after the signal, so a handler has to run directly; one reached
  // through a queued connection could not cancel.
  emit BeforeMouseDown(button, shift, x, y, cancel);
  return !cancel;
}
void Grid::raiseMouseUp(qint16 button, qint16 shift, float x, float y) { emit MouseUp(button, shift, x, y); }
void Grid::raiseMouseMove(qint16 button, qint16 shift, float x, float y) { emit MouseMove(button, shift, x, y); }
void Grid::raiseKeyUp(qint16 key, qint16 shift) { emit KeyUp(key, shift); }

qint16 Grid::raiseKeyDown(qint16 key, qint16 shift) {
  emit KeyDown(key, shift);
  return key;
}

// ---- check boxes, pictures and fonts of cells ----

qint32 Grid::cellChecked(int row, int col) const {
  const CellItem& cell = m_rows[row].cells[col];
  // A state set for the cell wins. Otherwise a Boolean column shows an empty box in its data rows,
  // whatever the cell's text says.
  if (cell.look && cell.look->checked >= 0) return cell.look->checked;
  if (row >= m_fixedRows && m_cols[col].dataType == kGridBooleanType) return GridUnchecked;
  return GridNoCheckBox;
}

QImage Grid::cellOwnPicture(int row, int col) const {
  const CellItem& cell = m_rows[row].cells[col];
  return cell.look ? cell.look->picture : QImage();
}

qint32 Grid::cellPictureAlignment(int row, int col) const {
  const CellItem& cell = m_rows[row].cells[col];
  if (cell.look && cell.look->pictureAlignment >= 0) return cell.look->pictureAlignment;
  return m_cellPictureAlignment;
}

bool Grid::cellHasOwnFont(int row, int col) const {
  const CellItem& cell = m_rows[row].cells[col];
  // This test has to match what cellFont takes from a cell: an attribute added there needs a test
  // here too.
  return cell.bold || cell.italic || cell.underline ||
         (cell.look && (!cell.look->fontName.isEmpty() || cell.look->fontSize > 0 || cell.look->strikethru));
}

QFont Grid::cellFont(int row, int col) const {
  const CellItem& cell = m_rows[row].cells[col];
  QFont f = m_font;
  if (cell.look) {
    // An empty name or a size of 0 means not set and keeps the grid font's value.
    if (!cell.look->fontName.isEmpty()) f.setFamily(cell.look->fontName);
    if (cell.look->fontSize > 0) f.setPointSizeF(cell.look->fontSize);
    f.setStrikeOut(cell.look->strikethru);
  }
  f.setBold(cell.bold);
  f.setItalic(cell.italic);
  f.setUnderline(cell.underline);
  return f;
}

bool Grid::userToggleCheck(int row, int col) {
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return false;
  const qint32 state = cellChecked(row, col);
  if (state == GridNoCheckBox) return false;
  bool cancel = false;
  emit BeforeEdit(row, col, cancel);
  if (cancel) return false;
  // The handlers may have changed the grid: look again.
  if (row >= Rows() || col >= Cols() || cellChecked(row, col) == GridNoCheckBox) return false;
  // Any state other than GridChecked becomes GridChecked. The result goes into the cell's own
  // look, which from then on overrides the column's default; the cell's text is not touched.
  m_rows[row].cells[col].ownLook().checked = qint8(cellChecked(row, col) == GridChecked ? GridUnchecked : GridChecked);
  notify(GridChange::Cells, row, col, row, col);
  emit AfterEdit(row, col);
  return true;
}

// ---- sorting ----

void Grid::sortRows(int first, int last, const QList<QPair<int, int>>& keys) {
  // Group header rows stay where they are; the rows between two of them sort as one block.
  auto sortBlock = [&](int a, int b) {
    // Two headers in a row, or one at the very start, give an empty block with b below a; this
    // returns before any iterators are formed from it.
    if (b - a < 1) return;
    // Whole rows move, so height, data and flags travel with the texts. Rows that tie keep their
    // order, which lets an earlier sort by another column survive within equal values.
    std::stable_sort(m_rows.begin() + a, m_rows.begin() + b + 1, [&](const RowItem& x, const RowItem& y) {
      for (const auto& [col, code] : keys) {
        int c = compareTexts(x.cells[col].text, y.cells[col].text, code);
        if (code % 2 == 0) c = -c;  // even codes descend
        if (c != 0) return c < 0;
      }
      return false;
    });
  };
  // With rows 1 to 7 and a header at 4, rows 1 to 3 and rows 5 to 7 are sorted separately.
  int start = first;
  for (int r = first; r <= last; ++r) {
    if (m_rows[r].subtotal) {
      sortBlock(start, r - 1);
      start = r + 1;
    }
  }
  // The last block has no header after it to trigger its sort in the loop.
  sortBlock(start, last);
}

void Grid::setSort(qint32 code) {
  if (!(validSortCode(code) || code == 10))
    throw ComError(kInvalidValue, QStringLiteral("Unknown sort order %1.").arg(code));
  // The code is remembered even when the lines below find nothing to sort.
  m_lastSort = code;
  if (code == 0 || Rows() <= m_fixedRows) return;
  int first = std::min(m_row, m_rowSel), last = std::max(m_row, m_rowSel);
  // A selection of several data rows limits the sort to them. A single row, or a selection that
  // reaches into the fixed rows, means all data rows.
  if (first == last || first < m_fixedRows) {
    first = m_fixedRows;
    last = Rows() - 1;
  }
  QList<QPair<int, int>> keys;
  if (code == 10) {
    // The leftmost column with a code is the first key; columns further right only break ties.
    for (int c = 0; c < Cols(); ++c)
      if (m_cols[c].sort != 0) keys.append({c, m_cols[c].sort});
  } else {
    // Each selected column becomes a key with the same code, leftmost first. The test c >= 0 ends
    // the loop at once when there is no current column.
    for (int c = std::min(m_col, m_colSel); c <= std::max(m_col, m_colSel) && c >= 0; ++c) keys.append({c, code});
  }
  if (keys.isEmpty()) return;
  sortRows(first, last, keys);
  applyCollapse();
  notify(GridChange::Reset);
}

void Grid::sortByHeader(qint32 col) {
  checkCol(col);
  // Repeated calls for one column alternate between ascending (1) and descending (2), and another
  // column starts at ascending. The selection plays no part, unlike in setSort.
  const qint32 code = col == m_headerSortCol && m_headerSortCode == 1 ? 2 : 1;
  m_headerSortCol = col;
  m_headerSortCode = code;
  m_lastSort = code;
  if (Rows() <= m_fixedRows) return;
  sortRows(m_fixedRows, Rows() - 1, {{col, code}});
  applyCollapse();
  notify(GridChange::Reset);
}

// ---- group header rows ----

void Grid::GroupRows(qint32 operation, const QVariant& groupOn, const QVariant&, const QVariant&,
                     const QVariant& backColor, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                     const QVariant&) {
  if (operation == 1) {
    QList<RowItem> kept;
    kept.reserve(m_rows.size());
    for (RowItem& r : m_rows)
      if (!r.subtotal) kept.append(std::move(r));
    m_rows = std::move(kept);
    // Without headers nothing can be folded, so rows hidden by a closed group have to come back.
    for (RowItem& r : m_rows) r.collapsed = false;
    clampSelection();
    notify(GridChange::Reset);
    return;
  }
  if (operation != 0) throw ComError(kInvalidValue, QStringLiteral("Unknown group row operation %1.").arg(operation));
  bool ok = false;
  const int on = isMissing(groupOn) ? 0 : groupOn.toInt(&ok);
  if (!isMissing(groupOn) && !ok) throw ComError(qx::com::TypeMismatch, QStringLiteral("The grouped column must be a number."));
  // This also guarantees at least one column, which the header's first cell below relies on.
  checkCol(on);
  const qint32 back = isMissing(backColor) ? -1 : backColor.toInt();
  QList<RowItem> out;
  // Twice the size is enough even when each data row starts a group of its own.
  out.reserve(m_rows.size() * 2);
  for (int r = 0; r < m_fixedRows; ++r) out.append(m_rows[r]);
  bool haveKey = false;
  QString lastKey;
  // Rows are moved over one by one, so m_rows is partly emptied until the new list replaces it;
  // nothing in this loop may call a listener or read the grid's rows.
  for (int r = m_fixedRows; r < Rows(); ++r) {
    RowItem& row = m_rows[r];
    if (row.subtotal) {
      // If group A ends and group B begins with the same text in the grouped column, B still needs
      // its own inner header, which the unchanged key alone would not give.
      if (row.level < on) haveKey = false;  // an outer group starts: so does a new inner one
      out.append(std::move(row));
      continue;
    }
    const QString& key = row.cells[on].text;
    // Only neighbouring rows form a group: texts X, X, Y, X give three headers, so the rows are
    // normally sorted by this column first.
    if (!haveKey || key != lastKey) {
      RowItem header;
      header.cells.resize(Cols());
      header.subtotal = true;
      // The column number serves as the level, so grouping on column 0 and then on column 1 nests
      // the second groups inside the first.
      header.level = on;
      header.cells[0].text = key;
      for (CellItem& cell : header.cells) cell.back = back;
      out.append(std::move(header));
      // lastKey must be a copy, since key refers to a cell of the row that is moved away below.
      lastKey = key;
      haveKey = true;
    }
    out.append(std::move(row));
  }
  m_rows = std::move(out);
  clampSelection();
  applyCollapse();
  notify(GridChange::Reset);
}

bool Grid::IsSubTotal(qint32 row) const {
  checkRow(row);
  return m_rows[row].subtotal;
}
void Grid::put_IsSubTotal(qint32 row, bool on) {
  checkRow(row);
  m_rows[row].subtotal = on;
  // The collapsed flags come first, because listeners and the row stripes read them as soon as the
  // change is announced.
  applyCollapse();
  notify(GridChange::Layout);
}
qint32 Grid::RowOutlineLevel(qint32 row) const {
  checkRow(row);
  return m_rows[row].level;
}
void Grid::put_RowOutlineLevel(qint32 row, qint32 level) {
  checkRow(row);
  m_rows[row].level = level;
  applyCollapse();
  notify(GridChange::Layout);
}

qint32 Grid::IsCollapsed(qint32 row) const {
  checkRow(row);
  return m_rows[row].subtotal && m_rows[row].folded ? 2 : 0;
}

void Grid::put_IsCollapsed(qint32 row, qint32 state) {
  checkRow(row);
  if (state != 0 && state != 1 && state != 2)
    throw ComError(kInvalidValue, QStringLiteral("A collapsed state is 0 or 2, not %1.").arg(state));
  if (!m_rows[row].subtotal) return;  // only group header rows fold
  // 1 and 2 both fold the group, but IsCollapsed reports a folded one as 2. For other rows the
  // setter has already returned without an error.
  m_rows[row].folded = state != 0;
  applyCollapse();
  notify(GridChange::Layout);
}

void Grid::Outline(qint32 level) {
  for (RowItem& r : m_rows)
    if (r.subtotal) r.folded = r.level > level;
  applyCollapse();
  notify(GridChange::Layout);
}

void Grid::applyCollapse() {
  // A folded header hides what follows it up to the next header of its own or an outer level;
  // headers inside stay subject to the outer fold.
  int foldLevel = -1;  // level of the folded header in force, -1 none
  for (int r = 0; r < Rows(); ++r) {
    RowItem& row = m_rows[r];
    if (r < m_fixedRows) {
      row.collapsed = false;
      continue;
    }
    if (row.subtotal) {
      // The fold has to end before this header's own flag is worked out, or the next group of the
      // same level would vanish with the closed one.
      if (foldLevel >= 0 && row.level <= foldLevel) foldLevel = -1;
      row.collapsed = foldLevel >= 0;
      // A folded header inside a fold must not take over. If level 0 is folded and a folded level
      // 1 inside it became the one in force, the next level 1 header would end the fold and
      // appear. Its folded flag is kept and takes effect once the outer group opens.
      if (foldLevel < 0 && row.folded) foldLevel = row.level;
    } else {
      row.collapsed = foldLevel >= 0;
    }
  }
}

// ---- look ----

void Grid::setBackColorAlternate(qint32 colour) {
  // A negative colour switches the striping off.
  m_backColorAlternate = colour;
  notify(GridChange::Reset);
}
void Grid::setWordWrap(bool on) {
  m_wordWrap = on;
  notify(GridChange::Reset);
}
void Grid::setToolTipText(const QString& text) {
  m_toolTip = text;
  notify(GridChange::Layout);
}
void Grid::setMousePointer(qint32 pointer) {
  m_mousePointer = pointer;
  notify(GridChange::Layout);
}
QVariant Grid::Font() const { return qx::com::toVariant(qx::com::Ptr<StdFont>(new StdFont(m_font))); }
void Grid::setFont(const QVariant& font) {
  QFont f;
  // The font is converted into a local first, so a value that is no font leaves m_font as it was.
  if (!StdFont::fromVariant(font, f)) throw ComError(qx::com::TypeMismatch, QStringLiteral("Font takes a font object."));
  m_font = f;
  notify(GridChange::Reset);
}
void Grid::setAutoSizeMode(qint32 mode) {
  if (mode != 0 && mode != 1) throw ComError(kInvalidValue, QStringLiteral("Unknown autosize mode %1.").arg(mode));
  // Decides what AutoSize adjusts: 0 the widths of columns, 1 the heights of rows.
  m_autoSizeMode = mode;
}
void Grid::setClipSeparators(const QString& separators) { m_clipSeparators = separators; }

int Grid::defaultRowHeightPixels() const { return QFontMetrics(m_font).height() + 4; }
// Ten digits plus 8 pixels: with a digit 7 pixels wide the standard column is 78 pixels.
int Grid::defaultColWidthPixels() const { return QFontMetrics(m_font).horizontalAdvance(QLatin1Char('0')) * 10 + 8; }

int Grid::textWidthPixels(const QString& text, bool bold) const {
  QFont f = m_font;
  if (bold) f.setBold(true);
  const QFontMetrics fm(f);
  // A text may have several lines, and the widest one sets the width.
  int widest = 0;
  // As shown: a cell's text beyond what can be seen is not measured.
  for (const QString& line : qx::gfx::shownText(text).split(QLatin1Char('\n')))
    widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

void Grid::AutoSize(qint32 col1, const QVariant& col2, const QVariant& equal, const QVariant& extraSpace) {
  const int last = isMissing(col2) ? col1 : col2.toInt();
  checkCol(col1);
  checkCol(last);
  const int a = std::min(col1, last), b = std::max(col1, last);
  const int extra = isMissing(extraSpace) ? 0 : int(std::lround(extraSpace.toDouble()));
  const bool same = !isMissing(equal) && equal.toBool();
  const int margin = 8;  // pixels around a text
  if (m_autoSizeMode == 0) {
    // Texts repeat down the columns of a long grid: each distinct one is measured once.
    QHash<QString, int> measured[2];
    // Bold and plain widths are kept apart, since the same text is wider in bold. An empty text
    // needs no measuring.
    auto measure = [&](const QString& text, bool bold) {
      if (text.isEmpty()) return 0;
      QHash<QString, int>& known = measured[bold ? 1 : 0];
      auto it = known.constFind(text);
      if (it == known.cend()) it = known.insert(text, textWidthPixels(text, bold));
      return *it;
    };
    QList<int> widths;
    for (int c = a; c <= b; ++c) {
      int w = 0;
      for (int r = 0; r < Rows(); ++r)
        if (!m_rows[r].hidden) w = std::max(w, measure(shownText(r, c), m_rows[r].cells[c].bold));
      // Text and margin are in pixels and converted to twips, while extra is already in twips. The
      // indent passes through pixels so that it has the size it gets on screen.
      widths << int(std::lround(twipsX(w + margin))) + int(std::lround(twipsX(pixelsX(m_cols[c].indent)))) + extra;
    }
    const int widest = widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
    for (int c = a; c <= b; ++c) m_cols[c].width = same ? widest : widths[c - a];
  } else {
    const QFontMetrics fm(m_font);
    for (int r = 0; r < Rows(); ++r) {
      int lines = 1;
      // Heights follow the line breaks in the chosen columns only: a text with two breaks needs
      // three lines. Wrapping is not counted, and the equal argument has no effect in this mode.
      for (int c = a; c <= b; ++c) lines = std::max<int>(lines, m_rows[r].cells[c].text.count(QLatin1Char('\n')) + 1);
      m_rows[r].height = int(std::lround(twipsY(fm.lineSpacing() * lines + 4))) + extra;
    }
  }
  notify(GridChange::Layout);
}

void Grid::Clear(const QVariant& where, const QVariant& what) {
  const int w = isMissing(where) ? 0 : where.toInt();
  const int k = isMissing(what) ? 0 : what.toInt();
  if (w < 0 || w > 2) throw ComError(kInvalidValue, QStringLiteral("Unknown area %1 to clear.").arg(w));
  if (k < 0 || k > 2) throw ComError(kInvalidValue, QStringLiteral("Unknown kind %1 to clear.").arg(k));
  // Without rows or columns the upper bounds are -1 and the loops below do nothing.
  int r1 = 0, r2 = Rows() - 1, c1 = 0, c2 = Cols() - 1;
  if (w == 1) {
    r1 = m_fixedRows;
    c1 = m_fixedCols;
  } else if (w == 2) {
    if (m_row < 0 || m_col < 0) return;
    r1 = std::min(m_row, m_rowSel);
    r2 = std::max(m_row, m_rowSel);
    c1 = std::min(m_col, m_colSel);
    c2 = std::max(m_col, m_colSel);
  }
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2; ++c) {
      CellItem& cell = m_rows[r].cells[c];
      // Kind 1 clears only the formatting, kind 2 only text and data, and 0 both.
      if (k != 1) {
        cell.text.clear();
        cell.data.clear();
      }
      // A fresh cell carrying over text and data puts the remaining fields back to their defaults,
      // so a new formatting field needs no line here. For kind 0 both are already empty at this
      // point.
      if (k != 2) cell = CellItem{cell.text, cell.data};
    }
  }
  notify(GridChange::Reset);
}

void Grid::CopySelection() {
  // Calls are counted, even those that return below without copying.
  ++m_copyCount;
  if (m_row < 0 || m_col < 0 || !QGuiApplication::instance()) return;
  QStringList lines;
  for (int r = std::min(m_row, m_rowSel); r <= std::max(m_row, m_rowSel); ++r) {
    QStringList cells;
    // The clipboard gets the formatted texts, including those of hidden rows and columns inside
    // the block. Tab and line feed are fixed here; the clip separators apply only to SaveGrid.
    for (int c = std::min(m_col, m_colSel); c <= std::max(m_col, m_colSel); ++c) cells << shownText(r, c);
    lines << cells.join(QLatin1Char('\t'));
  }
  QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// ---- files ----

QList<int> Grid::exportRows(bool fixed, bool visibleOnly) const {
  QList<int> rows;
  // Leaving out the fixed rows starts at the first data row. Visible only skips hidden rows as
  // well as those in closed groups.
  for (int r = fixed ? 0 : m_fixedRows; r < Rows(); ++r)
    if (!visibleOnly || rowShown(r)) rows << r;
  return rows;
}

QList<int> Grid::exportCols(bool fixed, bool visibleOnly) const {
  QList<int> cols;
  for (int c = fixed ? 0 : m_fixedCols; c < Cols(); ++c)
    if (!visibleOnly || !m_cols[c].hidden) cols << c;
  return cols;
}

void Grid::SaveGrid(const QString& fileName, qint32 kind, const QVariant& options) {
  if (kind < SaveCommaSeparated || kind > SaveSpreadsheet)
    throw ComError(kInvalidValue, QStringLiteral("Unknown kind of grid file %1 (3 to 6).").arg(kind));
  bool fixed = true, visibleOnly = false;
  if (!isMissing(options)) {
    bool numeric = false;
    const int n = options.toInt(&numeric);
    if (numeric) {
      // As a number the options are bits: 1 adds the fixed rows and columns, 2 leaves out what is
      // not shown, 3 does both and 0 neither.
      fixed = n & 1;
      visibleOnly = n & 2;
    } else {
      const QString o = options.toString().toLower();
      // As a text the letters count: "fv" equals 3. A text without f turns the fixed part off,
      // whereas leaving the argument out keeps it on.
      fixed = o.contains(QLatin1Char('f'));
      visibleOnly = o.contains(QLatin1Char('v'));
    }
  }
  GridTable table;
  for (int r : exportRows(fixed, visibleOnly)) {
    QStringList cells;
    for (int c : exportCols(fixed, visibleOnly)) cells << shownText(r, c);
    table.append(cells);
  }
  switch (kind) {
    case SaveCommaSeparated: writeSeparatedFile(fileName, table, QStringLiteral(","), QStringLiteral("\r\n")); break;
    case SaveTabSeparated: writeSeparatedFile(fileName, table, QStringLiteral("\t"), QStringLiteral("\r\n")); break;
    case SaveCustomSeparated: {
      const QString col = m_clipSeparators.isEmpty() ? QStringLiteral("\t") : m_clipSeparators.left(1);
      QString row = m_clipSeparators.size() > 1 ? m_clipSeparators.mid(1, 1) : QStringLiteral("\r\n");
      // A lone carriage return as row separator is written as a full line end, so the
      // constructor's separators give tabs between columns and CR LF between rows. Characters
      // after the second are ignored.
      if (row == QLatin1String("\r")) row = QStringLiteral("\r\n");
      writeSeparatedFile(fileName, table, col, row);
      break;
    }
    case SaveSpreadsheet: writeSpreadsheet(fileName, table); break;
  }
}

void Grid::PrintGrid(const QString& docName, const QVariant& showDialog, const QVariant& orientation,
                     const QVariant& marginH, const QVariant& marginV) {
  GridTable table;
  QList<int> widths;
  const QList<int> cols = exportCols(true, true);
  // The widths are in pixels and must line up with the table's columns, so both are built from the
  // same list.
  for (int c : cols) widths << (m_cols[c].width < 0 ? defaultColWidthPixels() : pixelsX(m_cols[c].width));
  for (int r : exportRows(true, true)) {
    QStringList cells;
    for (int c : cols) cells << shownText(r, c);
    table.append(cells);
  }
  PrintSettings settings;
  settings.docName = docName;
  settings.showDialog = !isMissing(showDialog) && showDialog.toBool();
  // Only 2 means landscape; any other number or no argument prints upright.
  settings.landscape = !isMissing(orientation) && orientation.toInt() == 2;
  // -1 passes on that no margin was given.
  settings.marginH = isMissing(marginH) ? -1 : marginH.toInt();
  settings.marginV = isMissing(marginV) ? -1 : marginV.toInt();
  settings.pdfFile = m_printFile;
  settings.owner = m_view.data();
  // At most one heading row is announced, even when the grid has several fixed rows.
  printTable(table, widths, m_fixedRows > 0 ? 1 : 0, m_font, settings);
}

}  // namespace qx::ui
