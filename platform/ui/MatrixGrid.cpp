/*
 * Shows a matrix as a table, turns its cells over and stores each change through a source that an
 * installed factory makes. The view passes keys and double clicks to the grid, the grid asks the
 * source, and the model holds the marks and the choice of shown items. The model keeps the whole
 * matrix and shows positions in it, so adding an item or switching the sides needs no new read.
 * Marks and source calls use the matrix's own order of row id and column id, and a switched
 * display is turned back first. Toggling, adding and saving under a new name need a successful
 * LoadMatrix2 before them.
 */
#include "platform/ui/MatrixGrid.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/StandInControls.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"

#include <QColor>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace qx::ui {
namespace {

// The static sits inside the function, so it is built on first use and does not depend on the
// order in which other statics are built.
MatrixSourceFactory& sourceFactory() {
  static MatrixSourceFactory factory;
  return factory;
}

const QString kSource = QStringLiteral("QXMatrix2.MatrixGridMDM");

// Column titles written upwards, for narrow columns of long names.
class VerticalTitles : public QHeaderView {
 public:
  VerticalTitles(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
  bool vertical = false;

 protected:
  // Upright titles swap the measured size, with the height capped: a title measured at 200 by 24
  // gives a section 24 wide and 160 high.
  QSize sectionSizeFromContents(int section) const override {
    const QSize size = QHeaderView::sectionSizeFromContents(section);
    return vertical ? QSize(size.height(), std::min(size.width(), 160)) : size;
  }
  void paintSection(QPainter* painter, const QRect& rect, int section) const override {
    if (!vertical) return QHeaderView::paintSection(painter, rect, section);
    painter->save();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = section;
    // Draws the section without its text, which follows separately because it has to be turned.
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // The origin moves to the section's bottom left corner and the axes turn a quarter to the
    // left, so x runs up the section and y across it. The text rectangle therefore takes the
    // section's height as its width: a section 28 wide and 100 high gives a text area 96 long and
    // 28 deep.
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    const QRect turned(2, 0, rect.height() - 4, rect.width());
    painter->drawText(turned, Qt::AlignLeft | Qt::AlignVCenter,
                      model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString());
    painter->restore();
  }
};

// Double click, Space and Enter set or clear the current cell's mark.
class MatrixView : public QTableView {
 public:
  MatrixView(MatrixGrid* grid) : QTableView(grid), grid_(grid) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    // These keys end here, so the table's own handling of them does not run as well. Without a
    // valid current cell they go on to the table.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && currentIndex().isValid()) {
      grid_->toggleCell(currentIndex().row(), currentIndex().column());
      return;
    }
    QTableView::keyPressEvent(event);
  }

 private:
  MatrixGrid* grid_;
};

}  // namespace

// Hands back the replaced factory so that the caller can restore it. The grid asks the factory
// anew for each operation, so a change counts from the next one.
MatrixSourceFactory setMatrixSourceFactory(MatrixSourceFactory factory) {
  return std::exchange(sourceFactory(), std::move(factory));
}

// ---- the model -------------------------------------------------------------------------

void MatrixModel::setMatrix(const MatrixData& matrix, bool blank) {
  beginResetModel();
  matrix_ = matrix;
  marks_.clear();
  marks_.reserve(matrix.cells.size());
  // The key holds the row id in the upper 32 bits and the column id in the lower: row 2 and column
  // 5 give 0x200000005. A pair listed twice takes one entry. Later changes go to marks_ alone,
  // while matrix_.cells stays as loaded.
  for (const auto& [rowId, columnId] : matrix.cells) marks_.insert(key(rowId, columnId));
  shownRows_.clear();
  shownColumns_.clear();
  // A blank load still keeps all items and marks; only the shown positions stay empty, so an item
  // added later appears with its marks.
  if (!blank) {
    for (int i = 0; i < matrix_.rows.size(); ++i) shownRows_.append(i);
    for (int i = 0; i < matrix_.columns.size(); ++i) shownColumns_.append(i);
  }
  endResetModel();
}

void MatrixModel::showOnly(const QList<qint32>& rowIds, const QList<qint32>& columnIds) {
  const auto positions = [](const QList<MatrixItem>& items, const QList<qint32>& ids) {
    QHash<qint32, int> at;
    for (int i = 0; i < items.size(); ++i) at.insert(items[i].id, i);
    QList<int> shown;
    // The result follows the order of the ids, and ids the matrix lacks fall out: with items 5, 9
    // and 12, the ids 12, 7, 5 give positions 2 and 0.
    for (qint32 id : ids)
      if (const auto it = at.constFind(id); it != at.cend()) shown.append(*it);
    return shown;
  };
  beginResetModel();
  shownRows_ = positions(matrix_.rows, rowIds);
  shownColumns_ = positions(matrix_.columns, columnIds);
  endResetModel();
}

