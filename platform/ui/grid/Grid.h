#pragma once
// The grid control of the result, comparison, history and file lists: a model that owns the
// cells, rows and columns and works without a view; GridView shows it. Every member is also
// callable by name. Rows and columns are 0-based; the first FixedRows rows and FixedCols
// columns are the fixed (header) cells, which stay in place while the rest scrolls.
//
// Widths and heights are twips (-1: the default). Colours are OLE colours (red in the low
// byte; -1 or a system colour, top bit set, is the default).
//
// Cell settings (Cell and put_Cell): CellText 0, CellAlignment 2, CellBackColor 6,
// CellForeColor 7, CellFontBold 12, CellFontItalic 13, CellFontUnderline 15, CellValue 18 (the text's
// leading number, read only), CellTextDisplay 19 (the text as shown, read only), CellData 20 (a value kept with the cell and not shown); CellPicture 3 (a
// picture drawn in the cell: an image, a pixmap or a picture object with an Image property;
// Nothing or empty clears it), CellPictureAlign 4 (its alignment code; -1 or unset: the grid's
// CellPictureAlignment), CellChecked 5 (0 no check box, 1 checked, 2 unchecked), CellFontName 9,
// CellFontSize 10 (points; 0 the grid's), CellFontStrikethru 16.
// Check boxes: a cell with CellChecked 1 or 2 shows a box, and so does every scrollable cell of a
// Boolean column (ColDataType 11), unchecked until set. These boxes are the only cells the user
// edits: a left click in the box, or Space or Enter on the current cell, raises BeforeEdit (by
// reference cancel) and then flips the box and raises AfterEdit. KeyDown is raised for every key
// pressed in the view before the grid acts on it; setting its KeyCode to 0 swallows the key.
// Sort codes (Sort and ColSort): 0 none, 1/2 generic ascending/descending (numbers compare
// as numbers, other texts without case), 3/4 numeric, 5/6 text without case, 7/8 text with
// case, 10 (Sort only) each column by its own ColSort, leftmost column first. Sorts are stable
// and never move group header rows.
// Alignment codes: 0-2 left (top, centre, bottom), 3-5 centre, 6-8 right, 9 general (numbers
// right, texts left).
// The settings that only record their value (they change nothing the grid shows):
// FrameColor, ReportMode, OutlineDisplay, HighlightMode, FocusRectMode, ExtendLastCol, LeftCol,
// SelectionStyle, GridLineMode, RightMargin, OutlineCol, SubtotalPosition, OutlineBar,
// AllowUserResizing, CellPictureAlignment, per column ColFlag; CopySelection counts its calls
// (CopySelectionCount) and puts the selection on the clipboard as tab-separated text.
#include "platform/com/Object.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace qx::ui {

class ImageManagerIcons;

enum GridCellSetting : qint32 {
  CellText = 0,
  CellAlignment = 2,
  CellBackColor = 6,
  CellForeColor = 7,
  CellFontBold = 12,
  CellFontItalic = 13,
  CellFontUnderline = 15,
  CellTextDisplay = 19,
  CellData = 20,
  // The cell's text read as a number (its leading number; 0 when it has none). Read only.
  CellValue = 18,
  CellPicture = 3,
  CellPictureAlign = 4,
  CellChecked = 5,
  CellFontName = 9,
  CellFontSize = 10,
  CellFontStrikethru = 16,
};

// CellChecked values, and the data type that makes a column of check boxes.
enum GridCheckState : qint32 { GridNoCheckBox = 0, GridChecked = 1, GridUnchecked = 2 };
inline constexpr qint32 kGridBooleanType = 11;

enum GridSaveKind : qint32 { SaveCommaSeparated = 3, SaveTabSeparated = 4, SaveCustomSeparated = 5, SaveSpreadsheet = 6 };

