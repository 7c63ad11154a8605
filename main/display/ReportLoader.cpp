/*
 * Turns a report document into the rows and columns of a grid window. A top-level load parses the
 * document, gives its columns numbers, opens the window and places the items recursively; a linked
 * sub-report re-enters the same load, adding its columns to the shared header table and its rows
 * beside the linking item. Row cursor, parent row, nesting flag and link stack are shared by these
 * loads, so whoever changes them for a nested block puts them back or moves them on afterwards.
 * Placement leaves marker texts in cells, and the top-level load resolves them at the end, after
 * filling down and before aligning columns.
 */
#include "main/display/ReportLoader.h"

#include "main/display/DisplayCalls.h"
#include "main/display/QXDisplay.h"
#include "main/display/ReportLinks.h"
#include "main/display/frmDisplay.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/grid/Grid.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/xml/Document.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"

#include <QFileInfo>

#include <algorithm>

namespace qx::main {

// Stands in the cell of a property without a value, so that the steps that fill empty cells pass
// it by. ResolveGridMarkers later turns it into an empty text.
const QString ReportLoader::NoValueMarker = QStringLiteral("_QX_NO_VALUE_");
const QString ReportLoader::CopyMarker = QStringLiteral("_QX_COPY_");

namespace {

using qx::xml::Node;
using qx::xml::NodeType;

constexpr qint32 kStringWorking = 44344;
constexpr qint32 kStringParseTitle = 44295;
constexpr qint32 kStringParseReason = 44298;
constexpr qint32 kStringParseSource = 44296;
constexpr qint32 kStringParseLine = 44297;
constexpr qint32 kStringMarkerHeader = 45644;
constexpr qint32 kStringRowCount = 545;
// Column 0 and the three id columns come first; the header table starts with four empty entries to
// match.
constexpr qint32 kFirstReportColumn = 4;
constexpr qint32 kColDataTypeDate = 7;
constexpr qint32 kAlignLeftCentre = 1;
constexpr qint32 kInterleavingSettingLength = 5;
const QString kCrLf = QStringLiteral("\r\n");

// An error of the layers beneath, as the error handlers see it: number and description.
struct Failure {
  int number = 0;
  QString description;
};

// Runs the step and turns the two error types of the layers beneath into a Failure; other
// exceptions pass through. What the step did before it failed stays done, and on success the
// Failure is left untouched.
template <class F>
bool attempt(F&& step, Failure& failure) {
  try {
    step();
    return true;
  } catch (const qx::com::ComError& e) {
    failure = {e.number(), e.description()};
  } catch (const qx::xml::Error& e) {
    // An XML error is logged under the general E_FAIL, so both kinds reach the handlers as a
    // number and a text.
    failure = {qx::com::E_FAIL, e.message()};
  }
  return false;
}

// Called from the failure paths themselves, where a ComError from the log would abort the very
// load whose error is being reported.
void writeLogQuietly(const QString& line) {
  try {
    WriteLog(line);
  } catch (const qx::com::ComError&) {
    // The log is the only place the error would go: nothing further can report it.
  }
}

// The element children of a node. A comment, processing instruction or text among them is
// a type mismatch (the readers take every child as an element), raised at that child.
QList<Node> elementChildren(const Node& parent) {
  QList<Node> children;
  for (const Node& child : parent.childNodes()) {
    // The raise discards the children gathered so far and ends the load. ProcessQXItem walks its
    // child nodes itself instead, so there a stray node is logged and skipped.
    if (child.nodeType() != NodeType::Element) qx::com::raiseError(qx::com::TypeMismatch);
    children << child;
  }
  return children;
}

// A required attribute; missing, it fails as a missing object does.
QString requiredAttribute(const Node& element, const QString& name) {
  const QString value = element.nodeType() == NodeType::Element ? element.getAttribute(name) : QString();
  // The test is for null, not for empty: an attribute that is present with an empty, non-null
  // value is accepted.
  if (value.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return value;
}

// Item 17 of class 5 and type 2 gives "17,5,2"; an item without these attributes gives ",,".
QString cellKey(const QString& ddid, const QString& itemClass, const QString& itemType) {
  return ddid + u',' + itemClass + u',' + itemType;
}

}  // namespace

// ---- column sets -----------------------------------------------------------------------

void ColumnSet::add(qint32 column) {
  if (!m_columns.contains(column)) m_columns << column;
}

void ColumnSet::addAll(const ColumnSet& other) {
  for (qint32 c : other.m_columns) add(c);
}

// The value -1 also means "none seen yet", which works because column numbers are not negative.
// The set 7, 4, 9 gives 4 and 9.
void ColumnSet::range(qint32& smallest, qint32& largest) const {
  smallest = largest = -1;
  for (qint32 c : m_columns) {
    if (smallest == -1 || c < smallest) smallest = c;
    if (largest == -1 || c > largest) largest = c;
  }
}

qint32 ColumnSet::smallest() const {
  qint32 low = -1, high = -1;
  range(low, high);
  return low;
}

// ---- the loader ------------------------------------------------------------------------

ReportLoader::ReportLoader(QXDisplay& display) : m_display(display) {}

qx::ui::Grid& ReportLoader::grid() const {
  // The window is asked for on each call and not kept, because StartGrid opens it in the middle of
  // a load.
  frmDisplay* form = m_display.currentWindow();
  if (!form) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *form->fgGrid();
}

bool ReportLoader::LoadGridFromReportXMLExt(const QString& v_strReport, bool v_blnFromFile,
                                            const QString& v_strReportHeading, QString& r_strErrorString,
                                            bool v_blnFromSearch) {
  // With the flag cleared the load below counts as the top one. The row count and column set it
  // fills serve linked loads and are dropped here.
  m_nested = false;
  m_parseErrorShown = false;
  ColumnSet callerSet;
  qint32 rows = 0;
  return LoadGridFromReportXMLExt2(v_strReport, v_blnFromFile, v_strReportHeading, r_strErrorString,
                                   v_blnFromSearch, rows, callerSet);
}

// One body serves the top-level load and the linked ones. A linked load writes into the window
// already open and leaves the filling down, marker resolution, alignment and row count to the
// top-level load. Errors caught by attempt do not leave the function: they are logged, put into
// errorText and answered with false, and rows already placed stay.
bool ReportLoader::LoadGridFromReportXMLExt2(const QString& report, bool fromFile, QString heading,
                                             QString& errorText, bool fromSearch, qint32& producedRows,
                                             ColumnSet& callerSet) {
  // Taken once at the start, since ReadQXLink changes m_nested while this load is still running.
  const bool top = !m_nested;
  qint16 savedPointer = 0;
  bool savedRedraw = false;
  bool result = false;
  producedRows = 0;
  Failure failure;
  const bool done = attempt(
      [&] {
        if (top) {
          savedPointer = qx::ui::screenMousePointer();
          qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
          displayCalls().WriteStatusLine(LocalString(kStringWorking));
          displayCalls().DoEvents();
          m_interleaving = GetDoInterleaving();
          m_linkStack.clear();
          // Every top-level load starts at the top of its own new grid.
          m_rowCursor = 0;
          m_parentRow = 0;
        }

        qx::xml::Document doc = qx::xml::Document::create();
        QString folder;
        if (fromFile) {
          QString path = qx::win::toDiskPath(report);
          if (!QFileInfo::exists(path)) {
            const QString found = qx::win::findExistingPath(path);
            if (!found.isEmpty()) path = found;
          }
          doc.load(path);
          // Cut from the path as it was given, with either separator: "reports\a.xml" gives
          // "reports". A bare file name gives no folder, and the links of such a report are not
          // followed.
          const qsizetype cut = std::max(report.lastIndexOf(u'\\'), report.lastIndexOf(u'/'));
          folder = cut >= 0 ? report.left(cut) : QString();
        } else {
          doc.loadXML(report);
        }
        doc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));

        const qx::xml::ParseError parse = doc.parseError();
        // A parse failure is read from the document here rather than caught. The returns in this
        // block leave the lambda, not the function, so attempt reports success and the closing
        // steps for a top-level load still run.
        if (parse.errorCode != 0) {
          const QString composed = LocalString(kStringParseTitle) + kCrLf + kCrLf + LocalString(kStringParseReason) +
                                   kCrLf + parse.reason + kCrLf + kCrLf + LocalString(kStringParseSource) + kCrLf +
                                   parse.srcText + kCrLf + kCrLf + LocalString(kStringParseLine) + kCrLf +
                                   QString::number(parse.line) + QStringLiteral(" / ") +
                                   QString::number(parse.linepos);
          errorText = composed;
          // The flag is shared with the linked loads, so several broken sub-reports raise one
          // message box per top-level load, while each still hands back its reason.
          if (!m_parseErrorShown) {
            m_parseErrorShown = true;
            qx::win::MsgBox(composed, qx::win::vbOKOnly);
          }
          errorText = parse.reason;
          result = false;
          return;
        }

        const Node schema = doc.selectSingleNode(QStringLiteral("//QXSchema"));
        if (schema.isNull()) {
          result = true;  // a document without a schema has nothing to show
          return;
        }
        const QString reportName = requiredAttribute(schema.parentNode(), QStringLiteral("Name"));

        if (top) {
          // An entry's index equals its grid column. The four empty entries keep columns 0 to 3
          // free, so the first report column becomes 4.
          m_headers = QList<std::optional<clsHeader>>(4);
          m_headerKeys.clear();
          m_ddidCol = 1;
          m_classCol = 2;
          m_typeCol = 3;
          // Written before the window exists (it opens below), so these reach no grid.
          m_display.SetGridTextAt(0, m_ddidCol, QStringLiteral("ddid"));
          m_display.SetGridTextAt(0, m_classCol, QStringLiteral("class"));
          m_display.SetGridTextAt(0, m_typeCol, QStringLiteral("type"));
        }

        // The columns must be known before any item is placed, because items find theirs by key. A
        // linked report's new columns go after the existing ones, whose numbers therefore do not
        // change.
        for (const Node& level : elementChildren(schema))
          BuildColumnHeaders(reportName, level, requiredAttribute(level, QStringLiteral("Number")));

        const qint32 count = qint32(m_headers.size());
        // A linked load widens the open grid at once; the top-level load has to wait until
        // StartGrid has opened the window.
        if (!top) grid().setCols(count);

        if (top) {
          const Node header = doc.selectSingleNode(QStringLiteral("//QXReportHeader"));
          // The report can switch interleaving on when the setting leaves it off, but cannot
          // switch it off.
          if (!m_interleaving && !header.isNull() && header.getAttribute(QStringLiteral("Interleaving")) == u"T")
            m_interleaving = true;
          if (heading.isEmpty() && !header.isNull() && header.hasAttribute(QStringLiteral("Name")))
            heading = header.getAttribute(QStringLiteral("Name"));
          m_display.StartGrid(heading, QStringLiteral("Arial"), 1, 1, 1, QString(), QString(), 1, 1, true);
          grid().setCols(count);
          QVariant idColumns =
              QVariant::fromValue(qx::com::SafeArray(QVariantList{m_ddidCol, m_classCol, m_typeCol}));
          m_display.HideGridColumns(idColumns);
        }

        if (fromSearch) {
          grid().put_ColDataType(m_typeCol, kColDataTypeDate);
          grid().put_FixedAlignment(m_typeCol, kAlignLeftCentre);
        }
        m_display.SetGridContext(1);

        const QString marker = m_display.reportMarker();
        for (const std::optional<clsHeader>& h : std::as_const(m_headers)) {
          if (!h) continue;
          m_display.SetGridTextAt(0, h->Column(), h->Label() == marker ? LocalString(kStringMarkerHeader) : h->Label());
        }

        if (top) {
          // Read after StartGrid, so it is the state of the new window's grid.
          savedRedraw = grid().Redraw();
          grid().setRedraw(false);
          m_firstInContext = false;
          // Leaves just the header row, so the first item, placed at row Rows(), gets row 1.
          grid().setRows(1);
          m_fillDownSuppressed = false;
        }

        // Zero means "no row yet", which is unambiguous because row 0 holds the headers.
        qint32 firstRow = 0, lastRow = 0;
        for (const Node& child : elementChildren(doc.documentElement())) {
          if (child.nodeName() != u"QXLevel") continue;
          const QString levelNumber = requiredAttribute(child, QStringLiteral("Number"));
          for (const Node& item : elementChildren(child)) {
            if (item.nodeName() != u"QXItem") continue;
            ProcessQXItem(reportName, item, levelNumber, folder, errorText, callerSet, firstRow, lastRow);
          }
        }
        // Both ends count: rows 3 to 5 give 3.
        producedRows = firstRow != 0 ? lastRow - firstRow + 1 : 0;

        if (top) {
          // Filling down must come before the markers are resolved. It fills empty cells, so a
          // no-value cell that had already been emptied would wrongly take the value above it.
          if (!m_fillDownSuppressed) FillDownParentValues();
          ResolveGridMarkers();
          grid().setRedraw(savedRedraw);
          const qint32 rows = grid().Rows() - 1;
          // Runs after the markers are resolved, since a marker left in a number column would make
          // it look like text.
          AlignTextColumns();
          showRowCount(rows);
          m_display.StopGrid(1);
        }
        result = true;
      },
      failure);

