// Saving output windows to files: each filter of the grid's save dialog read back by readers of
// the test's own (comma- and tab-separated text, the list-separator text, the spreadsheet
// unzipped), logs as RTF and plain text, the grid's clip separators after a failing save, and
// the messages of failed saves. The save dialog is the real one, answered through the
// modal-dialog service.
#include "main/display/tests/DisplayTestSupport.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/richtext/RichText.h"
#include "platform/win/MessageBox.h"
#include "testsupport/ZipEntry.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>


#include <gtest/gtest.h>

#include <optional>

namespace qx::main::test {
namespace {

using Table = QList<QStringList>;

// Separated text: quoted fields may hold separators, doubled quotes and line breaks.
Table readSeparated(const QString& text, QChar colSep, const QString& rowSep) {
  Table rows;
  QStringList row;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (quoted) {
      if (ch != QLatin1Char('"')) field += ch;
      else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) field += text[++i];
      else quoted = false;
    } else if (ch == QLatin1Char('"')) {
      quoted = true;
    } else if (ch == colSep) {
      row << field;
      field.clear();
    } else if (text.mid(i, rowSep.size()) == rowSep) {
      row << field;
      rows << row;
      row.clear();
      field.clear();
      i += rowSep.size() - 1;
    } else {
      field += ch;
    }
  }
  if (!field.isEmpty() || !row.isEmpty()) rows << (row << field);
  return rows;
}

using qx::test::zipEntry;

// The first sheet of a spreadsheet file as rows of texts (shared strings resolved).
Table readSpreadsheet(const QString& path) {
  QStringList shared;
  QXmlStreamReader strings(zipEntry(path, "xl/sharedStrings.xml"));
  while (!strings.atEnd())
    if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t") shared << strings.readElementText();
  Table rows;
  QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
  bool isString = false;
  QString ref;
  while (!sheet.atEnd()) {
    if (sheet.readNext() != QXmlStreamReader::StartElement) continue;
    if (sheet.name() == u"c") {
      ref = sheet.attributes().value(QStringLiteral("r")).toString();
      isString = sheet.attributes().value(QStringLiteral("t")) == u"s";
    } else if (sheet.name() == u"v") {
      const QString v = sheet.readElementText();
      const int row = ref.mid(1).toInt() - 1, col = ref.at(0).unicode() - 'A';
      while (rows.size() <= row) rows << QStringList();
      while (rows[row].size() <= col) rows[row] << QString();
      rows[row][col] = isString ? shared.value(v.toInt()) : v;
    }
  }
  return rows;
}

QString fileText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Answers the next save dialog: the filter at `filterIndex` (1-based) and the name typed.
void answerSaveDialog(int filterIndex, const QString& path, QStringList* filtersSeen = nullptr) {
  qx::ui::onNextModalDialog([=](QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(fd, nullptr);
    if (filtersSeen) *filtersSeen = fd->nameFilters();
    fd->selectNameFilter(fd->nameFilters().value(filterIndex - 1));
    fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
  });
}

void cancelSaveDialog() {
  qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
}

// A form whose file writers fail with a chosen error.
class FailingDisplay : public frmDisplay {
 public:
  std::optional<qx::com::ComError> failure;
  QString separatorsDuringSave;

 protected:
  void writeTextFile(const QString& fileName, qint32 kind) override {
    if (failure) throw *failure;
    frmDisplay::writeTextFile(fileName, kind);
  }
  void writeGridFile(const QString& fileName, qint32 kind, const QVariant& options) override {
    separatorsDuringSave = fgGrid()->ClipSeparators();
    if (failure) throw *failure;
    frmDisplay::writeGridFile(fileName, kind, options);
  }
};

class DisplaySaveTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    qx::win::MessageBoxService::reset();
  }
  void TearDown() override {
    qx::ui::clearModalHandlers();
    qx::win::MessageBoxService::reset();
    DisplayTest::TearDown();
  }
  // A title row and two rows, one with texts that need quoting.
  static void fill(frmDisplay& form) {
    form.setDisplayType(frmDisplay::GridWindow);
    qx::ui::Grid* g = form.fgGrid();
    g->setRows(3);
    g->setCols(3);
    g->setFixedCols(0);
    const Table cells = {{QStringLiteral("Name"), QStringLiteral("Note"), QStringLiteral("Size")},
                         {QStringLiteral("Customer"), QStringLiteral("a, \"b\"\tc"), QStringLiteral("12")},
                         {QStringLiteral("Order"), QString(), QStringLiteral("7")}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) g->put_TextMatrix(r, c, cells[r][c]);
  }
  static Table expected() {
    return {{QStringLiteral("Name"), QStringLiteral("Note"), QStringLiteral("Size")},
            {QStringLiteral("Customer"), QStringLiteral("a, \"b\"\tc"), QStringLiteral("12")},
            {QStringLiteral("Order"), QString(), QStringLiteral("7")}};
  }
  static QList<qx::win::MessageBoxRecord> boxes() { return qx::win::MessageBoxService::recorded(); }
};

TEST_F(DisplaySaveTest, GridSavedForEachFilterIndexReadsBack) {
  QTemporaryDir dir;
  const QString list = frmDisplay::listSeparator();
  ASSERT_FALSE(list.isEmpty());
  struct Case {
    int filterIndex;
    const char* name;
    std::function<Table(const QString&)> read;
  };
  const Case cases[] = {
      {1, "a.csv", [](const QString& p) { return readSeparated(fileText(p), QLatin1Char(','), QStringLiteral("\r\n")); }},
      {2, "b.txt", [](const QString& p) { return readSeparated(fileText(p), QLatin1Char('\t'), QStringLiteral("\r\n")); }},
      // Rows end at a carriage return (the grid writes CR LF for it).
      {3, "c.txt", [&](const QString& p) { return readSeparated(fileText(p), list.at(0), QStringLiteral("\r")); }},
      // The spreadsheet whatever extension the name has.
      {4, "d.dat", [](const QString& p) { return readSpreadsheet(p); }},
      {5, "e.any", [](const QString& p) { return readSeparated(fileText(p), QLatin1Char('\t'), QStringLiteral("\r\n")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filterIndex);
    frmDisplay form;
    fill(form);
    form.fgGrid()->setClipSeparators(QStringLiteral("|#"));
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    QStringList filters;
    answerSaveDialog(c.filterIndex, path, &filters);
    form.CommandBars_Execute(frmDisplay::CmdSave);
    EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
    EXPECT_EQ(filters.size(), 5);
    ASSERT_TRUE(QFile::exists(path));
    Table read = c.read(path);
    if (c.filterIndex == 3) {
      // Every row ends at a carriage return (the grid's writer follows it with a line feed).
      QString text = fileText(path);
      EXPECT_EQ(text.count(QLatin1Char('\r')), 3);
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
      read = readSeparated(text, list.at(0), QStringLiteral("\r"));
      EXPECT_TRUE(text.startsWith(QStringLiteral("Name") + list.at(0) + QStringLiteral("Note")));
    }
    if (c.filterIndex == 4) {
      Table e = expected();
      e[2][1] = QString();
      // Empty cells are not written to a sheet.
      EXPECT_EQ(read.value(0), e[0]);
      EXPECT_EQ(read.value(1), e[1]);
      EXPECT_EQ(read.value(2).value(0), QStringLiteral("Order"));
      EXPECT_EQ(read.value(2).value(2), QStringLiteral("7"));
    } else {
      EXPECT_EQ(read, expected());
    }
    EXPECT_EQ(form.fgGrid()->ClipSeparators(), QStringLiteral("|#")) << "the grid's separators come back";
    EXPECT_TRUE(boxes().isEmpty());
  }
}

// The row headers of a result grid (a fixed column without text) are not written: the file
// holds the grid's columns only; a fixed column with text is kept.
TEST_F(DisplaySaveTest, EmptyRowHeadersAreNotWritten) {
  QTemporaryDir dir;
  for (const bool headed : {false, true}) {
    SCOPED_TRACE(headed);
    frmDisplay form;
    fill(form);
    qx::ui::Grid* g = form.fgGrid();
    g->setCols(4);
    g->put_ColPosition(3, 0);  // the new, empty column first
    g->setFixedCols(1);
    if (headed) g->put_TextMatrix(1, 0, QStringLiteral("1"));
    const QString path = dir.filePath(headed ? QStringLiteral("headed.csv") : QStringLiteral("plain.csv"));
    answerSaveDialog(1, path);
    form.CommandBars_Execute(frmDisplay::CmdSave);
    Table e = expected();
    if (headed)
      for (int r = 0; r < e.size(); ++r) e[r].prepend(r == 1 ? QStringLiteral("1") : QString());
    EXPECT_EQ(readSeparated(fileText(path), QLatin1Char(','), QStringLiteral("\r\n")), e);
    EXPECT_FALSE(g->ColHidden(0)) << "the column is shown again";
  }
}

TEST_F(DisplaySaveTest, CancelledSaveWritesNothing) {
  QTemporaryDir dir;
  frmDisplay form;
  fill(form);
  cancelSaveDialog();
  form.CommandBars_Execute(frmDisplay::CmdSave);
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DisplaySaveTest, LogSavedAsRtfOrPlainTextByItsName) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    bool rtf;
  };
  for (const Case c : {Case{"a.rtf", true}, Case{"a.txt", false}, Case{"noextension", false}}) {
    SCOPED_TRACE(c.name);
    frmDisplay log;
    log.RTFBox()->setTextRTF(QStringLiteral("{\\rtf1\\ansi {\\b Bold} line}"));
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    answerSaveDialog(1, path);
    log.CommandBars_Execute(frmDisplay::CmdSave);
    // A name without extension gets none added beyond what the user typed... or the default.
    QString written = path;
    if (!QFile::exists(written)) written = path + QStringLiteral(".txt");
    ASSERT_TRUE(QFile::exists(written));
    const QString text = fileText(written);
    EXPECT_EQ(text.startsWith(QStringLiteral("{\\rtf")), c.rtf) << text.toStdString();
    if (!c.rtf) {
      EXPECT_EQ(text.trimmed(), QStringLiteral("Bold line"));
    }
    // Read again as RTF, the bold run survives.
    if (c.rtf) {
      frmDisplay again;
      again.RTFBox()->LoadFile(written, 0);
      EXPECT_EQ(again.RTFBox()->Text(), QStringLiteral("Bold line"));
    }
  }
}