// What a view hears of a change.
struct GridChange {
  enum Kind { Reset, Cells, Layout, Selection } kind = Reset;
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

class Grid : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Rows READ Rows WRITE setRows)
  Q_PROPERTY(qint32 Cols READ Cols WRITE setCols)
  Q_PROPERTY(qint32 FixedRows READ FixedRows WRITE setFixedRows)
  Q_PROPERTY(qint32 FixedCols READ FixedCols WRITE setFixedCols)
  Q_PROPERTY(bool Redraw READ Redraw WRITE setRedraw)
  Q_PROPERTY(qint32 Row READ Row WRITE setRow)
  Q_PROPERTY(qint32 Col READ Col WRITE setCol)
  Q_PROPERTY(qint32 RowSel READ RowSel WRITE setRowSel)
  Q_PROPERTY(qint32 ColSel READ ColSel WRITE setColSel)
  Q_PROPERTY(qint32 SelectionMode READ SelectionMode WRITE setSelectionMode)
  Q_PROPERTY(qint32 SelectedRows READ SelectedRows)
  Q_PROPERTY(qint32 MouseRow READ MouseRow)
  Q_PROPERTY(qint32 MouseCol READ MouseCol)
  Q_PROPERTY(qint32 BackColorAlternate READ BackColorAlternate WRITE setBackColorAlternate)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)
  Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE setToolTipText)
  Q_PROPERTY(qint32 MousePointer READ MousePointer WRITE setMousePointer)
  Q_PROPERTY(QVariant Font READ Font WRITE setFont)
  Q_PROPERTY(qint32 AutoSizeMode READ AutoSizeMode WRITE setAutoSizeMode)
  Q_PROPERTY(QString ClipSeparators READ ClipSeparators WRITE setClipSeparators)
  Q_PROPERTY(qint32 Sort READ Sort WRITE setSort)
  Q_PROPERTY(qint32 hWnd READ hWnd)
  Q_PROPERTY(qint32 FrameColor MEMBER m_frameColor)
  Q_PROPERTY(qint32 ReportMode MEMBER m_reportMode)
  Q_PROPERTY(qint32 OutlineDisplay MEMBER m_outlineDisplay)
  Q_PROPERTY(qint32 HighlightMode MEMBER m_highlightMode)
  Q_PROPERTY(qint32 FocusRectMode MEMBER m_focusRectMode)
  Q_PROPERTY(qint32 ExtendLastCol MEMBER m_extendLastCol)
  Q_PROPERTY(qint32 LeftCol MEMBER m_leftCol)
  Q_PROPERTY(qint32 SelectionStyle MEMBER m_selectionStyle)
  Q_PROPERTY(qint32 GridLineMode MEMBER m_gridLineMode)
  Q_PROPERTY(qint32 RightMargin MEMBER m_rightMargin)
  Q_PROPERTY(qint32 OutlineCol MEMBER m_outlineCol)
  Q_PROPERTY(qint32 SubtotalPosition MEMBER m_subtotalPosition)
  Q_PROPERTY(qint32 OutlineBar MEMBER m_outlineBar)
  Q_PROPERTY(qint32 AllowUserResizing MEMBER m_allowUserResizing)
  Q_PROPERTY(qint32 CellPictureAlignment MEMBER m_cellPictureAlignment)
  Q_PROPERTY(qint32 CopySelectionCount MEMBER m_copyCount)

 public:
  Grid();
  ~Grid() override;

  qint32 Rows() const { return qint32(m_rows.size()); }
  void setRows(qint32 n);
  qint32 Cols() const { return qint32(m_cols.size()); }
  void setCols(qint32 n);
  qint32 FixedRows() const { return m_fixedRows; }
  void setFixedRows(qint32 n);
  qint32 FixedCols() const { return m_fixedCols; }
  void setFixedCols(qint32 n);
  bool Redraw() const { return m_redraw; }
  void setRedraw(bool on);

  Q_INVOKABLE QString TextMatrix(qint32 row, qint32 col) const;
  Q_INVOKABLE void put_TextMatrix(qint32 row, qint32 col, const QString& text);
  // A cell setting over the cells from (row1, col1) to (row2, col2); left-out corners are the
  // current cell and the first corner. Get reads the first corner.
  Q_INVOKABLE QVariant Cell(qint32 setting, const QVariant& row1 = QVariant(), const QVariant& col1 = QVariant(),
                            const QVariant& row2 = QVariant(), const QVariant& col2 = QVariant()) const;
  Q_INVOKABLE void put_Cell(qint32 setting, const QVariant& row1, const QVariant& col1, const QVariant& row2,
                            const QVariant& col2, const QVariant& value);
  Q_INVOKABLE void put_Cell(qint32 setting, const QVariant& row1, const QVariant& col1, const QVariant& value);
  Q_INVOKABLE void put_Cell(qint32 setting, const QVariant& value);
  // The whole text as a TextMatrix get of the current cell.
  Q_INVOKABLE QString Text() const { return TextMatrix(m_row, m_col); }

  // Columns.
  Q_INVOKABLE bool ColHidden(qint32 col) const;
  Q_INVOKABLE void put_ColHidden(qint32 col, bool hidden);
  Q_INVOKABLE qint32 ColWidth(qint32 col) const;
  Q_INVOKABLE void put_ColWidth(qint32 col, qint32 twips);
  // A column's position is its index; putting a new one moves the column with its key, data,
  // width, formats and state, the others keeping their order.
  Q_INVOKABLE qint32 ColPosition(qint32 col) const;
  Q_INVOKABLE void put_ColPosition(qint32 col, qint32 position);
  Q_INVOKABLE QString ColKey(qint32 col) const;
  Q_INVOKABLE void put_ColKey(qint32 col, const QString& key);
  // The column of a key (exact comparison); -1 when none.
  Q_INVOKABLE qint32 ColIndex(const QString& key) const;
  Q_INVOKABLE QVariant ColData(qint32 col) const;
  Q_INVOKABLE void put_ColData(qint32 col, const QVariant& data);
  Q_INVOKABLE qint32 ColSort(qint32 col) const;
  Q_INVOKABLE void put_ColSort(qint32 col, qint32 order);
  Q_INVOKABLE qint32 ColDataType(qint32 col) const;
  Q_INVOKABLE void put_ColDataType(qint32 col, qint32 type);
  // A format pattern (as Format takes) applied to numbers and dates shown in the column.
  Q_INVOKABLE QString ColFormat(qint32 col) const;
  Q_INVOKABLE void put_ColFormat(qint32 col, const QString& format);
  Q_INVOKABLE qint32 ColAlignment(qint32 col) const;
  Q_INVOKABLE void put_ColAlignment(qint32 col, qint32 alignment);
  Q_INVOKABLE qint32 FixedAlignment(qint32 col) const;
  Q_INVOKABLE void put_FixedAlignment(qint32 col, qint32 alignment);
  // Indent of the column's texts in twips.
  Q_INVOKABLE qint32 ColIndent(qint32 col) const;
  Q_INVOKABLE void put_ColIndent(qint32 col, qint32 twips);
  // The image list of a column (a handle of addImageList, 0 none): each cell below the fixed
  // rows shows the picture whose id is the cell's number in place of its text. Printing and
  // saving write the text.
  Q_INVOKABLE qint32 ColImageList(qint32 col) const;
  Q_INVOKABLE void put_ColImageList(qint32 col, qint32 handle);
  Q_INVOKABLE bool ColFlag(qint32 col) const;
  Q_INVOKABLE void put_ColFlag(qint32 col, bool on);
  // Left edge of a column in twips (hidden columns take no width).
  Q_INVOKABLE qint32 ColPos(qint32 col) const;

  // Rows.
  Q_INVOKABLE bool RowHidden(qint32 row) const;
  Q_INVOKABLE void put_RowHidden(qint32 row, bool hidden);
  Q_INVOKABLE qint32 RowHeight(qint32 row) const;
  Q_INVOKABLE void put_RowHeight(qint32 row, qint32 twips);
  Q_INVOKABLE QVariant RowData(qint32 row) const;
  Q_INVOKABLE void put_RowData(qint32 row, const QVariant& data);
  // True when the row is neither hidden nor inside a collapsed group (and, with a view, lies in
  // the view's visible area).
  Q_INVOKABLE bool RowIsVisible(qint32 row) const;

  // Current cell, selection range and list selection.
  qint32 Row() const { return m_row; }
  void setRow(qint32 row);
  qint32 Col() const { return m_col; }
  void setCol(qint32 col);
  qint32 RowSel() const { return m_rowSel; }
  void setRowSel(qint32 row);
  qint32 ColSel() const { return m_colSel; }
  void setColSel(qint32 col);
  // 0 free, 1 whole rows, 2 whole columns, 3 list (rows picked one by one).
  qint32 SelectionMode() const { return m_selectionMode; }
  void setSelectionMode(qint32 mode);
  Q_INVOKABLE void Select(qint32 row1, qint32 col1, const QVariant& row2 = QVariant(), const QVariant& col2 = QVariant());
  qint32 SelectedRows() const;
  // The row of the index-th selected row (0-based, in row order); error 381 out of range.
  Q_INVOKABLE qint32 SelectedRow(qint32 index) const;
  Q_INVOKABLE qint32 Selectedindex(qint32 index) const { return SelectedRow(index); }
  Q_INVOKABLE bool IsSelected(qint32 row) const;
  Q_INVOKABLE void put_IsSelected(qint32 row, bool on);

  qint32 MouseRow() const { return m_mouseRow; }
  qint32 MouseCol() const { return m_mouseCol; }

  // Sorting: setting Sort sorts now (see the codes above) over Row..RowSel when they differ,
  // else over all scrollable rows; keys are the columns Col..ColSel (code 10: all columns).
  qint32 Sort() const { return m_lastSort; }
  void setSort(qint32 code);
  // Whether a click on a column's header cell (a fixed row over a scrollable column) sorts by
  // it (GridView calls sortByHeader); off by default. sortByHeader sorts every scrollable row by
  // the column, generic ascending, or descending when the last header sort was this column
  // ascending.
  bool headerClickSorts() const { return m_headerClickSorts; }
  void setHeaderClickSorts(bool on) { m_headerClickSorts = on; }
  void sortByHeader(qint32 col);

  // Group header rows. GroupRows(1) removes them all. GroupRows(0, groupOn, ..., backColor
  // (5th), ...) adds a header row before every run of scrollable rows with the same text in
  // column groupOn (a header row of an outer level, lower than groupOn, ends a run too):
  // outline level groupOn, column 0 holding the run's text, the back colour given (left out:
  // the default). The rows are expected sorted on the grouped columns.
  Q_INVOKABLE void GroupRows(qint32 operation, const QVariant& groupOn = QVariant(), const QVariant& a3 = QVariant(),
                             const QVariant& a4 = QVariant(), const QVariant& backColor = QVariant(),
                             const QVariant& a6 = QVariant(), const QVariant& a7 = QVariant(),
                             const QVariant& a8 = QVariant(), const QVariant& a9 = QVariant(),
                             const QVariant& a10 = QVariant());
  Q_INVOKABLE bool IsSubTotal(qint32 row) const;
  Q_INVOKABLE void put_IsSubTotal(qint32 row, bool on);
  Q_INVOKABLE qint32 RowOutlineLevel(qint32 row) const;
  Q_INVOKABLE void put_RowOutlineLevel(qint32 row, qint32 level);
  // 0 expanded, 2 collapsed: a collapsed header row hides the rows below it up to the next
  // header row of the same or an outer level.
  Q_INVOKABLE qint32 IsCollapsed(qint32 row) const;
  Q_INVOKABLE void put_IsCollapsed(qint32 row, qint32 state);
  // Header rows of a level up to `level` are expanded, deeper ones collapsed.
  Q_INVOKABLE void Outline(qint32 level);

  // Look and settings.
  qint32 BackColorAlternate() const { return m_backColorAlternate; }
  void setBackColorAlternate(qint32 colour);
  bool WordWrap() const { return m_wordWrap; }
  void setWordWrap(bool on);
  QString ToolTipText() const { return m_toolTip; }
  void setToolTipText(const QString& text);
  qint32 MousePointer() const { return m_mousePointer; }
  void setMousePointer(qint32 pointer);
  QVariant Font() const;
  void setFont(const QVariant& font);
  // 0 column widths, 1 row heights.
  qint32 AutoSizeMode() const { return m_autoSizeMode; }
  void setAutoSizeMode(qint32 mode);
  // Sizes the columns col1..col2 to their widest text (or, in mode 1, the rows to their
  // highest text); equal gives them all the largest size; extraSpace twips are added.
  Q_INVOKABLE void AutoSize(qint32 col1, const QVariant& col2 = QVariant(), const QVariant& equal = QVariant(),
                            const QVariant& extraSpace = QVariant());
  // Column then row separator of kind 5 saves (default tab and line break).
  QString ClipSeparators() const { return m_clipSeparators; }
  void setClipSeparators(const QString& separators);
  // Clears where (0 everything, 1 the scrollable cells, 2 the selection) what (0 texts, data
  // and formats, 1 formats, 2 texts and data).
  Q_INVOKABLE void Clear(const QVariant& where = QVariant(), const QVariant& what = QVariant());
  Q_INVOKABLE void CopySelection();
  qint32 hWnd() const;

  // Files. SaveGrid kinds: 3 comma-separated, 4 tab-separated, 5 with ClipSeparators, 6 a
  // spreadsheet (.xlsx). Options: "v" visible cells only, "f" fixed cells included (or the
  // number: 1 fixed, 2 visible); left out: every cell.
  Q_INVOKABLE void SaveGrid(const QString& fileName, qint32 kind, const QVariant& options = QVariant());
  // Prints the visible cells; showDialog asks for the printer first.
  Q_INVOKABLE void PrintGrid(const QString& docName = QString(), const QVariant& showDialog = QVariant(),
                             const QVariant& orientation = QVariant(), const QVariant& marginH = QVariant(),
                             const QVariant& marginV = QVariant());

  // For C++ and the view.
  QString shownText(int row, int col) const;
  qint32 cellBackColor(int row, int col) const;
  qint32 cellForeColor(int row, int col) const;
  bool cellItalic(int row, int col) const;
  bool cellBold(int row, int col) const;
  bool cellUnderline(int row, int col) const;
  qint32 cellAlignment(int row, int col) const;  // the cell's own, or its column's
  bool inSelection(int row, int col) const;
  bool rowShown(int row) const;  // neither hidden nor collapsed away
  QFont qfont() const { return m_font; }
  int defaultRowHeightPixels() const;
  int defaultColWidthPixels() const;
  // Prints to a PDF file instead of a printer (tests and "print to file").
  void setPrintToFile(const QString& pdfPath) { m_printFile = pdfPath; }

  // Image lists for ColImageList: the icons of an image manager under a handle (never 0), held
  // until removed. imageList is null for an unknown handle.
  static qint32 addImageList(ImageManagerIcons* icons);
  static void removeImageList(qint32 handle);
  static ImageManagerIcons* imageList(qint32 handle);
  // A cell's own picture from an image list (a group header row shows its group's picture);
  // a handle of 0 takes it away.
  void setCellPicture(int row, int col, qint32 handle, qint32 id);
  // The picture a cell shows: its own (shown beside its text), else the one its column's image
  // list has for the cell's number (in place of the text; rows below the fixed ones that are
  // no group header rows); null when none.
  QImage cellPicture(int row, int col, bool* replacesText = nullptr) const;

  // The view's part: listeners of changes, a query of the visible rows, the widget.
  void addListener(QObject* context, std::function<void(const GridChange&)> fn);
  void setViewHooks(QWidget* widget, std::function<bool(int)> rowInView);
  QWidget* viewWidget() const { return m_view.data(); }
  void setMouseCell(int row, int col) {
    m_mouseRow = row;
    m_mouseCol = col;
  }
  // A user's move of the current cell: raises BeforeRowColChange (cancellable), then moves,
  // raising RowColChange and SelChange. extend keeps the selection's anchor (shift); toggle
  // flips the row in list mode (control). False when cancelled.
  bool userMoveTo(int row, int col, bool extend, bool toggle);
  void raiseClick() { emit Click(); }
  void raiseDblClick() { emit DblClick(); }
  bool raiseBeforeMouseDown(qint16 button, qint16 shift, float x, float y);
  void raiseMouseUp(qint16 button, qint16 shift, float x, float y);
  void raiseMouseMove(qint16 button, qint16 shift, float x, float y);
  void raiseKeyUp(qint16 key, qint16 shift);
  void raiseAfterUserResize(qint32 row, qint32 col) { emit AfterUserResize(row, col); }
  // Raises KeyDown and answers the key code as the handlers left it (0: swallowed).
  qint16 raiseKeyDown(qint16 key, qint16 shift);

  // Check boxes, pictures and fonts of cells, for C++ and the view.
  qint32 cellChecked(int row, int col) const;  // GridNoCheckBox, GridChecked or GridUnchecked
  // The picture given to the cell itself (CellPicture), drawn over it at its alignment.
  QImage cellOwnPicture(int row, int col) const;
  qint32 cellPictureAlignment(int row, int col) const;
  // The grid's font with the cell's own face, size and emphasis.
  QFont cellFont(int row, int col) const;
  bool cellHasOwnFont(int row, int col) const;
  // A user's edit of a check box: BeforeEdit (cancellable), the flip, AfterEdit. False when
  // the cell has no box or the edit was cancelled.
  bool userToggleCheck(int row, int col);

 signals:
  void Click();
  void DblClick();
  void BeforeRowColChange(qint32 OldRow, qint32 OldCol, qint32 NewRow, qint32 NewCol, bool& Cancel);
  void RowColChange();
  void SelChange();
  void BeforeMouseDown(qint16 Button, qint16 Shift, float X, float Y, bool& Cancel);
  void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y);
  void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y);
  void KeyUp(qint16& KeyCode, qint16& Shift);
  void AfterUserResize(qint32 Row, qint32 Col);
  void KeyDown(qint16& KeyCode, qint16& Shift);
  void BeforeEdit(qint32 Row, qint32 Col, bool& Cancel);
  void AfterEdit(qint32 Row, qint32 Col);

 private:
  // What few cells have: a picture, a font of their own, a check box.
  struct CellLook {
    QImage picture;
    QString fontName;
    double fontSize = 0;
    qint8 pictureAlignment = -1;
    qint8 checked = -1;  // -1: none of its own
    bool strikethru = false;
  };
  struct CellItem {
    QString text;
    QVariant data;
    qint32 back = -1, fore = -1;
    qint8 alignment = -1;
    bool italic = false, bold = false, underline = false;
    qint32 pictureList = 0, pictureId = 0;  // the cell's own picture (setCellPicture)
    std::shared_ptr<const CellLook> look;  // shared until written (copy on write)
    CellLook& ownLook();
  };
  struct RowItem {
    QList<CellItem> cells;
    QVariant data;
    qint32 height = -1;
    // folded: a header row's own collapsed state; collapsed: hidden by a folded header above.
    bool hidden = false, subtotal = false, folded = false, collapsed = false, selected = false;
    qint32 level = 0;
  };
  struct ColItem {
    QString key, format;
    QVariant data;
    qint32 width = -1, sort = 0, dataType = 0, alignment = 9, fixedAlignment = -1, indent = 0, imageList = 0;
    bool hidden = false, flag = false;
  };

  void checkRow(qint32 row) const;
  void checkCol(qint32 col) const;
  void checkCount(qint32 n, const char* what) const;
  void corners(const QVariant& r1, const QVariant& c1, const QVariant& r2, const QVariant& c2, int& a, int& b,
               int& c, int& d) const;
  void applyCell(qint32 setting, int r1, int c1, int r2, int c2, const QVariant& value);
  void sortRows(int first, int last, const QList<QPair<int, int>>& keys);
  void notify(GridChange::Kind kind, int r1 = 0, int c1 = 0, int r2 = -1, int c2 = -1);
  void clampSelection();
  void applyCollapse();
  QList<int> exportRows(bool fixed, bool visibleOnly) const;
  QList<int> exportCols(bool fixed, bool visibleOnly) const;
  int textWidthPixels(const QString& text, bool bold) const;

  // Stripe of each row for BackColorAlternate: its parity among the rows shown (rebuilt lazily).
  mutable QList<quint8> m_stripe;
  mutable bool m_stripeValid = false;

  QList<RowItem> m_rows;
  QList<ColItem> m_cols;
  qint32 m_fixedRows = 1, m_fixedCols = 1;
  bool m_redraw = true, m_pending = false;
  qint32 m_row = 1, m_col = 1, m_rowSel = 1, m_colSel = 1, m_selectionMode = 0;
  qint32 m_mouseRow = -1, m_mouseCol = -1;
  qint32 m_lastSort = 0;
  bool m_headerClickSorts = false;
  qint32 m_headerSortCol = -1, m_headerSortCode = 0;
  qint32 m_backColorAlternate = -1;
  bool m_wordWrap = false;
  QString m_toolTip;
  qint32 m_mousePointer = 0;
  QFont m_font;
  qint32 m_autoSizeMode = 0;
  QString m_clipSeparators;
  QString m_printFile;
  qint32 m_frameColor = -1;
  qint32 m_reportMode = 0, m_outlineDisplay = 0, m_highlightMode = 0, m_focusRectMode = 0, m_extendLastCol = 0,
         m_leftCol = 0, m_selectionStyle = 0, m_gridLineMode = 0, m_rightMargin = 0, m_copyCount = 0;
  qint32 m_outlineCol = 0, m_subtotalPosition = 0, m_outlineBar = 0, m_allowUserResizing = 0, m_cellPictureAlignment = 0;

  struct Listener {
    QPointer<QObject> context;
    std::function<void(const GridChange&)> fn;
  };
  QList<Listener> m_listeners;
  QPointer<QWidget> m_view;
  std::function<bool(int)> m_rowInView;
};

}  // namespace qx::ui