  if (!done) {
    writeLogQuietly(QStringLiteral("Display: LoadGridFromReportXMLExt2: Error: %1, %2")
                        .arg(failure.number)
                        .arg(failure.description));
    // savedRedraw is still false if the load failed before redrawing was switched off, and then
    // the grid is not touched.
    if (top && savedRedraw) {
      Failure ignored;
      attempt([&] { grid().setRedraw(true); }, ignored);
    }
    errorText = failure.description;
    result = false;
  }

  if (top) {
    qx::ui::setScreenMousePointer(savedPointer);
    Failure ignored;
    // The status line is a courtesy: a failure to clear it changes nothing of the load.
    attempt([] { displayCalls().WriteStatusLine(QString()); }, ignored);
    displayCalls().DoEvents();
  }
  return result;
}

void ReportLoader::BuildColumnHeaders(const QString& reportName, const Node& level, const QString& levelNumber) {
  // A definition that cannot be read ends the level's columns quietly.
  for (const Node& definition : level.childNodes()) {
    if (definition.nodeType() != NodeType::Element) return;
    const QString name = definition.getAttribute(QStringLiteral("Name"));
    if (name.isNull()) return;
    const QString lower = name.toLower();
    // These names get no column, so GetHeaderColumn answers -1 for their properties and
    // ProcessQXItem writes no text for them.
    if (lower == u"##invisible##" || lower == u"qxsubrep") continue;
    const QString key = headerKey(reportName, levelNumber, name);
    if (m_headerKeys.contains(key)) continue;  // one column per key
    clsHeader header;
    header.setLabel(name);
    // The size before the entry is appended is both its column and its index; the first definition
    // gets 4, the next 5.
    header.setColumn(qint32(m_headers.size()));
    m_headerKeys.insert(key, m_headers.size());
    m_headers << header;
  }
}

