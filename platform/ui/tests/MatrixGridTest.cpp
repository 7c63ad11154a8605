// The matrix grid over a source held in memory: the load document, the cells shown and marked
// (stored through the source, refused when read-only or when the source refuses), rows and
// columns switched and added, export and print.
#include "platform/ui/MatrixGrid.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/StandInControls.h"
#include "platform/ui/UserControls.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qx::ui {
namespace {

// Matrix 7: systems down the side, tasks across, ERP supports Ship.
struct MemorySource : MatrixSource {
  // The state is static because the factory makes a new MemorySource whenever it is asked, and the
  // tests read and change the state without holding one. Each pair is (row id, column id), so {2,
  // 11} is ERP with Ship. The values outlive a test, which is why SetUp sets all four again.
  static inline QSet<QPair<qint32, qint32>> related;
  static inline QStringList calls;
  static inline bool refuse = false;
  // The id of the copy made by saveAs, or 0 before that. load accepts it beside 7, so the grid can
  // open the copy once it is saved.
  static inline qint32 saved = 0;

  bool load(qint32 id, MatrixData* matrix, QString* error) override {
    calls << QStringLiteral("load %1").arg(id);
    if (id != 7 && id != saved) {
      *error = QStringLiteral("no matrix %1").arg(id);
      return false;
    }
    matrix->id = id;
    matrix->title = id == 7 ? QStringLiteral("Systems x Tasks") : QStringLiteral("Copy");
    matrix->rows = {{1, "CRM"}, {2, "ERP"}};
    matrix->columns = {{10, "Order"}, {11, "Ship"}, {12, "Bill"}};
    // A QSet has no fixed order, so the cells arrive in any order and no test may depend on it.
    for (const auto& pair : related) matrix->cells.append(pair);
    return true;
  }
  // Row and column are item ids, not positions in the grid. The call is logged before the refusal
  // is looked at, so a refused attempt also shows up in calls while related stays as it was.
  bool setRelated(qint32 id, qint32 row, qint32 column, bool on, QString* error) override {
    calls << QStringLiteral("%1 %2 %3 %4").arg(on ? "relate" : "unrelate").arg(id).arg(row).arg(column);
    if (refuse) {
      *error = QStringLiteral("The item is locked.");
      return false;
    }
    if (on) related.insert({row, column});
    else related.remove({row, column});
    return true;
  }
  // The copy has the fixed id 70 and shares related with matrix 7. The name goes only into calls,
  // because load gives the copy its own title.
  bool saveAs(qint32, const QString& name, qint32* newId, QString*) override {
    calls << "saveAs " + name;
    *newId = saved = 70;
    return true;
  }
};

class MatrixGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemorySource::related = {{2, 11}};
    MemorySource::calls.clear();
    MemorySource::refuse = false;
    MemorySource::saved = 0;
    // The factory is shared by the whole program, so the one in place before is kept for TearDown
    // to put back.
    previous = setMatrixSourceFactory([] { return std::make_unique<MemorySource>(); });
    qx::win::MessageBoxService::reset();
    PromptService::reset();
  }
  void TearDown() override {
    // This also undoes the null factory that one of the tests installs halfway through.
    setMatrixSourceFactory(previous);
    PromptService::reset();
  }
  // Gives back the code of LoadMatrix2. The id the grid reports comes back through a QVariant
  // argument and is passed on only when the caller asks for it.
  qint32 load(MatrixGrid& grid, QString doc, bool readOnly = false, QVariant* id = nullptr) {
    QVariant returned, flag = readOnly;
    const qint32 code = grid.LoadMatrix2(doc, {}, {}, {}, returned, flag);
    if (id) *id = returned;
    return code;
  }
  // The grid's cells as rows of text, headers first.
  static QStringList cells(const MatrixGrid& grid) {
    // The corner above the row titles is an empty field, so the header line starts with the
    // separator: "|Order|Ship|Bill". A marked cell is an X, as in "ERP||X|".
    QStringList out;
    for (const QStringList& row : grid.model()->table()) out << row.join(u'|');
    return out;
  }
  MatrixSourceFactory previous;
};

TEST_F(MatrixGridTest, TheProgramsGridIsRegisteredUnderItsProgId) {
  QWidget host;
  QWidget* control = addUserControl(&host, QLatin1String(kMatrixGridProgId), QStringLiteral("QXAddinControl"));
  ASSERT_TRUE(qobject_cast<MatrixGrid*>(userControlObject(control)));
  // The ProgID is read by name through the dispatch layer, so the property has to be reachable
  // under just this spelling.
  EXPECT_EQ(qx::com::get(userControlObject(control), "ProgID").toString(), QLatin1String(kMatrixGridProgId));
}

