/*
 * Turns a table of shown texts into separated text, a spreadsheet or printed pages. Both file
 * writers check the target before they write, and failures leave as ComError, so a normal return
 * means the file was committed or closed without error. Printing and preview share one path:
 * setUpPrinter puts the settings on a QPrinter, then paintTable lays the rows out on whatever page
 * that printer reports at that moment. The spreadsheet library is opened on first use, and the
 * outcome is kept for the rest of the run.
 */
#include "platform/ui/grid/GridFiles.h"

#include "platform/com/ComError.h"
#include "platform/com/OnDemandLibrary.h"
#include "platform/ui/ModalDialogs.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>

namespace qx::ui {

using qx::com::ComError;

namespace {

constexpr int kPathFileAccess = 75;
constexpr int kPermissionDenied = 70;

// The two-argument arg() fills both places in one pass, so a "%2" inside the file name is not
// taken for a placeholder. Being noreturn, it lets callers go on without a return after it.
[[noreturn]] void cannotWrite(const QString& fileName, const QString& why) {
  throw ComError(kPathFileAccess, QStringLiteral("Path/File access error: %1 cannot be written (%2).").arg(fileName, why));
}

// A file that is there but may not be written (read-only, or held by another program) is a
// denied permission, which callers tell apart from other failures.
[[noreturn]] void permissionDenied(const QString& fileName) {
  throw ComError(kPermissionDenied, QStringLiteral("Permission denied: %1 cannot be written.").arg(fileName));
}

// A value without special characters comes back unchanged; otherwise a"b becomes "a""b". Line feed
// and carriage return are tested besides rowSep, because a reader may end a row at either of them
// whatever separator was used here.
QString quoted(const QString& value, const QString& colSep, const QString& rowSep) {
  const bool needs = value.contains(colSep) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n')) ||
                     value.contains(QLatin1Char('\r')) || (!rowSep.isEmpty() && value.contains(rowSep));
  if (!needs) return value;
  QString v = value;
  v.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + v + QLatin1Char('"');
}

}  // namespace

QString separatedText(const GridTable& table, const QString& colSep, const QString& rowSep) {
  QString out;
  for (const QStringList& row : table) {
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i) out += colSep;
      out += quoted(row[i], colSep, rowSep);
    }
    // The separator follows the last row too: rows (a, b) and (c) with "," and ";" give "a,b;c;".
    // Rows may differ in length, and an empty table gives an empty text.
    out += rowSep;
  }
  return out;
}

void writeSeparatedFile(const QString& fileName, const GridTable& table, const QString& colSep, const QString& rowSep) {
  const QFileInfo info(fileName);
  // A read-only file is reported as error 70 before anything is opened. A folder of that name
  // passes this test and fails in open() instead, which ends in error 75.
  if (info.exists() && !info.isDir() && !info.isWritable()) permissionDenied(fileName);
  // QSaveFile writes to a temporary file and puts it in the place of the target in commit(), so a
  // failure on the way leaves an existing file as it was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    if (file.error() == QFileDevice::PermissionsError && info.exists()) permissionDenied(fileName);
    cannotWrite(fileName, file.errorString());
  }
  file.write(separatedText(table, colSep, rowSep).toUtf8());
  // A write that failed earlier also shows here, since commit() then refuses to replace the
  // target; that is why the result of write() is not looked at.
  if (!file.commit()) cannotWrite(fileName, file.errorString());
}

bool isPlainNumber(const QString& text) {
  // At most 15 digits stand before the point, because a double keeps 15 significant decimal
  // digits: a 16-digit code stays text and loses none. "-0.5" and "120" match; "007", "+1", "1e5"
  // and ".5" do not.
  static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,15})?$"));
  return number.match(text).hasMatch();
}

namespace {

// libxlsxwriter is opened when a spreadsheet is first written: most runs never write one.
#define QX_XLSX_FUNCTIONS(X)                                                                   \
  X(workbook_new) X(workbook_add_worksheet) X(worksheet_write_number) X(worksheet_write_string) \
  X(workbook_close) X(lxw_strerror)

struct XlsxLibrary {
  QX_XLSX_FUNCTIONS(QX_ON_DEMAND_MEMBER)
  QString error;  // why the library cannot be used; "" when it can
};

// The static is filled once, on the first call, and a failed opening is kept as well: later calls
// return the same error without trying again.
const XlsxLibrary& xlsxLibrary() {
  static const XlsxLibrary library = qx::com::openOnDemand<XlsxLibrary>(
      QX_XLSXWRITER_SONAME, [](qx::com::OnDemandLibrary& library, XlsxLibrary& table) { QX_XLSX_FUNCTIONS(QX_ON_DEMAND_RESOLVE) });
  return library;
}

}  // namespace