// The link path is part of the key, so a sub-report reached through an item's first link has other
// columns than the same one reached through its second. The first links of two sibling items share
// a path and thus their columns. The link stack must be the same at lookup as when the headers
// were built.
QString ReportLoader::headerKey(const QString& reportName, const QString& levelNumber,
                                const QString& columnName) const {
  // Keys compare without regard to case.
  return (reportName + levelNumber + columnName + GetLinkPath()).toLower();
}

qint32 ReportLoader::GetHeaderColumn(const QString& reportName, const QString& columnName,
                                     const QString& levelNumber) const {
  const auto found = m_headerKeys.constFind(headerKey(reportName, levelNumber, columnName));
  if (found == m_headerKeys.constEnd()) return -1;
  return m_headers.at(*found)->Column();
}

// Link 3 inside a sub-report reached by link 1 gives "13"; the top-level report gives an empty
// path.
QString ReportLoader::GetLinkPath() const {
  QString path;
  for (qint32 index : m_linkStack) path += QString::number(index);
  return path;
}

bool ReportLoader::GetDoInterleaving() const {
  QVariant value = QString();
  const bool present =
      qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                    {QStringLiteral("ReportsDoInterleaving"), qx::com::byRef(value), kInterleavingSettingLength,
                     MainSection()})
          .toBool();
  // A missing setting means no interleaving. A setting that is present means yes unless its value
  // starts with "n" or "N", so an empty value also counts as yes.
  if (!present) return false;
  return value.toString().left(1).toLower() != u"n";
}