QList<qint32> MatrixModel::shownIds(bool rows) const {
  QList<qint32> ids;
  const QList<MatrixItem>& all = rows ? matrix_.rows : matrix_.columns;
  for (int i : rows ? shownRows_ : shownColumns_) ids.append(all[i].id);
  return ids;
}

// The result keeps the matrix's order, whatever order the shown items are in.
QList<MatrixItem> MatrixModel::hiddenItems(bool rows) const {
  const QList<int>& shown = rows ? shownRows_ : shownColumns_;
  const QSet<int> seen(shown.begin(), shown.end());
  const QList<MatrixItem>& all = rows ? matrix_.rows : matrix_.columns;
  QList<MatrixItem> hidden;
  for (int i = 0; i < all.size(); ++i)
    if (!seen.contains(i)) hidden.append(all[i]);
  return hidden;
}

// Puts the item last on its side. The id must be one not shown yet, since showOnly does not drop
// repeats; addItem keeps to this by offering only hiddenItems.
void MatrixModel::showItem(bool rows, qint32 id) {
  QList<qint32> rowIds = shownIds(true), columnIds = shownIds(false);
  (rows ? rowIds : columnIds).append(id);
  showOnly(rowIds, columnIds);
}

void MatrixModel::setSwitched(bool switched) {
  // A reset makes attached views drop their selection and current cell, so setting the same value
  // again does nothing.
  if (switched == switched_) return;
  beginResetModel();
  // Only the flag changes: side() and items() pick the other list by it, and the shown positions
  // and marks stay as they are.
  switched_ = switched;
  endResetModel();
}

void MatrixModel::setXInCell(bool on) {
  xInCell_ = on;
  // An empty model has no first or last cell to name, so the signal is sent only when there is
  // one.
  if (rowCount() && columnCount()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Both lookups have a fallback: a row out of range gives position -1, and that gives a default
// item with id 0 and an empty name.
MatrixItem MatrixModel::rowItem(int row) const { return items(true).value(side(true).value(row, -1)); }
MatrixItem MatrixModel::columnItem(int column) const { return items(false).value(side(false).value(column, -1)); }

// Turns a shown cell back into the matrix's order. When switched, a cell with column item 7 at its
// side and row item 3 above it gives (3, 7), the same pair as before the switch.
QPair<qint32, qint32> MatrixModel::ids(int row, int column) const {
  const qint32 down = rowItem(row).id, across = columnItem(column).id;
  return switched_ ? qMakePair(across, down) : qMakePair(down, across);
}

bool MatrixModel::isMarked(int row, int column) const {
  const auto [rowId, columnId] = ids(row, column);
  return marks_.contains(key(rowId, columnId));
}

// Changes the mark in memory only; toggleCell has the source store the relation before it calls
// this.
void MatrixModel::setMarked(int row, int column, bool marked) {
  const auto [rowId, columnId] = ids(row, column);
  if (marked) marks_.insert(key(rowId, columnId));
  else marks_.remove(key(rowId, columnId));
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell);
}

// The first line starts with an empty corner above the row titles. Rows A and B with one column C,
// marked at B, give the lines ("", "C"), ("A", "") and ("B", "X"). The X is written even when
// xInCell_ is off.
GridTable MatrixModel::table() const {
  GridTable table;
  QStringList titles{QString()};
  for (int c = 0; c < columnCount(); ++c) titles.append(columnItem(c).name);
  table.append(titles);
  for (int r = 0; r < rowCount(); ++r) {
    QStringList line{rowItem(r).name};
    for (int c = 0; c < columnCount(); ++c) line.append(isMarked(r, c) ? QStringLiteral("X") : QString());
    table.append(line);
  }
  return table;
}

// Qt's model rules ask a table for 0 here when the parent is valid, because a cell has no
// children.
int MatrixModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(side(true).size()); }
int MatrixModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(side(false).size());
}

