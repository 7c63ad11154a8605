#pragma once
// The grid's files: separated-value texts, spreadsheets (.xlsx) and printing of a table of
// shown texts. Write failures raise error 75 (path/file access) with the file's name.
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace qx::ui {

using GridTable = QList<QStringList>;

// One line per row; a value holding a separator, a quote or a line break is quoted (quotes
// doubled) so that it stays in its cell when read back.
QString separatedText(const GridTable& table, const QString& colSep, const QString& rowSep);
void writeSeparatedFile(const QString& fileName, const GridTable& table, const QString& colSep, const QString& rowSep);
// One sheet; plain decimal numbers become numeric cells, everything else text cells: a value
// is never written as a formula.
void writeSpreadsheet(const QString& fileName, const GridTable& table);
// Whether a text is written as a number (no leading zeros, no signs but a leading minus).
bool isPlainNumber(const QString& text);

struct PrintSettings {
  QString docName;
  bool showDialog = false;
  bool landscape = false;
  int marginH = -1, marginV = -1;  // twips, -1 the printer's default
  QString pdfFile;                 // not empty: a PDF file instead of a printer
  QWidget* owner = nullptr;
};
// Prints the table with its first headerRows rows repeated on every page; columns keep the
// widths given (pixels on screen). False when the user cancelled the dialog.
bool printTable(const GridTable& table, const QList<int>& widths, int headerRows, const QFont& font,
                const PrintSettings& settings);
// The same pages in a print preview window, from which the user may print them (pdfFile and
// showDialog are not read).
void previewTable(const GridTable& table, const QList<int>& widths, int headerRows, const QFont& font,
                  const PrintSettings& settings);

}  // namespace qx::ui