// One non-empty cell that is neither a number nor a date makes the column a text column, and the
// search stops there. Columns holding just numbers, dates and empty cells keep their alignment.
void ReportLoader::AlignTextColumns() {
  qx::ui::Grid& g = grid();
  for (qint32 c = g.FixedCols(); c < g.Cols(); ++c) {
    if (g.ColHidden(c)) continue;
    for (qint32 r = g.FixedRows(); r < g.Rows(); ++r) {
      const QString text = g.TextMatrix(r, c);
      if (text.isEmpty()) continue;
      const QVariant value(text);
      if (qx::vb::IsNumeric(value) || qx::vb::IsDate(value)) continue;
      g.put_ColAlignment(c, kAlignLeftCentre);
      break;
    }
  }
}

void ReportLoader::showRowCount(qint32 rows) {
  frmDisplay* form = m_display.currentWindow();
  if (!form) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // The form always carries its row-count field (a custom control with an empty caption).
  qx::ui::CommandBarControl* field = form->CommandBars()->FindControl(qx::ui::ControlCustom, frmDisplay::CmdLabel);
  if (field) field->setCaption(FormatLocalString(LocalString(kStringRowCount), {QString::number(rows)}));
}

void ReportLoader::logItemError(const char* routine, int number, const QString& description) {
  writeLogQuietly(QStringLiteral("Display: %1: Error: %2, %3")
                      .arg(QString::fromLatin1(routine))
                      .arg(number)
                      .arg(description));
}