QVariant MatrixModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return xInCell_ && isMarked(index.row(), index.column()) ? QStringLiteral("X") : QVariant();
    case Qt::BackgroundRole:
      // The colour does not depend on xInCell_, so marks stay visible when the X is turned off.
      return isMarked(index.row(), index.column()) ? QVariant(QColor(0xC6, 0xDB, 0xF0)) : QVariant();
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
      return rowItem(index.row()).name + QStringLiteral(" / ") + columnItem(index.column()).name;
    default:
      return {};
  }
}

QVariant MatrixModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  return orientation == Qt::Vertical ? rowItem(section).name : columnItem(section).name;
}

// ---- the control -----------------------------------------------------------------------

MatrixGrid::MatrixGrid(QWidget* parent) : QWidget(parent), model_(new MatrixModel(this)), view_(new MatrixView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // Must come before setColumnTitleOrientation below, which casts this header to VerticalTitles
  // without a check.
  view_->setHorizontalHeader(new VerticalTitles(view_));
  view_->setModel(model_);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->horizontalHeader()->setDefaultSectionSize(28);
  view_->horizontalHeader()->setMinimumSectionSize(16);
  view_->verticalHeader()->setDefaultSectionSize(22);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setColumnTitleOrientation(orientation_);
  setRowTitleAlignment(alignment_);
  connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    toggleCell(index.row(), index.column());
  });
}

// The model and the view are children of the grid, so Qt deletes them with it.
MatrixGrid::~MatrixGrid() = default;

QString MatrixGrid::progId() const { return QLatin1String(kMatrixGridProgId); }

// Works on local values until the matrix has been read, so a failed load leaves the shown matrix,
// the document and the flags as they were; only lastError_ may change.
qint32 MatrixGrid::LoadMatrix2(QString& doc, const QVariant&, const QVariant&, const QVariant&, QVariant& id,
                               QVariant& readOnly) {
  if (!sourceFactory()) return kMatrixNoSource;
  qx::xml::Document parsed = qx::xml::Document::create();
  if (!parsed.loadXML(doc)) return kMatrixBadDocument;
  const qx::xml::Node root = parsed.documentElement();
  QString idText;
  if (root.nodeName() == u"QXFile") {
    // QXMatrixDDID comes first, and QXFileID is asked only when that is empty. A root with another
    // name leaves idText empty, which the number check below refuses.
    idText = root.getAttribute(QStringLiteral("QXMatrixDDID"));
    if (idText.isEmpty()) idText = root.getAttribute(QStringLiteral("QXFileID"));
  } else if (root.nodeName() == u"QXMatrix") {
    idText = root.getAttribute(QStringLiteral("QXMatrixID"));
  }
  bool number = false;
  const qint32 matrixId = idText.trimmed().toInt(&number);
  // A text of 42 with spaces around it passes; an empty text, 4x, 0 and negative numbers do not.
  if (!number || matrixId <= 0) return kMatrixBadDocument;

  MatrixData matrix;
  if (!read(matrixId, &matrix, &lastError_)) return kMatrixNotRead;
  document_ = doc;
  matrixId_ = matrixId;
  blank_ = root.getAttribute(QStringLiteral("QXMatrixLoadBlank")) == u"1";
  readOnly_ = readOnly.toBool();
  title_ = matrix.title;
  model_->setMatrix(matrix, blank_);
  loaded_ = true;
  // Comes after setMatrix because the widths are measured from the new contents.
  if (autoResize_) view_->resizeColumnsToContents();
  id = QString::number(matrixId);
  emit UpdateMenus();
  return kMatrixLoaded;
}

// The text for kMatrixNotRead is the reason kept from LoadMatrix2's read, so it has a meaning only
// after that failure. Codes without a case are named by their number.
QString MatrixGrid::getErrorMessage(qint32 code) {
  switch (code) {
    case kMatrixNoSource: return QStringLiteral("Matrices cannot be shown: no encyclopedia answers the matrix grid.");
    case kMatrixBadDocument: return QStringLiteral("The matrix load document names no matrix.");
    case kMatrixNotRead: return lastError_;
    default: return QStringLiteral("Matrix error %1.").arg(code);
  }
}

bool MatrixGrid::read(qint32 id, MatrixData* matrix, QString* error) {
  // The source lives for this one call. A missing factory and a factory that returns null end in
  // the same message.
  const std::unique_ptr<MatrixSource> source = sourceFactory() ? sourceFactory()() : nullptr;
  if (!source) {
    *error = getErrorMessage(kMatrixNoSource);
    return false;
  }
  return source->load(id, matrix, error);
}

qint32 MatrixGrid::LevelCount(bool) const { return 1; }