TEST_F(DisplaySaveTest, FailedSavesSayWhyAndRestoreTheSeparators) {
  QTemporaryDir dir;
  struct Case {
    bool grid;
    int filterIndex;
    int number;
    QString message;
  };
  const QString held = LocalString(818);
  ASSERT_FALSE(held.isEmpty());
  const Case cases[] = {
      {true, 3, 70, held},
      {true, 1, 75, QStringLiteral("Path/File access error: disk full")},
      {false, 1, 70, held},
      {false, 2, 5, QStringLiteral("Invalid procedure call or argument")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    qx::win::MessageBoxService::reset();
    FailingDisplay form;
    if (c.grid) fill(form);
    form.fgGrid()->setClipSeparators(QStringLiteral("|#"));
    form.failure = qx::com::ComError(c.number, c.number == 75 ? c.message : QString());
    answerSaveDialog(c.filterIndex, dir.filePath(QStringLiteral("x.txt")));
    form.CommandBars_Execute(frmDisplay::CmdSave);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].request.text, c.message);
    EXPECT_EQ(shown[0].request.style & 0x70, qx::win::vbExclamation);
    if (c.grid && c.filterIndex == 3) {
      EXPECT_EQ(form.separatorsDuringSave, frmDisplay::listSeparator() + QStringLiteral("\r"));
    }
    EXPECT_EQ(form.fgGrid()->ClipSeparators(), QStringLiteral("|#"));
  }
  // A real failure: a folder that is not there.
  frmDisplay form;
  fill(form);
  qx::win::MessageBoxService::reset();
  QDir(dir.path()).mkdir(QStringLiteral("gone"));
  answerSaveDialog(1, dir.filePath(QStringLiteral("gone/x.csv")));
  QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively();
  form.CommandBars_Execute(frmDisplay::CmdSave);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].request.text.contains(QStringLiteral("x.csv"))) << shown[0].request.text.toStdString();
}

}  // namespace
}  // namespace qx::main::test