// ---- item placement --------------------------------------------------------------------

void ReportLoader::ProcessQXItem(const QString& reportName, const Node& item, const QString& level,
                                 const QString& folder, QString& errorText, ColumnSet& callerSet, qint32& firstRow,
                                 qint32& lastRow) {
  // Each step that fails is logged and the item goes on with the next one.
  auto step = [this](auto&& body) {
    Failure failure;
    if (!attempt(body, failure)) logItemError("ProcessQXItem", failure.number, failure.description);
  };

  // The two lists run in parallel: a nested block's columns and the number of rows it produced.
  QList<ColumnSet> groups;
  QList<qint32> rowCounts;
  qint32 row = 0;
  step([&] {
    // With a cursor, the first item of a block shares its parent's row and the following ones go
    // one row down each: a parent on row 3 has its nested items on 3, 4 and 5. Without a cursor
    // the item is appended at the grid's end. The flag is cleared once a child element has been
    // handled, so an item without children leaves its row to the next sibling.
    if (m_rowCursor > 0) {
      if (!m_firstInContext) ++m_rowCursor;
      row = m_rowCursor;
    } else {
      row = m_firstInContext ? grid().Rows() - 1 : grid().Rows();
    }
  });
  if (firstRow == 0) firstRow = row;
  // Interleaving later moves row to the end of the block; this keeps the row where the item began.
  const qint32 baseRow = row;
  qint32 linkIndex = 0;
  ColumnSet own;
  QString ddid, itemClass, itemType;
  const bool hasAttributes = item.attributes().length() > 0;

  // What follows a nested block: its rows join the interleaving, or the item's own values
  // are repeated on them.
  auto afterBlock = [&](const ColumnSet& block, qint32 produced) {
    if (m_interleaving) {
      groups << block;
      rowCounts << produced;
    } else {
      // Covers the columns the item has filled so far, down to the grid's last row. An item on row
      // 3 with nested rows to 5 gets copy markers on rows 4 and 5.
      step([&] { MarkCopyCells(own, baseRow, 0); });
    }
  };

  for (const Node& child : item.childNodes()) {
    if (child.nodeType() != NodeType::Element) {
      logItemError("ProcessQXItem", qx::com::TypeMismatch, qx::com::standardDescription(qx::com::TypeMismatch));
      continue;
    }
    const QString name = child.nodeName();
    if (name == u"QXProperty") {
      qint32 column = -1;
      QString value;
      step([&] {
        const QString columnName = requiredAttribute(child, QStringLiteral("QXPrpName"));
        column = GetHeaderColumn(reportName, columnName, level);
        if (column >= 0) {
          callerSet.add(column);
          own.add(column);
        }
        value = child.getAttribute(QStringLiteral("QXPrpValue"));
        // Left empty, the cell would be taken for a gap and filled with the value above.
        if (value.isEmpty()) value = NoValueMarker;
        if (hasAttributes) {
          ddid = item.getAttribute(QStringLiteral("DDID"));
          itemClass = item.getAttribute(QStringLiteral("Class"));
          itemType = item.getAttribute(QStringLiteral("Type"));
          // Grows the grid to the item's row even when the column is unknown.
          m_display.SetGridDataAt(row, column, cellKey(ddid, itemClass, itemType));
        }
        if (columnName == m_display.reportMarker()) {
          // Has its own attempt inside the step, so that a class that is no number is logged and
          // the cell is still written with the value it had.
          Failure failure;
          if (!attempt([&] { value = MajorTypeName(qx::vb::CLng(itemClass)); }, failure))
            logItemError("ProcessQXItem", failure.number, failure.description);
        }
        if (column >= 0) {
          m_display.SetGridTextAt(row, column, value);
          grid().put_Cell(qx::ui::CellData, row, column, cellKey(ddid, itemClass, itemType));
        }
      });
      if (!folder.isEmpty()) {
        step([&] {
          for (const Node& related : child.childNodes()) {
            if (related.nodeType() != NodeType::Element || related.nodeName() != u"QXRelatedItem") continue;
            for (const Node& link : related.childNodes()) {
              if (link.nodeType() != NodeType::Element || link.nodeName() != u"QXLink") continue;
              qint32 scratch = 0;
              // Columns of a link below a property go straight to the caller's set and its row
              // count is dropped: it forms no block of its own, so it is neither interleaved nor
              // followed by copy markers here.
              ReadQXLink(link, linkIndex, row, folder, errorText, callerSet, scratch, true);
            }
          }
        });
      }
    } else if (name == u"QXLevel") {
      QString nested;
      step([&] { nested = requiredAttribute(child, QStringLiteral("Number")); });
      m_firstInContext = true;
      const qint32 savedCursor = m_rowCursor, savedParent = m_parentRow;
      // Together with the flag above, this puts the first nested item on the item's own row,
      // beside its values.
      m_rowCursor = m_parentRow = baseRow;
      ColumnSet block;
      // The level's own last row: a longer block placed before it must not count as its rows.
      qint32 nestedFirst = 0, nestedLast = 0;
      for (const Node& nestedItem : child.childNodes()) {
        if (nestedItem.nodeType() != NodeType::Element) {
          logItemError("ProcessQXItem", qx::com::TypeMismatch, qx::com::standardDescription(qx::com::TypeMismatch));
          continue;
        }
        ProcessQXItem(reportName, nestedItem, nested, folder, errorText, block, nestedFirst, nestedLast);
      }
      lastRow = std::max(lastRow, nestedLast);
      const qint32 produced = nestedFirst != 0 ? nestedLast - nestedFirst + 1 : 0;
      callerSet.addAll(block);
      // The cursor stays on the lower of the two rows. If the block ended on row 5, the next item
      // starts on row 6 and does not overwrite it.
      m_rowCursor = std::max(m_rowCursor, savedCursor);
      m_parentRow = savedParent;
      afterBlock(block, produced);
    } else if (name == u"QXLink" && !folder.isEmpty()) {
      qint32 produced = 0;
      ColumnSet block;
      step([&] { ReadQXLink(child, linkIndex, row, folder, errorText, block, produced, false); });
      callerSet.addAll(block);
      afterBlock(block, produced);
    }
    m_firstInContext = false;
  }

  // The blocks were placed side by side from baseRow on, and are now multiplied out with the
  // item's own columns as a group of one row. Blocks of 2 and 3 rows give 1 x 2 x 3 = 6 rows, so
  // an item on row 4 ends on row 9.
  if (m_interleaving && !groups.isEmpty()) {
    groups.prepend(own);
    rowCounts.prepend(1);
    step([&] { InterleaveSubreportData(baseRow, groups, rowCounts, qint32(groups.size()), row, false); });
    // The product can be longer than the longest block, so the cursor has to follow or the next
    // item would land inside it.
    if (m_rowCursor > 0 && row > m_rowCursor) m_rowCursor = row;
  }
  if (row > lastRow) lastRow = row;
}