void MatrixGrid::showError(const QString& text) { qx::win::MsgBox(text, qx::win::vbExclamation, title_); }

bool MatrixGrid::toggleCell(int row, int column) {
  // A grid with nothing loaded or a cell outside the shown ones is refused without a message,
  // unlike the failures below.
  if (!loaded_ || row < 0 || column < 0 || row >= model_->rowCount() || column >= model_->columnCount()) return false;
  if (readOnly_) {
    showError(QStringLiteral("The matrix is read-only: its relations cannot be changed."));
    return false;
  }
  const bool mark = !model_->isMarked(row, column);
  MatrixItem down = model_->rowItem(row), across = model_->columnItem(column);
  // The source expects the matrix's own row item first, so a switched display is turned back here.
  if (model_->switched()) std::swap(down, across);
  QString error;
  const std::unique_ptr<MatrixSource> source = sourceFactory() ? sourceFactory()() : nullptr;
  // After this chain an empty error means that the relation was stored: text left by a successful
  // call is cleared, and a refusal without a reason gets a general one.
  if (!source) error = getErrorMessage(kMatrixNoSource);
  else if (source->setRelated(matrixId_, down.id, across.id, mark, &error)) error.clear();
  else if (error.isEmpty()) error = QStringLiteral("The relation could not be stored.");
  if (!error.isEmpty()) {
    showError(error);
    return false;
  }
  // Follows the store, so a mark the source refused never appears in the table.
  model_->setMarked(row, column, mark);
  emit UpdateMenus();
  return true;
}

void MatrixGrid::addItem(bool rows) {
  if (!loaded_ || readOnly_) return;
  // The caller means rows as seen on screen, the model the matrix's own. When switched, adding a
  // row (true) gives false here and so offers the matrix's hidden columns. The texts shown to the
  // user keep to the screen's meaning.
  const bool matrixRows = rows != model_->switched();
  const QList<MatrixItem> hidden = model_->hiddenItems(matrixRows);
  if (hidden.isEmpty()) {
    showError(rows ? QStringLiteral("Every item of the row type is shown.")
                   : QStringLiteral("Every item of the column type is shown."));
    return;
  }
  PromptRequest request;
  request.kind = PromptRequest::List;
  request.caption = title_;
  request.prompt = rows ? QStringLiteral("Row to add:") : QStringLiteral("Column to add:");
  // Each entry carries its item id, and the number answered is used as that id below.
  for (const MatrixItem& item : hidden) request.items.append({item.name, item.id});
  const PromptAnswer answer = PromptService::show(request);
  if (!answer.confirmed) return;
  model_->showItem(matrixRows, answer.number);
  emit UpdateMenus();
}

void MatrixGrid::AddRow() { addItem(true); }
void MatrixGrid::AddCol() { addItem(false); }

void MatrixGrid::AddRowHeader() {
  qx::com::raiseError(qx::com::InvalidProcedureCall, QStringLiteral("This matrix shows one level of row titles."), kSource);
}

void MatrixGrid::AddColHeader() {
  qx::com::raiseError(qx::com::InvalidProcedureCall, QStringLiteral("This matrix shows one level of column titles."),
                      kSource);
}

void MatrixGrid::Reload() {
  if (!loaded_) return;
  QString doc = document_;
  // The document does not hold the read-only state, so the present one is passed back in.
  QVariant id, readOnly = readOnly_;
  if (LoadMatrix2(doc, {}, {}, {}, id, readOnly) != kMatrixLoaded) showError(getErrorMessage(kMatrixNotRead));
}

void MatrixGrid::Refresh() {
  if (!loaded_) return;
  // Taken as ids before the new read, because positions may differ afterwards. If 4 and 8 were
  // shown and the matrix now holds only 8 and 9, showOnly keeps 8; 9 stays hidden until it is
  // added.
  const QList<qint32> rows = model_->shownIds(true), columns = model_->shownIds(false);
  MatrixData matrix;
  QString error;
  if (!read(matrixId_, &matrix, &error)) {
    showError(error);
    return;
  }
  title_ = matrix.title;
  // Blank, because showOnly fills in the shown items next.
  model_->setMatrix(matrix, true);
  model_->showOnly(rows, columns);
  emit UpdateMenus();
}

PrintSettings MatrixGrid::printSettings() const {
  PrintSettings settings;
  settings.docName = title_;
  settings.landscape = landscape_;
  settings.pdfFile = printFile_;
  settings.showDialog = true;
  settings.owner = const_cast<MatrixGrid*>(this);
  return settings;
}

