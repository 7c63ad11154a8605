#pragma once
// The matrix grid (QXMatrix2.MatrixGridMDM): the items of one definition type down the side,
// those of another across the top, and a mark in each cell whose row item is related to its
// column item by the matrix's relation type. The matrix windows host it and drive it by name:
// LoadMatrix2 with a matrix load document, the Matrix tools' members and properties.
//
// The grid reads the matrix and writes the marks through a MatrixSource that the engine's
// control library installs (setMatrixSourceFactory); without one LoadMatrix2 answers
// kMatrixNoSource. A mark is stored the moment the user sets it (double click, Space or
// Enter on a cell), so the grid is never dirty.
#include "platform/ui/grid/GridFiles.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QTableView;

namespace qx::ui {

struct MatrixItem {
  qint32 id = 0;
  QString name;
};

// A matrix as its source reads it: every item of the row and of the column type (in the order
// shown) and the related pairs (row item id, column item id).
struct MatrixData {
  qint32 id = 0;
  QString title;
  QList<MatrixItem> rows, columns;
  QList<QPair<qint32, qint32>> cells;
};

// Where the grid reads matrices and stores marks. Each call answers false with the reason
// for the user in error.
class MatrixSource {
 public:
  virtual ~MatrixSource() = default;
  virtual bool load(qint32 matrixId, MatrixData* matrix, QString* error) = 0;
  // Relates (related true) or unrelates the row item to the column item.
  virtual bool setRelated(qint32 matrixId, qint32 rowId, qint32 columnId, bool related, QString* error) = 0;
  // Stores a copy of the matrix's definition under a new name; its id in newId.
  virtual bool saveAs(qint32 matrixId, const QString& name, qint32* newId, QString* error) = 0;
};
using MatrixSourceFactory = std::function<std::unique_ptr<MatrixSource>()>;
// Installs the factory (null: none); returns the one installed before.
MatrixSourceFactory setMatrixSourceFactory(MatrixSourceFactory factory);

// The cells of a matrix as shown: the rows and columns chosen from the matrix's items,
// possibly switched, with the marks.
class MatrixModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Shows the matrix: all its items, or none (a blank load: the user adds them).
  void setMatrix(const MatrixData& matrix, bool blank);
  // Shows the given rows and columns of the matrix (ids of its items; others are left out).
  void showOnly(const QList<qint32>& rowIds, const QList<qint32>& columnIds);
  const MatrixData& matrix() const { return matrix_; }
  // The items of one side (rows: the matrix's rows, not as switched) shown now, and not.
  QList<qint32> shownIds(bool rows) const;
  QList<MatrixItem> hiddenItems(bool rows) const;
  void showItem(bool rows, qint32 id);

  // Switched: the matrix's columns run down the side.
  void setSwitched(bool switched);
  bool switched() const { return switched_; }
  void setXInCell(bool on);
  bool xInCell() const { return xInCell_; }

  // The row and column item of a cell as shown.
  MatrixItem rowItem(int row) const;
  MatrixItem columnItem(int column) const;
  bool isMarked(int row, int column) const;
  void setMarked(int row, int column, bool marked);
  qsizetype markCount() const { return marks_.size(); }
  // The shown matrix as text: the column titles, then each row's title and its cells.
  GridTable table() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  static quint64 key(qint32 rowId, qint32 columnId) { return (quint64(quint32(rowId)) << 32) | quint32(columnId); }
  // The matrix's (row id, column id) of a cell as shown.
  QPair<qint32, qint32> ids(int row, int column) const;
  const QList<int>& side(bool down) const { return down != switched_ ? shownRows_ : shownColumns_; }
  const QList<MatrixItem>& items(bool down) const { return down != switched_ ? matrix_.rows : matrix_.columns; }

  MatrixData matrix_;
  QList<int> shownRows_, shownColumns_;  // positions in matrix_.rows / matrix_.columns
  QSet<quint64> marks_;
  bool switched_ = false;
  bool xInCell_ = true;
};