// Loads the sub-report behind a simple link onto the parent's row. The shared loader state is set
// up for the nested load and restored after it; links of another type or without a target are
// passed over uncounted.
void ReportLoader::ReadQXLink(const Node& link, qint32& linkIndex, qint32 parentRow, const QString& folder,
                              QString& errorText, ColumnSet& callerSet, qint32& producedRows, bool fromProperty) {
  const QString typeName = QStringLiteral("xlink:type"), hrefName = QStringLiteral("xlink:href");
  if (!link.hasAttribute(typeName) || !link.hasAttribute(hrefName) || link.getAttribute(typeName) != u"simple")
    return;
  // Counted before the target is checked, so a refused link uses up its number and the later links
  // of the item keep their column keys.
  ++linkIndex;
  const QString href = link.getAttribute(hrefName);
  const QString title = link.getAttribute(QStringLiteral("xlink:title"));
  const LinkedReportPath linked = ResolveLinkedReport(folder, href);
  if (!linked.ok()) {
    writeLogQuietly(QStringLiteral("Display: ReadQXLink: the link \"%1\" is not followed: %2").arg(href, linked.reason));
    return;
  }

  const bool savedNested = m_nested;
  m_nested = true;
  // A sub-report linked directly from an item repeats the item's values through copy markers or
  // interleaving, so the general filling down is turned off for the rest of the top-level load.
  if (!fromProperty) m_fillDownSuppressed = true;
  m_firstInContext = true;
  const qint32 savedCursor = m_rowCursor, savedParent = m_parentRow;
  m_rowCursor = m_parentRow = parentRow;
  // Pushed before the load, because both the building and the lookup of its column keys read the
  // stack.
  m_linkStack << linkIndex;
  // The result is not needed: a failure has been logged and its reason put into errorText, and the
  // parent report goes on with its next part.
  LoadGridFromReportXMLExt2(linked.path, true, title, errorText, false, producedRows, callerSet);
  m_linkStack.removeLast();
  m_rowCursor = std::max(m_rowCursor, savedCursor);
  m_parentRow = savedParent;
  m_nested = savedNested;
}