TEST_F(MatrixGridTest, TheDocumentNamesTheMatrix) {
  struct Case {
    const char* doc;
    qint32 code;
    const char* error;
  };
  // An empty QXMatrixDDID gives way to QXFileID, and the root element counts as well as the
  // attribute: Other with a good id is refused. Id 8 is well formed but unknown to the source, so
  // it ends as kMatrixNotRead; 'x' is no number and ends as kMatrixBadDocument.
  const Case cases[] = {
      {"<QXFile QXMatrixDDID='7' />", MatrixGrid::kMatrixLoaded, ""},
      {"<QXFile QXMatrixDDID='' QXFileID='7'/>", MatrixGrid::kMatrixLoaded, ""},
      {"<QXMatrix QXMatrixID='7'/>", MatrixGrid::kMatrixLoaded, ""},
      {"<QXFile QXMatrixDDID='8' />", MatrixGrid::kMatrixNotRead, "no matrix 8"},
      {"<QXFile QXMatrixDDID='x' />", MatrixGrid::kMatrixBadDocument, "The matrix load document names no matrix."},
      {"<Other QXMatrixID='7'/>", MatrixGrid::kMatrixBadDocument, "The matrix load document names no matrix."},
      {"not xml", MatrixGrid::kMatrixBadDocument, "The matrix load document names no matrix."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    // Each case gets its own grid, so the title, the cells and the error text cannot come from the
    // case before.
    MatrixGrid grid;
    QVariant id;
    const qint32 code = load(grid, c.doc, false, &id);
    EXPECT_EQ(code, c.code);
    if (code == MatrixGrid::kMatrixLoaded) {
      EXPECT_EQ(id.toString(), "7");
      EXPECT_EQ(grid.matrixTitle(), "Systems x Tasks");
      EXPECT_TRUE(grid.cellMatrixDisplayed());
    } else {
      // The text is asked of the same grid that failed, since for kMatrixNotRead it is the one the
      // source handed to that load.
      EXPECT_EQ(grid.getErrorMessage(code), c.error);
      EXPECT_EQ(grid.model()->rowCount(), 0);
    }
  }
  // No source: nothing can be read.
  setMatrixSourceFactory(nullptr);
  MatrixGrid grid;
  const qint32 code = load(grid, "<QXFile QXMatrixDDID='7' />");
  EXPECT_EQ(code, MatrixGrid::kMatrixNoSource);
  EXPECT_TRUE(grid.getErrorMessage(code).startsWith("Matrices cannot be shown"));
}

TEST_F(MatrixGridTest, MarkingACellStoresTheRelationAndClearingItRemovesIt) {
  MatrixGrid grid;
  // The same document gives kMatrixLoaded in the test above, so 0 is that code.
  ASSERT_EQ(load(grid, "<QXFile QXMatrixDDID='7' />"), 0);
  EXPECT_EQ(cells(grid), QStringList({"|Order|Ship|Bill", "CRM|||", "ERP||X|"}));
  EXPECT_EQ(grid.model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "ERP");
  EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Bill");

  QSignalSpy menus(&grid, &MatrixGrid::UpdateMenus);
  // A double click marks, Space clears (the key on the current cell).
  grid.resize(500, 300);
  grid.show();
  // The mouse events below need real cell positions, so the view must be shown and laid out before
  // visualRect is asked.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  QTableView* view = grid.view();
  // Row 0 and column 2 are CRM and Bill, the pair {1, 12} in ids.
  const QRect cell = view->visualRect(grid.model()->index(0, 2));
  // A real double click starts with a single one. The log below holds one "relate", so the first
  // click alone does not mark the cell.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_TRUE(MemorySource::related.contains({1, 12}));
  // Row 1 and column 1 are ERP and Ship, the pair that SetUp relates.
  view->setCurrentIndex(grid.model()->index(1, 1));
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_FALSE(MemorySource::related.contains({2, 11}));
  EXPECT_EQ(cells(grid), QStringList({"|Order|Ship|Bill", "CRM|||X", "ERP|||"}));
  // The first entry is the "load 7" of the opening and is skipped.
  EXPECT_EQ(MemorySource::calls.mid(1), QStringList({"relate 7 1 12", "unrelate 7 2 11"}));
  // One signal for each stored change. The spy was made after the load, so nothing from loading is
  // counted.
  EXPECT_EQ(menus.count(), 2);
  // Marks go to the source at once, so nothing is left to save.
  EXPECT_FALSE(grid.isDirty());

  // Read again: what was stored.
  grid.Reload();
  EXPECT_EQ(cells(grid), QStringList({"|Order|Ship|Bill", "CRM|||X", "ERP|||"}));
}

TEST_F(MatrixGridTest, AMarkThatCannotBeStoredIsNotShown) {
  struct Case {
    bool readOnly, refuse;
    const char* message;
  };
  // The first message comes from the grid itself; the second is the source's own error text,
  // passed on unchanged.
  const Case cases[] = {{true, false, "The matrix is read-only: its relations cannot be changed."},
                        {false, true, "The item is locked."}};
  for (const Case& c : cases) {
    MatrixGrid grid;
    ASSERT_EQ(load(grid, "<QXFile QXMatrixDDID='7' />", c.readOnly), 0);
    EXPECT_EQ(grid.isReadOnly(), c.readOnly);
    // Set after the load and in both cases, so a refusal from one case does not carry over into
    // the next.
    MemorySource::refuse = c.refuse;
    qx::win::MessageBoxService::reset();
    EXPECT_FALSE(grid.toggleCell(0, 0));
    EXPECT_FALSE(grid.model()->isMarked(0, 0));
    EXPECT_FALSE(MemorySource::related.contains({1, 10}));
    const auto boxes = qx::win::MessageBoxService::recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].request.text, c.message);
  }
}

