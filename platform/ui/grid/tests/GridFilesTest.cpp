// The grid's files read back by readers of their own: separated texts by a small RFC 4180
// reader, spreadsheets unzipped with libzip and read through the XML layer; printing to PDF;
// write failures.
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridFiles.h"

#include "platform/com/ComError.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "testsupport/ZipEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>


#include <gtest/gtest.h>

// Each test builds the same small grid of awkward texts, has the grid write it to a temporary
// folder, and reads the result back without the grid's help. The expected texts come from the grid
// itself after all changes, so a test compares what the grid holds with what an outside reader
// finds. Separated files go through readSeparated, while spreadsheets are taken apart entry by
// entry and queried as XML. Printing is checked only by the head and size of the file, and failed
// saves by the error raised and the folder left empty. PrintTo makes failure messages show strings
// as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qx::ui;
using qx::com::ComError;
using qx::com::Ptr;

namespace {

// Reads separated text: quoted fields may hold separators, doubled quotes and line breaks.
QList<QStringList> readSeparated(const QString& text, QChar colSep, const QString& rowSep) {
  QList<QStringList> rows;
  QStringList row;
  QString field;
  // any tells whether the current row has begun. It keeps a final row separator from adding an
  // empty row, while a text ending in a column separator still gets its last, empty field.
  bool inQuotes = false, any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (inQuotes) {
      if (ch == QLatin1Char('"')) {
        // Two quotes in a row inside a quoted field stand for one, so "say ""hi""" reads as say
        // "hi". The extra step skips the second quote, which would otherwise close the field.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          field += ch;
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        field += ch;
      }
      continue;
    }
    if (ch == QLatin1Char('"')) {
      inQuotes = true;
      any = true;
    } else if (ch == colSep) {
      row << field;
      field.clear();
      any = true;
    } else if (text.mid(i, rowSep.size()) == rowSep) {
      row << field;
      rows << row;
      row.clear();
      field.clear();
      any = false;
      // The loop's own increment takes the last step: for "\r\n" this adds 1, for "|" it adds 0.
      i += rowSep.size() - 1;
    } else {
      field += ch;
      any = true;
    }
  }
  // The last row may end without a row separator, so what has been gathered is added here.
  if (any) rows << (row << field);
  return rows;
}

using qx::test::zipEntry;

// Twelve texts fill the four rows of three cells under the header exactly once. Between them they
// hold the separators of all three text kinds, so a writer that leaves out the quoting splits a
// cell and fails the comparison.
const QStringList kTricky = {
    QStringLiteral("plain"),     QStringLiteral("with, comma"),   QStringLiteral("say \"hi\""),
    QStringLiteral("two\nlines"), QStringLiteral("tab\there"),    QStringLiteral("semi;colon|bar"),
    QStringLiteral("=1+2"),      QStringLiteral("\"quoted\""),    QStringLiteral(""),
    QStringLiteral("Zürich €"),  QStringLiteral("cr\r\nlf"),      QStringLiteral("42"),
};

// Row 0 holds H0 to H2 and the rows below take kTricky in order: row 2, column 1 gives (2 - 1) * 3
// + 1 = 4, the text with the tab. Tests overwrite cells by position, so a change of order or size
// here changes what they cover.
Ptr<Grid> trickyGrid() {
  auto g = qx::com::makePtr<Grid>();
  g->setCols(3);
  g->setRows(5);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) g->put_TextMatrix(r, c, r == 0 ? QStringLiteral("H%1").arg(c) : kTricky[((r - 1) * 3 + c) % kTricky.size()]);
  return g;
}

// Goes over every row and column, fixed and hidden ones too, so that the result can be indexed by
// the grid's own row and column numbers.
QList<QStringList> gridTexts(Grid* g) {
  QList<QStringList> out;
  for (int r = 0; r < g->Rows(); ++r) {
    QStringList row;
    for (int c = 0; c < g->Cols(); ++c) row << g->TextMatrix(r, c);
    out << row;
  }
  return out;
}