void writeSpreadsheet(const QString& fileName, const GridTable& table) {
  // The library writes the file only when the workbook closes; a folder that is not there or
  // not writable is seen first, so that the message names the cause.
  const QFileInfo info(fileName);
  if (!info.absoluteDir().exists()) cannotWrite(fileName, QStringLiteral("no such folder"));
  if (info.exists() && !info.isWritable()) permissionDenied(fileName);
  const XlsxLibrary& xlsx = xlsxLibrary();
  if (!xlsx.error.isEmpty()) cannotWrite(fileName, xlsx.error);
  const QByteArray path = QFile::encodeName(fileName);
  lxw_workbook* book = xlsx.workbook_new(path.constData());
  if (!book) cannotWrite(fileName, QStringLiteral("no workbook"));
  lxw_worksheet* sheet = xlsx.workbook_add_worksheet(book, nullptr);
  constexpr int kMaxChars = 32767;  // the longest text a spreadsheet cell holds
  // Rows and columns past the limits of the sheet format are left out without an error.
  for (qsizetype r = 0; r < table.size() && r < LXW_ROW_MAX; ++r) {
    for (qsizetype c = 0; c < table[r].size() && c < LXW_COL_MAX; ++c) {
      const QString& value = table[r][c];
      // Empty values write no cell, but the others keep their own row and column, so gaps stay in
      // place.
      if (value.isEmpty()) continue;
      if (isPlainNumber(value)) {
        xlsx.worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value.toDouble(), nullptr);
      } else {
        // The cut is made on the QString, before the conversion, so it counts UTF-16 units rather
        // than UTF-8 bytes.
        const QByteArray text = value.left(kMaxChars).toUtf8();
        xlsx.worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr);
      }
    }
  }
  // Closing writes the file and also frees the workbook, even when it fails, so neither book nor
  // sheet may be used after this.
  const lxw_error rc = xlsx.workbook_close(book);
  if (rc != LXW_NO_ERROR) cannotWrite(fileName, QString::fromUtf8(xlsx.lxw_strerror(rc)));
}

namespace {

// The printer's page set up as the settings say.
void setUpPrinter(QPrinter& printer, const PrintSettings& settings) {
  printer.setDocName(settings.docName);
  printer.setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (settings.marginH >= 0 || settings.marginV >= 0) {
    // A point is 20 twips: a margin of 720 gives 36 points. marginH serves left and right, marginV
    // top and bottom.
    const double h = std::max(0, settings.marginH) / 20.0, v = std::max(0, settings.marginV) / 20.0;  // points
    printer.setPageMargins(QMarginsF(h, v, h, v), QPageLayout::Point);
  }
}

void paintTable(QPrinter& printer, const GridTable& table, const QList<int>& widths, int headerRows, const QFont& font) {
  QPainter painter;
  if (!painter.begin(&printer))
    throw ComError(kPathFileAccess, QStringLiteral("The grid cannot be printed: the printer did not start."));
  painter.setFont(font);
  // Screen pixels to printer units.
  const double scale = printer.logicalDpiX() / 96.0;
  // The paint area is moved to start at 0,0, because a painter on the printer counts from the
  // corner of that area and not from the edge of the paper.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution()).translated(
      -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
  // The text height plus 4 screen pixels. At 1200 dpi scale is 12.5, so that is 50 printer units,
  // and a column 100 pixels wide takes 1250.
  const int lineHeight = painter.fontMetrics().height() + int(4 * scale);
  auto drawRow = [&](const QStringList& cells, int y) {
    int x = 0;
    // Cells without a width in widths are not drawn.
    for (qsizetype c = 0; c < cells.size() && c < widths.size(); ++c) {
      const int w = int(widths[c] * scale);
      const QRect cell(x, y, w, lineHeight);
      painter.drawRect(cell);
      painter.drawText(cell.adjusted(int(2 * scale), 0, -int(2 * scale), 0), Qt::AlignVCenter | Qt::AlignLeft,
                       cells[c]);
      x += w;
    }
  };
  int y = 0;
  for (int r = 0; r < headerRows && r < table.size(); ++r, y += lineHeight) drawRow(table[r], y);
  for (qsizetype r = headerRows; r < table.size(); ++r) {
    // The test comes before drawing, so a row is never split over two pages. The header rows are
    // drawn again first and move y down; getting here means the table has more than headerRows
    // rows, so table[h] exists.
    if (y + lineHeight > page.height()) {
      printer.newPage();
      y = 0;
      for (int h = 0; h < headerRows; ++h, y += lineHeight) drawRow(table[h], y);
    }
    drawRow(table[r], y);
    y += lineHeight;
  }
  painter.end();
}

}  // namespace

bool printTable(const GridTable& table, const QList<int>& widths, int headerRows, const QFont& font,
                const PrintSettings& settings) {
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer, settings);
  // A PDF file name takes precedence over showDialog: no dialog is shown then.
  if (!settings.pdfFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(settings.pdfFile);
  } else if (settings.showDialog) {
    QPrintDialog dialog(&printer, settings.owner);
    // The dialog works on the same printer, so paintTable, which reads the page afterwards,
    // follows what the user chose there.
    if (showModal(&dialog, settings.owner) != QDialog::Accepted) return false;
  }
  paintTable(printer, table, widths, headerRows, font);
  return true;
}

void previewTable(const GridTable& table, const QList<int>& widths, int headerRows, const QFont& font,
                  const PrintSettings& settings) {
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer, settings);
  QPrintPreviewDialog dialog(&printer, settings.owner);
  // The preview may ask for its pages more than once, for instance after a change of orientation,
  // and each time the whole table is painted afresh. The lambda holds references to the arguments,
  // which stay valid while showModal runs.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&](QPrinter* shown) { paintTable(*shown, table, widths, headerRows, font); });
  showModal(&dialog, settings.owner);
}

}  // namespace qx::ui