TEST_F(MatrixGridTest, SwitchedRowsAndColumnsRelateTheSameItems) {
  MatrixGrid grid;
  ASSERT_EQ(load(grid, "<QXFile QXMatrixDDID='7' />"), 0);
  grid.SwitchColsAndRows();
  EXPECT_EQ(cells(grid), QStringList({"|CRM|ERP", "Order||", "Ship||X", "Bill||"}));
  ASSERT_TRUE(grid.toggleCell(2, 0));  // Bill / CRM: still CRM relates to Bill
  // Bill is now a row of the grid, yet the source still gets the pair as (row id, column id). Ids
  // passed as they stand on the screen would have stored {12, 1}.
  EXPECT_TRUE(MemorySource::related.contains({1, 12}));
}

TEST_F(MatrixGridTest, ABlankLoadShowsTheRowsAndColumnsTheUserAdds) {
  MatrixGrid grid;
  ASSERT_EQ(load(grid, "<QXFile QXMatrixDDID='7' QXMatrixLoadBlank='1' />"), 0);
  EXPECT_EQ(grid.model()->rowCount(), 0);
  // The answer has to be queued before AddRow asks, because a prompt with nothing queued counts as
  // cancelled. The number is the item's id: 2 is ERP.
  PromptService::queueChosen("ERP", 2);
  grid.AddRow();
  PromptService::queueChosen("Ship", 11);
  grid.AddCol();
  const auto asked = PromptService::recorded();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0].request.items.size(), 2);  // CRM and ERP were not shown yet
  EXPECT_EQ(asked[1].request.items.size(), 3);
  // The X was not set by the user: it is the relation {2, 11} from the source, which shows as soon
  // as both of its items are in the grid.
  EXPECT_EQ(cells(grid), QStringList({"|Ship", "ERP|X"}));
  // Refresh keeps the items shown.
  grid.Refresh();
  EXPECT_EQ(cells(grid), QStringList({"|Ship", "ERP|X"}));
}

TEST_F(MatrixGridTest, SaveAsShowsTheCopy) {
  MatrixGrid grid;
  ASSERT_EQ(load(grid, "<QXFile QXMatrixDDID='7' />"), 0);
  PromptService::queueTyped("  Copy ");
  grid.SaveMatrixAs();
  // The typed name had spaces around it, and the source receives it trimmed.
  EXPECT_TRUE(MemorySource::calls.contains("saveAs Copy"));
  // 70 is the id handed out by saveAs, so the grid has moved from matrix 7 to the copy.
  EXPECT_EQ(grid.matrixId(), 70);
  EXPECT_EQ(grid.matrixTitle(), "Copy");
}

TEST_F(MatrixGridTest, ExportAndPrintWriteTheShownMatrix) {
  QTemporaryDir dir;
  MatrixGrid grid;
  ASSERT_EQ(load(grid, "<QXFile QXMatrixDDID='7' />"), 0);
  grid.setXInCell(false);  // the cells show no X, the file still does
  const QString csv = dir.filePath("m.csv");
  grid.Export(csv);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Every line holds the title field and three cells, hence three commas even where nothing is
  // marked. The last line ends in CRLF too.
  EXPECT_EQ(QString::fromUtf8(file.readAll()), ",Order,Ship,Bill\r\nCRM,,,\r\nERP,,X,\r\n");

  const QString pdf = dir.filePath("m.pdf");
  // The path must be set before DoPrint, which then writes the file. Only its being there and not
  // empty is checked.
  grid.setPrintToFile(pdf);
  grid.DoPrint();
  EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_F(MatrixGridTest, TitleStylesFollowTheTools) {
  MatrixGrid grid;
  ASSERT_EQ(load(grid, "<QXFile QXMatrixDDID='7' />"), 0);
  QHeaderView* across = grid.view()->horizontalHeader();
  grid.setColumnTitleOrientation(MatrixGrid::kTitlesNone);
  EXPECT_TRUE(across->isHidden());
  grid.setColumnTitleOrientation(MatrixGrid::kTitlesHorizontal);
  EXPECT_FALSE(across->isHidden());
  EXPECT_EQ(across->sectionSize(0), 90);
  grid.setRowTitleAlignment(MatrixGrid::kAlignTop);
  EXPECT_EQ(grid.view()->verticalHeader()->defaultAlignment(), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_EQ(grid.LevelCount(true), 1);
  // This call is answered with a ComError, so a caller has to be ready for the exception.
  EXPECT_THROW(grid.AddRowHeader(), qx::com::ComError);
}

}  // namespace
}  // namespace qx::ui