TEST(GridFiles, SeparatedKindsReadBackEqual) {
  QTemporaryDir dir;
  auto g = trickyGrid();
  // Kind 5 takes its separators from here, the first character between columns and the second
  // between rows, so this must come before the save.
  g->setClipSeparators(QStringLiteral(";|"));
  struct Case {
    int kind;
    QChar col;
    QString row;
  };
  const Case cases[] = {{3, QLatin1Char(','), QStringLiteral("\r\n")},
                        {4, QLatin1Char('\t'), QStringLiteral("\r\n")},
                        {5, QLatin1Char(';'), QStringLiteral("|")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString path = dir.filePath(QStringLiteral("out%1.txt").arg(c.kind));
    g->SaveGrid(path, c.kind);
    QFile f(path);
    // Opened without text mode, so that "\r\n" reaches the reader as written and can be matched as
    // the row separator.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(readSeparated(QString::fromUtf8(f.readAll()), c.col, c.row), gridTexts(g.get()));
  }
}

TEST(GridFiles, VisibleOptionsLeaveHiddenCellsOut) {
  QTemporaryDir dir;
  auto g = trickyGrid();
  g->setFixedCols(1);
  g->put_ColHidden(1, true);
  g->put_RowHidden(2, true);
  struct Case {
    QVariant options;
    QList<int> rows, cols;
  };
  // Row 2 and column 1 are hidden; row 0 and column 0 are fixed. "vf" drops only the hidden ones,
  // and the number 3 gives the same result. "v" alone drops the fixed ones as well, and no options
  // write everything, hidden cells included.
  const Case cases[] = {
      {QStringLiteral("vf"), {0, 1, 3, 4}, {0, 2}},
      {3, {0, 1, 3, 4}, {0, 2}},
      {QStringLiteral("v"), {1, 3, 4}, {2}},
      {QVariant(), {0, 1, 2, 3, 4}, {0, 1, 2}},
  };
  const auto all = gridTexts(g.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.toString().toStdString());
    // All cases save to one path, so a save must also replace the longer or shorter file of the
    // case before.
    const QString path = dir.filePath(QStringLiteral("v.csv"));
    g->SaveGrid(path, 3, c.options);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QStringList> expected;
    for (int r : c.rows) {
      QStringList row;
      for (int col : c.cols) row << all[r][col];
      expected << row;
    }
    EXPECT_EQ(readSeparated(QString::fromUtf8(f.readAll()), QLatin1Char(','), QStringLiteral("\r\n")), expected);
  }
}