// The first width belongs to the row titles, so the list matches the lines of MatrixModel::table()
// entry by entry.
QList<int> MatrixGrid::printWidths() const {
  QList<int> widths{view_->verticalHeader()->width()};
  for (int c = 0; c < model_->columnCount(); ++c) widths.append(view_->columnWidth(c));
  return widths;
}

void MatrixGrid::DoPrint() { printTable(model_->table(), printWidths(), 1, font(), printSettings()); }

void MatrixGrid::ShowPrintPreview() { previewTable(model_->table(), printWidths(), 1, font(), printSettings()); }

void MatrixGrid::ShowPrintSettings() {
  // This printer only carries the orientation into the dialog and back; other settings chosen
  // there are not kept.
  QPrinter printer;
  printer.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPageSetupDialog dialog(&printer, this);
  if (showModal(&dialog, this) == QDialog::Accepted)
    landscape_ = printer.pageLayout().orientation() == QPageLayout::Landscape;
}

void MatrixGrid::SaveMatrixAs() {
  if (!loaded_ || readOnly_) return;
  PromptRequest request;
  request.caption = title_;
  request.prompt = QStringLiteral("Name of the new matrix:");
  request.initial = title_;
  const PromptAnswer answer = PromptService::show(request);
  if (!answer.confirmed || answer.text.trimmed().isEmpty()) return;
  const std::unique_ptr<MatrixSource> source = sourceFactory() ? sourceFactory()() : nullptr;
  qint32 newId = 0;
  QString error = source ? QString() : getErrorMessage(kMatrixNoSource);
  if (source && !source->saveAs(matrixId_, answer.text.trimmed(), &newId, &error) && error.isEmpty())
    error = QStringLiteral("The matrix could not be saved.");
  if (!error.isEmpty()) {
    showError(error);
    return;
  }
  // From here on the grid works on the copy: marks go to the new id, and the rewritten document
  // makes Reload read it too. Refresh then keeps the items that were shown.
  matrixId_ = newId;
  document_ = QStringLiteral("<QXFile QXMatrixDDID='%1' />").arg(newId);
  Refresh();
}

void MatrixGrid::Export(const QVariant& fileName) {
  // A given name is used as it stands, without a dialog; a missing or empty one lets the user
  // choose.
  QString path = qx::com::isMissing(fileName) ? QString() : fileName.toString();
  if (path.isEmpty()) {
    QFileDialog dialog(this, QStringLiteral("Export Matrix"));
    setUpFileDialog(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Comma-separated values (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (showModal(&dialog, this) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    path = dialog.selectedFiles().constFirst();
  }
  writeSeparatedFile(path, model_->table(), QStringLiteral(","), QStringLiteral("\r\n"));
}

void MatrixGrid::SwitchColsAndRows() {
  model_->setSwitched(!model_->switched());
  emit UpdateMenus();
}

void MatrixGrid::setColumnTitleOrientation(qint32 orientation) {
  orientation_ = orientation;
  // The cast holds because the constructor installs a VerticalTitles before it first calls this.
  auto* header = static_cast<VerticalTitles*>(view_->horizontalHeader());
  // Values other than kTitlesVertical and kTitlesNone give level titles.
  header->vertical = orientation == kTitlesVertical;
  header->setVisible(orientation != kTitlesNone);
  header->setDefaultSectionSize(header->vertical ? 28 : 90);
  header->reset();  // every section back at the default size
  header->updateGeometry();
  header->viewport()->update();
}

void MatrixGrid::setRowTitleAlignment(qint32 alignment) {
  alignment_ = alignment;
  // Values other than kAlignTop and kAlignCentre align to the bottom.
  const Qt::Alignment vertical = alignment == kAlignTop      ? Qt::AlignTop
                                 : alignment == kAlignCentre ? Qt::AlignVCenter
                                                             : Qt::AlignBottom;
  view_->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | vertical);
}

bool MatrixGrid::xInCell() const { return model_->xInCell(); }
void MatrixGrid::setXInCell(bool on) { model_->setXInCell(on); }

// Turning this on measures the columns at once, and LoadMatrix2 measures them again after each
// successful load.
void MatrixGrid::setCellAutoResize(bool on) {
  autoResize_ = on;
  // Off: every column back at the default width of its title orientation.
  if (on) view_->resizeColumnsToContents();
  else setColumnTitleOrientation(orientation_);
}

}  // namespace qx::ui
