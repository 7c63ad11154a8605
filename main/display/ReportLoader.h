#pragma once
// The report-document side of QXDisplay: turns a report document (the XML result of a report
// or a search, given as text or as a file that may link sub-reports in its folder) into a
// grid window. Hidden columns 1 to 3 are reserved for an item's ids, one column follows per
// report column, one row or more per item; nested levels and linked sub-reports are placed
// on and below their item's row, the markers "_QX_NO_VALUE_" and "_QX_COPY_" resolved, text
// columns left-aligned and the number of rows shown in the window's command bar.
//
// One ReportLoader belongs to one QXDisplay and keeps the loader state between the nested
// loads of one top-level load. Everything works on the grid model of the window that the load
// opens (qx::ui::Grid), not on its view.
#include "platform/xml/Node.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace qx::ui {
class Grid;
}

namespace qx::main {

class QXDisplay;

// The descriptor of one report column: its grid column and its header text.
class clsHeader {
 public:
  qint32 Column() const { return m_column; }
  void setColumn(qint32 column) { m_column = column; }
  QString Label() const { return m_label; }
  void setLabel(const QString& label) { m_label = label; }

 private:
  qint32 m_column = 0;
  QString m_label;
};

// Grid column numbers in the order in which they were added, each at most once.
class ColumnSet {
 public:
  void add(qint32 column);
  void addAll(const ColumnSet& other);
  bool contains(qint32 column) const { return m_columns.contains(column); }
  const QList<qint32>& columns() const { return m_columns; }
  qsizetype size() const { return m_columns.size(); }
  bool isEmpty() const { return m_columns.isEmpty(); }
  // Ascending order, in place.
  void sort() { std::sort(m_columns.begin(), m_columns.end()); }
  // The smallest and largest column; both -1 when empty.
  void range(qint32& smallest, qint32& largest) const;
  qint32 smallest() const;

 private:
  QList<qint32> m_columns;
};

class ReportLoader {
 public:
  // Cell texts with a meaning of their own in the report columns.
  static const QString NoValueMarker;  // "_QX_NO_VALUE_"
  static const QString CopyMarker;     // "_QX_COPY_"

  explicit ReportLoader(QXDisplay& display);

  // LoadGridFromReportXMLExt of QXDisplay: loads the document (its text, or the path of its
  // file) into a new grid window. The heading is the window's caption (empty: the report
  // header's "Name"). On failure r_strErrorString receives the reason; a parse error also
  // shows the composed message once per call. True when the document was parsed and loaded
  // (also when it holds no schema: then no window opens).
  bool LoadGridFromReportXMLExt(const QString& v_strReport, bool v_blnFromFile, const QString& v_strReportHeading,
                                QString& r_strErrorString, bool v_blnFromSearch);

  // The item placement on the open grid.
  void ProcessQXItem(const QString& reportName, const qx::xml::Node& item, const QString& level,
                     const QString& folder, QString& errorText, ColumnSet& callerSet, qint32& firstRow,
                     qint32& lastRow);
  void ReadQXLink(const qx::xml::Node& link, qint32& linkIndex, qint32 parentRow, const QString& folder,
                  QString& errorText, ColumnSet& callerSet, qint32& producedRows, bool fromProperty);
  // Writes the copy marker into the empty cells of the set's columns from the start row
  // (0: the parent row + 1) to the end row (0: the grid's last row).
  void MarkCopyCells(const ColumnSet& columns, qint32 startRow, qint32 endRow);
  // Fills, on every row from 2, the empty cells left of the row's rightmost text (from column
  // 4) with the text and data of the cell above.
  void FillDownParentValues();
  // Empties the no-value markers and replaces each copy marker by the cell above, top-down.
  void ResolveGridMarkers();

  // The loader state, for the window's callers and tests.
  const QList<std::optional<clsHeader>>& headerTable() const { return m_headers; }
  qint32 rowCursor() const { return m_rowCursor; }
  qint32 parentRow() const { return m_parentRow; }
  bool interleaving() const { return m_interleaving; }
  bool fillDownSuppressed() const { return m_fillDownSuppressed; }
  QString GetLinkPath() const;
  // Whether the setting "ReportsDoInterleaving" asks for interleaved rows.
  bool GetDoInterleaving() const;

 private:
  bool LoadGridFromReportXMLExt2(const QString& report, bool fromFile, QString heading, QString& errorText,
                                 bool fromSearch, qint32& producedRows, ColumnSet& callerSet);
  void BuildColumnHeaders(const QString& reportName, const qx::xml::Node& level, const QString& levelNumber);
  qint32 GetHeaderColumn(const QString& reportName, const QString& columnName, const QString& levelNumber) const;
  QString headerKey(const QString& reportName, const QString& levelNumber, const QString& columnName) const;
  void AlignTextColumns();
  void showRowCount(qint32 rows);
  // The item's block rewritten as the product of its column groups (the item's own columns
  // first, then its nested blocks): every combination of one row of each group is one row.
  // `row` receives the block's last row. Parts of it are below.
  void InterleaveSubreportData(qint32 baseRow, QList<ColumnSet>& groups, QList<qint32>& rowCounts, qint32 groupCount,
                               qint32& row, bool noReorder);
  // Puts the group with the leftmost column first (with its row count).
  void InterleavePrep(ColumnSet& groupA, ColumnSet& groupB, QList<qint32>& rowCounts);
  // A cell of the block as it is written back: its text and the data ("ddid,class,type", or
  // ",," when the cell's data does not name an item, empty for an empty text), formed once
  // when the snapshot is taken rather than at every write.
  struct CellSnapshot {
    QString text, data;
  };
  void growForBlock(const ColumnSet& first, const ColumnSet& second, qint64 rows);
  // The data written back with a cell's text from the cell data it had.
  static QString snapshotData(const QString& cellData);
  void WriteCellSnapshot(qint32 row, qint32 col, const CellSnapshot& snapshot);
  void logInterleaveError(int step, int number, const QString& description);
  qx::ui::Grid& grid() const;  // the open window's grid; raises 91 without one
  void logItemError(const char* routine, int number, const QString& description);

  QXDisplay& m_display;
  qint32 m_ddidCol = 0, m_classCol = 0, m_typeCol = 0;
  QList<std::optional<clsHeader>> m_headers;
  QHash<QString, qsizetype> m_headerKeys;  // header key, folded to lower case -> entry
  bool m_nested = false;
  QList<qint32> m_linkStack;
  qint32 m_rowCursor = 0;
  qint32 m_parentRow = 0;
  bool m_firstInContext = false;
  bool m_fillDownSuppressed = false;
  bool m_interleaving = false;
  bool m_parseErrorShown = false;
};

}  // namespace qx::main