class MatrixGrid : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString ProgID READ progId)
  Q_PROPERTY(QString MatrixTitle READ matrixTitle WRITE setMatrixTitle)
  Q_PROPERTY(bool IsReadOnly READ isReadOnly)
  Q_PROPERTY(bool IsDirty READ isDirty)
  Q_PROPERTY(qint32 ColumnTitleOrientation READ columnTitleOrientation WRITE setColumnTitleOrientation)
  Q_PROPERTY(qint32 RowTitleAlignment READ rowTitleAlignment WRITE setRowTitleAlignment)
  Q_PROPERTY(bool XInCell READ xInCell WRITE setXInCell)
  Q_PROPERTY(bool CellAutoResize READ cellAutoResize WRITE setCellAutoResize)
  Q_PROPERTY(bool CellMatrixDisplayed READ cellMatrixDisplayed)
  Q_PROPERTY(bool MDMDisplayed READ mdmDisplayed)
  Q_PROPERTY(bool InferedRelationsDisplayed READ inferredRelationsDisplayed)

 public:
  // LoadMatrix2's failures, with the texts of getErrorMessage.
  enum : qint32 { kMatrixLoaded = 0, kMatrixNoSource = 1, kMatrixBadDocument = 2, kMatrixNotRead = 3 };
  // Column title orientations and row title alignments.
  enum : qint32 { kTitlesVertical = 1, kTitlesHorizontal = 2, kTitlesNone = 3 };
  enum : qint32 { kAlignTop = 2, kAlignCentre = 5, kAlignBottom = 8 };

  explicit MatrixGrid(QWidget* parent = nullptr);
  ~MatrixGrid() override;

  // Loads the matrix the document names (<QXFile QXMatrixDDID='id'/> or QXFileID,
  // <QXMatrix QXMatrixID='id'/>; QXMatrixLoadBlank='1' shows no rows and columns yet). The
  // matrix's id comes back in id; readOnly refuses every change.
  Q_INVOKABLE qint32 LoadMatrix2(QString& doc, const QVariant&, const QVariant&, const QVariant&, QVariant& id,
                                 QVariant& readOnly);
  Q_INVOKABLE QString getErrorMessage(qint32 code);
  Q_INVOKABLE void QueryUnload(QVariant& cancel) { cancel = 0; }
  Q_INVOKABLE qint32 LevelCount(bool rows) const;
  // Adds an item of the row (column) type that is not shown yet, chosen from a list.
  Q_INVOKABLE void AddRow();
  Q_INVOKABLE void AddCol();
  // Header levels: this grid shows one level of titles each way.
  Q_INVOKABLE void AddRowHeader();
  Q_INVOKABLE void AddColHeader();
  // Reads the matrix again: Reload as the document says, Refresh keeping the shown items.
  Q_INVOKABLE void Reload();
  Q_INVOKABLE void Refresh();
  Q_INVOKABLE void DoPrint();
  Q_INVOKABLE void ShowPrintPreview();
  Q_INVOKABLE void ShowPrintSettings();
  // Nothing waits to be saved: the marks are stored as they are made.
  Q_INVOKABLE void SaveMatrix() {}
  // Stores the matrix's definition under a name the user gives, and shows that one.
  Q_INVOKABLE void SaveMatrixAs();
  // Writes the shown matrix as comma-separated text (no file name: the user picks one).
  Q_INVOKABLE void Export(const QVariant& fileName = QVariant());
  Q_INVOKABLE void SwitchColsAndRows();
  // Inferred relations come from the dependency view, which this grid does not show.
  Q_INVOKABLE void InferRelationships(bool) {}

  // Turns the mark of a cell over and stores it; false (with the reason shown to the user)
  // when it could not be stored.
  bool toggleCell(int row, int column);

  QString progId() const;
  QString matrixTitle() const { return title_; }
  void setMatrixTitle(const QString& title) { title_ = title; }
  bool isReadOnly() const { return readOnly_; }
  bool isDirty() const { return false; }
  qint32 columnTitleOrientation() const { return orientation_; }
  void setColumnTitleOrientation(qint32 orientation);
  qint32 rowTitleAlignment() const { return alignment_; }
  void setRowTitleAlignment(qint32 alignment);
  bool xInCell() const;
  void setXInCell(bool on);
  bool cellAutoResize() const { return autoResize_; }
  void setCellAutoResize(bool on);
  bool cellMatrixDisplayed() const { return loaded_; }
  bool mdmDisplayed() const { return false; }
  bool inferredRelationsDisplayed() const { return false; }

  MatrixModel* model() const { return model_; }
  QTableView* view() const { return view_; }
  qint32 matrixId() const { return matrixId_; }
  // Prints to a PDF file instead of a printer (tests and "print to file").
  void setPrintToFile(const QString& pdfPath) { printFile_ = pdfPath; }

 signals:
  // The Matrix tools' states may have changed.
  void UpdateMenus();

 private:
  bool read(qint32 id, MatrixData* matrix, QString* error);
  void addItem(bool rows);
  void showError(const QString& text);
  PrintSettings printSettings() const;
  QList<int> printWidths() const;

  MatrixModel* model_;
  QTableView* view_;
  QString document_, title_, lastError_, printFile_;
  qint32 matrixId_ = 0;
  bool loaded_ = false;
  bool blank_ = false;
  bool readOnly_ = false;
  bool autoResize_ = false;
  bool landscape_ = false;
  qint32 orientation_ = kTitlesVertical;
  qint32 alignment_ = kAlignCentre;
};

}  // namespace qx::ui