TEST(GridFiles, SpreadsheetHoldsTextsAndNumbersNeverFormulas) {
  QTemporaryDir dir;
  auto g = trickyGrid();
  // Row 4 now reads -3.25, 007, 42: two numbers around a text that only looks like one. In the
  // sheet these are cells A5, B5 and C5.
  g->put_TextMatrix(4, 0, QStringLiteral("-3.25"));
  g->put_TextMatrix(4, 1, QStringLiteral("007"));  // an id, not a number
  const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
  g->SaveGrid(path, 6, QStringLiteral("vf"));
  const QByteArray sheetXml = zipEntry(path, "xl/worksheets/sheet1.xml");
  const QByteArray stringsXml = zipEntry(path, "xl/sharedStrings.xml");
  ASSERT_FALSE(sheetXml.isEmpty());
  ASSERT_FALSE(stringsXml.isEmpty());
  qx::xml::Document sheet = qx::xml::Document::create(), strings = qx::xml::Document::create();
  // An XPath name without a prefix matches only elements in no namespace, so the queries below
  // need m bound to the sheet's namespace in both documents.
  const QString ns = QStringLiteral("xmlns:m='http://schemas.openxmlformats.org/spreadsheetml/2006/main'");
  ASSERT_TRUE(sheet.loadXML(QString::fromUtf8(sheetXml)));
  ASSERT_TRUE(strings.loadXML(QString::fromUtf8(stringsXml)));
  sheet.setProperty(QStringLiteral("SelectionNamespaces"), ns);
  strings.setProperty(QStringLiteral("SelectionNamespaces"), ns);
  // String cells hold a position in this list, so the items must stay in document order.
  QStringList shared;
  const qx::xml::NodeList si = strings.selectNodes(QStringLiteral("//m:si"));
  for (int i = 0; i < si.length(); ++i) shared << si.item(i).text();
  // The text "=1+2" must arrive as a string; a formula element anywhere in the sheet fails the
  // test.
  EXPECT_EQ(sheet.getElementsByTagName(QStringLiteral("f")).length(), 0);
  // Every cell: (reference, kind, value).
  QMap<QString, QPair<QString, QString>> cells;
  const qx::xml::NodeList cs = sheet.selectNodes(QStringLiteral("//m:c"));
  for (int i = 0; i < cs.length(); ++i) {
    const qx::xml::Node c = cs.item(i);
    const QString v = c.selectSingleNode(QStringLiteral("m:v")).text();
    const bool isString = c.getAttribute(QStringLiteral("t")) == QLatin1String("s");
    cells[c.getAttribute(QStringLiteral("r"))] = {isString ? QStringLiteral("s") : QStringLiteral("n"),
                                                  isString ? shared.value(v.toInt()) : v};
  }
  const auto texts = gridTexts(g.get());
  for (int r = 0; r < g->Rows(); ++r) {
    for (int c = 0; c < g->Cols(); ++c) {
      const QString ref = QString(QChar('A' + c)) + QString::number(r + 1);
      SCOPED_TRACE(ref.toStdString());
      // An empty text must have no cell in the sheet at all, not a cell with an empty value.
      if (texts[r][c].isEmpty()) {
        EXPECT_FALSE(cells.contains(ref));
        continue;
      }
      const bool number = texts[r][c] == QLatin1String("42") || texts[r][c] == QLatin1String("-3.25");
      EXPECT_EQ(cells[ref].first, number ? QStringLiteral("n") : QStringLiteral("s"));
      // Numbers are compared by value, so their written form may differ from the grid's text.
      if (number)
        EXPECT_DOUBLE_EQ(cells[ref].second.toDouble(), texts[r][c].toDouble());
      else
        EXPECT_EQ(cells[ref].second, texts[r][c]);
    }
  }
}

TEST(GridFiles, PrintToPdfGivesAFile) {
  QTemporaryDir dir;
  auto g = trickyGrid();
  g->setRows(120);  // more than a page
  const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
  // PrintGrid is given no path, so the target must be set before the call.
  g->setPrintToFile(pdf);
  g->PrintGrid(QStringLiteral("Results"), false);
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Every PDF file starts with these characters. Neither the page count nor the printed texts are
  // checked.
  EXPECT_TRUE(f.read(5).startsWith("%PDF"));
  EXPECT_GT(f.size(), 1000);
}

TEST(GridFiles, UnwritableFilesRaisePathFileAccess) {
  QTemporaryDir dir;
  auto g = trickyGrid();
  // A missing folder, a place where no file can be made (even by root), a folder's own name.
  const QString targets[] = {dir.filePath(QStringLiteral("missing/x")), QStringLiteral("/proc/qx-grid.csv"), dir.path()};
  for (const QString& target : targets) {
    for (int kind : {3, 4, 5, 6}) {
      SCOPED_TRACE(QStringLiteral("%1 kind %2").arg(target).arg(kind).toStdString());
      try {
        g->SaveGrid(target, kind);
        // Reached only when the save returns without raising; the failure is noted and the
        // remaining kinds and targets still run.
        ADD_FAILURE() << "no error";
      } catch (const ComError& e) {
        EXPECT_TRUE(e.number() == 75 || e.number() == 70) << e.number();
        EXPECT_TRUE(e.description().contains(target)) << e.description().toStdString();
      }
    }
  }
  // A failed save must not leave a partly written file in the folder either.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

}  // namespace