// Writes markers, not values, because the cells above may themselves still hold markers at this
// point.
void ReportLoader::MarkCopyCells(const ColumnSet& columns, qint32 startRow, qint32 endRow) {
  if (columns.isEmpty()) return;
  qx::ui::Grid& g = grid();
  if (endRow == 0) endRow = g.Rows() - 1;
  if (startRow == 0) startRow = m_parentRow + 1;
  const QList<qint32>& cols = columns.columns();
  for (qint32 r = startRow; r <= endRow; ++r)
    for (qsizetype i = cols.size() - 1; i >= 0; --i)
      if (g.TextMatrix(r, cols[i]).isEmpty()) g.put_TextMatrix(r, cols[i], CopyMarker);
}

// Goes from right to left, so that gaps are filled just where text follows on the right. Below a
// row A, B, C, the row "", "", D becomes A, B, D, while X, "", "" stays as it is. Row 1 is left
// out because the headers lie above it.
void ReportLoader::FillDownParentValues() {
  qx::ui::Grid& g = grid();
  const qint32 rows = g.Rows(), cols = g.Cols();
  for (qint32 r = 2; r < rows; ++r) {
    bool metText = false;
    for (qint32 c = cols - 1; c >= kFirstReportColumn; --c) {
      if (!g.TextMatrix(r, c).isEmpty()) {
        metText = true;
      } else if (metText) {
        g.put_TextMatrix(r, c, g.TextMatrix(r - 1, c));
        g.put_Cell(qx::ui::CellData, r, c, g.Cell(qx::ui::CellData, r - 1, c));
      }
    }
  }
}

// Going down the rows lets a run of copy markers take the same value: "Paris" above two markers
// gives three times "Paris". A marker below a no-value cell finds it already emptied and becomes
// empty too. The cell data is copied with the text, so a repeated cell still names its item.
void ReportLoader::ResolveGridMarkers() {
  qx::ui::Grid& g = grid();
  const qint32 rows = g.Rows(), cols = g.Cols();
  for (qint32 r = 1; r < rows; ++r) {
    for (qint32 c = kFirstReportColumn; c < cols; ++c) {
      const QString text = g.TextMatrix(r, c);
      if (text == NoValueMarker) {
        g.put_TextMatrix(r, c, QString());
      } else if (text == CopyMarker) {
        g.put_TextMatrix(r, c, g.TextMatrix(r - 1, c));
        g.put_Cell(qx::ui::CellData, r, c, g.Cell(qx::ui::CellData, r - 1, c));
      }
    }
  }
}

}  // namespace qx::main
