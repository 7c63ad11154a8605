#pragma once
// The grouping grid: the user control "qxmodeler.vsfGroup" that holds one grid (fg) and a band
// above it. Dragging a column header into the band groups the rows by that column: the column
// moves first and is hidden, group header rows carry its values, and the band shows a raised
// box with the column's caption and sort arrow. Boxes are dragged sideways to reorder the
// groups, clicked to flip the sort direction and dragged back onto the grid to ungroup. The
// control also filters rows by the selected cell, passes thirty-five members straight to the
// grid and re-raises six of the grid's events. Its host calls it by member name.
//
// Lengths are twips; h is the height of the grid's header row (row 0).
#include "platform/ui/PropertyBag.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace qx::ui {
class Grid;
class GridView;
}  // namespace qx::ui

namespace qx::main {

inline constexpr const char* kVsfGroupProgId = "qxmodeler.vsfGroup";
inline constexpr const char* kVsfGroupClassId = "{B2260D2B-A471-4C8A-A234-F260CF6181CE}";

class vsfGroupBox;

class vsfGroup : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString HelpMessage READ HelpMessage WRITE setHelpMessage)
  Q_PROPERTY(qint32 Cols READ Cols WRITE setCols)
  Q_PROPERTY(qint32 rows READ rows WRITE setrows)
  Q_PROPERTY(qint32 BackColorAlternate READ BackColorAlternate WRITE setBackColorAlternate)
  Q_PROPERTY(qint32 Redraw READ Redraw WRITE setRedraw)
  Q_PROPERTY(qint32 SelectedRows READ SelectedRows)
  Q_PROPERTY(qint32 MouseRow READ MouseRow)
  Q_PROPERTY(qint32 MouseCol READ MouseCol)
  Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE setToolTipText)
  Q_PROPERTY(qint32 RightMargin READ RightMargin WRITE setRightMargin)
  Q_PROPERTY(qint32 FixedRows READ FixedRows WRITE setFixedRows)
  Q_PROPERTY(qint32 MousePointer READ MousePointer WRITE setMousePointer)
  Q_PROPERTY(QVariant Font READ Font WRITE setGridFont)

 public:
  explicit vsfGroup(QWidget* parent = nullptr);
  ~vsfGroup() override;

  qx::ui::Grid* grid() const;
  qx::ui::GridView* fg() const { return m_fg; }

  // ---- grouping ----
  Q_INVOKABLE void Update(bool KeepCollapsed);
  QString HelpMessage() const { return m_helpMessage; }
  void setHelpMessage(const QString& text);
  Q_INVOKABLE bool IsGroup(const QString& Key) const;
  qint32 Cols() const;
  void setCols(qint32 n);
  Q_INVOKABLE QString ColKey(qint32 col) const;
  Q_INVOKABLE void put_ColKey(qint32 col, const QString& key);
  Q_INVOKABLE bool ColHidden(qint32 col) const;
  Q_INVOKABLE void put_ColHidden(qint32 col, bool hidden);
  QVariant Font() const;
  void setGridFont(const QVariant& font);
  Q_INVOKABLE void putref_Font(const QVariant& font) { setGridFont(font); }
  Q_INVOKABLE bool ColImageList_OptionButtons(qint32 col) const;
  Q_INVOKABLE void put_ColImageList_OptionButtons(qint32 col, bool on);
  Q_INVOKABLE bool ColImageList_MergeChanges(qint32 col) const;
  Q_INVOKABLE void put_ColImageList_MergeChanges(qint32 col, bool on);

  // ---- filters ----
  Q_INVOKABLE void FilterBySelection();
  Q_INVOKABLE void FilterExcludeSelection();
  Q_INVOKABLE void FilterRemove();

  // ---- members passed to the grid ----
  Q_INVOKABLE qint32 colWidth(qint32 col) const;
  Q_INVOKABLE void put_colWidth(qint32 col, qint32 width);
  Q_INVOKABLE void Clear(const QVariant& where = QVariant(), const QVariant& what = QVariant());
  qint32 rows() const;
  void setrows(qint32 n);
  qint32 BackColorAlternate() const;
  void setBackColorAlternate(qint32 colour);
  Q_INVOKABLE QString TextMatrix(qint32 row, qint32 col) const;
  Q_INVOKABLE void put_TextMatrix(qint32 row, qint32 col, const QString& text);
  Q_INVOKABLE QString ColFormat(qint32 col) const;
  Q_INVOKABLE void put_ColFormat(qint32 col, const QString& format);
  Q_INVOKABLE qint16 FixedAlignment(qint32 col) const;
  Q_INVOKABLE void put_FixedAlignment(qint32 col, qint16 alignment);
  Q_INVOKABLE qint32 ColSort(qint32 col) const;
  Q_INVOKABLE void put_ColSort(qint32 col, qint32 order);
  Q_INVOKABLE void put_Sort(qint32 code);
  // A second corner below 1 (or left out) is the first corner.
  Q_INVOKABLE QVariant Cell(qint32 setting, qint32 row1 = 0, qint32 col1 = 0, qint32 row2 = 0, qint32 col2 = 0) const;
  Q_INVOKABLE void put_Cell(qint32 setting, qint32 row1, qint32 col1, qint32 row2, qint32 col2, const QVariant& value);
  Q_INVOKABLE void put_Cell(qint32 setting, qint32 row1, qint32 col1, const QVariant& value);
  qint32 Redraw() const;
  void setRedraw(qint32 redraw);
  Q_INVOKABLE bool RowIsVisible(qint32 row) const;
  Q_INVOKABLE qint32 ColIndex(const QString& key) const;
  qint32 SelectedRows() const;
  Q_INVOKABLE qint32 Selectedindex(qint32 index) const;
  qint32 MouseRow() const;
  qint32 MouseCol() const;
  QString ToolTipText() const;
  void setToolTipText(const QString& text);
  Q_INVOKABLE void SaveGrid(const QString& fileName, qint32 kind, const QVariant& options = QVariant());
  Q_INVOKABLE void PrintGrid(const QVariant& docName = QVariant(), const QVariant& showDialog = QVariant(),
                             const QVariant& orientation = QVariant(), const QVariant& marginH = QVariant(),
                             const QVariant& marginV = QVariant());
  qint32 RightMargin() const;
  void setRightMargin(qint32 margin);
  Q_INVOKABLE qint32 ColDataType(qint32 col) const;
  Q_INVOKABLE void put_ColDataType(qint32 col, qint32 type);
  Q_INVOKABLE qint32 SelectedRow(qint32 index) const;
  qint32 FixedRows() const;
  void setFixedRows(qint32 n);
  Q_INVOKABLE void Autosize(qint32 col, const QVariant& col2 = QVariant(), const QVariant& equal = QVariant(),
                            const QVariant& extraSpace = QVariant());
  Q_INVOKABLE void ColPosition(qint32 col, const QVariant& position);
  Q_INVOKABLE void Select_GROUPCTRL(qint32 row1, qint32 col1, qint32 row2, qint32 col2);
  Q_INVOKABLE void put_CellPictureAlignment(qint32 alignment);
  Q_INVOKABLE void put_ColAlignment(qint32 col, qint32 alignment);
  Q_INVOKABLE bool IsSubTotal(qint32 row) const;
  Q_INVOKABLE void put_IsSubTotal(qint32 row, bool on);
  Q_INVOKABLE qint16 RowOutlineLevel(qint32 row) const;
  Q_INVOKABLE void put_RowOutlineLevel(qint32 row, qint16 level);
  Q_INVOKABLE bool IsSelected(qint32 row) const;
  Q_INVOKABLE void put_IsSelected(qint32 row, bool on);
  Q_INVOKABLE qint32 ColPos(qint32 col) const;
  qint32 MousePointer() const;
  void setMousePointer(qint32 pointer);
  Q_INVOKABLE qint32 ColIndent(qint32 col) const;
  Q_INVOKABLE void put_ColIndent(qint32 col, qint32 indent);

  // ---- the control's life ----
  // A new instance's properties (the band's default text), the saved ones, and saving.
  void InitProperties();
  void ReadProperties(const qx::ui::PropertyBag& bag);
  void WriteProperties(qx::ui::PropertyBag& bag) const;

  // ---- the band, for the mouse handlers and tests ----
  qint32 GroupCount() const { return qint32(m_groups.size()); }
  QString groupKey(int group) const { return m_groups.value(group).Key; }
  // The box of a group, and a box by index (null when not loaded).
  vsfGroupBox* groupBox(int group) const;
  vsfGroupBox* box(int index) const { return m_picGroup.value(index); }
  qint32 BoxIndexCounter() const { return m_boxIndexCounter; }
  QStringList SortKeys() const { return m_sortKeys; }
  QStringList HiddenColumnKeys() const { return m_hiddenColumnKeys; }
  bool MouseIsDown() const { return m_mouseIsDown; }
  bool DragMoved() const { return m_dragMoved; }
  // The height of the header row and of the band.
  double headerHeight() const;
  double bandHeight() const;
  // The band's drawing of the last arrangement: elbows and box outlines, in twips.
  struct BandLine {
    double x1, y1, x2, y2;
  };
  QList<BandLine> bandLines() const { return m_bandLines; }

  // Handlers with the mouse position in twips: the grid's press (relative to the grid) and a
  // box's press, move, release, click and key character (relative to the box).
  void fgBeforeMouseDown(qint16 button, qint16 shift, float x, float y, bool& cancel);
  void boxMouseDown(int index, qint16 button, qint16 shift, float x, float y);
  void boxMouseMove(int index, qint16 button, qint16 shift, float x, float y);
  void boxMouseUp(int index, qint16 button, qint16 shift, float x, float y);
  void boxClick(int index);
  void boxKeyPress(int index, qint16 keyAscii);
  void paintBox(vsfGroupBox* box);

  // The routines of the band: arrangement (with or without regrouping), the sort order of a
  // grouped column and the removal of a box's group.
  void ArrangeBand(bool regroup);
  void SetGroupSort(qint32 col, bool keepDirection);
  void RemoveGroupBox(int index);
  // Places a box (twips), as a drag does.
  void moveBox(vsfGroupBox* box, double left, double top);

 signals:
  void Click();
  void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y);
  void DblClick();
  void KeyUp(qint16& KeyCode, qint16& Shift);
  void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y);
  void SelChange();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct GroupEntry {
    int Box = 0;  // index of the band box in m_picGroup
    QString Key;
  };

  void Regroup();
  void ApplySortOrder();
  double insideWidth() const;
  double insideHeight() const;
  double gridTop() const;
  int firstShownColumn(int from) const;
  int groupOfBox(const vsfGroupBox* box) const;
  QString groupCaption(int group) const;
  qint32 imageListHandle(bool optionButtons) const;

  qx::ui::GridView* m_fg = nullptr;
  QString m_helpMessage;
  bool m_mouseIsDown = false;
  bool m_dragMoved = false;
  double m_grabX = 0, m_grabY = 0;
  double m_originLeft = 0, m_originTop = 0;
  bool m_escaped = false;  // Escape put the dragged box back: its release drops it there
  QList<GroupEntry> m_groups;
  QStringList m_hiddenColumnKeys;
  QStringList m_sortKeys;
  // The last index given to a band box; only grows, so indices are never reused.
  qint32 m_boxIndexCounter = 0;
  QMap<int, vsfGroupBox*> m_picGroup;
  QList<BandLine> m_bandLines;
  quint32 m_optionButtonImages = 0, m_changeImages = 0;
};

// A band box: a raised box with the caption of its group's column, placed in twips. Its tag is
// the index of its group.
class vsfGroupBox : public QWidget {
  Q_OBJECT
 public:
  vsfGroupBox(vsfGroup* owner, int index);

  int index() const { return m_index; }
  QString tag;
  double left = 0, top = 0, width = 0, height = 0;  // twips

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  vsfGroup* m_owner;
  int m_index;
  bool m_leftPressed = false;
};

}  // namespace qx::main
