// frmDisplay: the alternate-row colour from the settings, the menus of the two kinds of
// window, the alternative view, the object of the current row (reported and opened against a
// small fake object model), copying and printing.
#include "main/display/tests/DisplayTestSupport.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/imf/IQXImf.h"
#include "main/imf/tests/IQXImfTestSupport.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/ui/richtext/RichText.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace qx::main::test {
namespace {

// Drives frmDisplay windows by raising grid events and executing commands, then checks the
// resulting grid state, clipboard, PDF files and calls to the object model. Instead of holding
// their own state, the fakes append a line of text to one shared journal, so a double-click test
// can compare the order of calls as well as their arguments. A double-click travels from the form
// to FakeApplication, then to FakeEncyclopedia or to a real IQXImf over a recording engine whose
// answers each test row sets. The fixture has to be wired and the journal cleared before a form is
// used, because the journal outlives a single test.
constexpr qint32 rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The list is a function-local static, so it exists from first use to the end of the program and
// its address can be handed out. It carries entries from one test to the next unless cleared.
QStringList& journal() {
  static QStringList j;
  return j;
}

// The object model the double-click opens objects through.
class FakeSymbol : public Symbol {
  Q_OBJECT
 public:
  void setSelected(bool on) override { journal() << QStringLiteral("Selected %1").arg(on); }
};

// Set `hidden` per row to choose the branch under test: a hidden diagram is expected to be shown,
// a visible one to get the focus.
class FakeDiagram : public Diagram {
  Q_OBJECT
 public:
  bool hidden = true;
  bool Hidden() override { return hidden; }
  void Show() override { journal() << QStringLiteral("Show"); }
  void SetFocus() override { journal() << QStringLiteral("SetFocus"); }
  // A new symbol is made for each request, so a test can't hold on to it; its selection is seen
  // through the journal instead.
  qx::com::ObjectRef GetSymbolById(qint32 id) override {
    journal() << QStringLiteral("GetSymbolById %1").arg(id);
    return qx::com::ObjectRef(qx::com::makePtr<FakeSymbol>());
  }
};

// Starts as read-only, so a double-click that turns the flag off and on again leaves both changes
// in the journal and the value at true.
class FakeEncyclopedia : public Encyclopedia {
  Q_OBJECT
 public:
  bool readOnlyValue = true;
  qx::com::Ptr<FakeDiagram> diagram;
  bool openObjectsAsReadOnly() const override { return readOnlyValue; }
  void setOpenObjectsAsReadOnly(bool on) override {
    readOnlyValue = on;
    journal() << QStringLiteral("OpenObjectsAsReadOnly %1").arg(on);
  }
  // The same diagram comes back for any id. That the right id was asked for shows in the journal
  // alone: 9, the value the engine's find answer puts out.
  qx::com::ObjectRef GetDiagramById(qint32& id) override {
    journal() << QStringLiteral("GetDiagramById %1").arg(id);
    return qx::com::ObjectRef(diagram);
  }
};

// The IMF engine behind the Application's real IQXImf: the opening members it is asked for go
// into the journal, and so do IQXImf's busy notices around a diagram's open.
struct ImfAnswers {
  // Return value of the symbol lookup. With 0 the double-click goes on to the diagram; with 1 it
  // is expected to stop after the lookup.
  qint32 findAnswer = 0;
  // When set, opening a diagram throws this error; when empty, the open succeeds.
  std::optional<qx::com::ComError> failOpen;
};

// The handlers keep the pointer, not a copy, so `answers` must outlive the engine. In return, a
// test can change the answers between rows without building a new engine.
qx::com::Ptr<qx::engine::RecordingImfEngine> openingEngine(ImfAnswers* answers) {
  auto engine = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  engine->answer("QXOpenDiagram", [answers](QVariantList& a) {
    // Thrown before the journal entry is made, so a failed open leaves no "QXOpenDiagram" line and
    // the journal shows just the busy notices around it.
    if (answers->failOpen) throw *answers->failOpen;
    journal() << QStringLiteral("QXOpenDiagram %1").arg(a.value(0).toInt());
    // Arguments are passed back through the same list: element 0 is the id that came in, element 1
    // is an output the caller reads.
    a[1] = 77;
    return 0;
  });
  engine->answer("QXFindDiagramWithSymbolId", [answers](QVariantList& a) {
    journal() << QStringLiteral("QXFindDiagramWithSymbolId %1").arg(a.value(0).toInt());
    // This output is the diagram id that should turn up next as "GetDiagramById 9".
    a[1] = 9;
    return answers->findAnswer;
  });
  engine->answer("QXEditDefinition", [](QVariantList& a) {
    journal() << QStringLiteral("QXEditDefinition %1 %2").arg(a.value(0).toInt()).arg(a.value(1).toInt());
    return 0;
  });
  return engine;
}

class FakeApplication : public Application {
  Q_OBJECT
 public:
  FakeApplication() : Application(nullptr) {}
  qx::com::Ptr<FakeEncyclopedia> ency;
  qx::com::Ptr<IQXImf> imf;
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
  qx::com::ObjectRef Interface(const QString& name) override {
    // The name is matched without regard to case; a request for another interface raises error 5
    // rather than returning an empty reference.
    if (name.compare(QStringLiteral("IQXImf"), Qt::CaseInsensitive) != 0) qx::com::raiseError(5);
    return qx::com::ObjectRef(imf.get());
  }
};

class FrmDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    journal().clear();
    state().gAppRunning = true;  // IQXImf's members check it
    ency->diagram = diagram;
    app->ency = ency;
    // Two different things are called imf here: `app->imf` is the real IQXImf, while `&imf` is the
    // fixture's set of answers that its engine reads.
    app->imf = iqximfOver(openingEngine(&imf));
    // The application is looked up when the callback runs, through the captured fixture, so the
    // callback must not be called after the fixture is gone.
    calls->application = [this] { return qx::com::Ptr<Application>(app); };
  }
  // A grid window with a title row and one object row whose key is `key`.
  frmDisplay* gridWindow(const QString& key, qint32 context) {
    // The caller owns the returned form; the tests put it in a unique_ptr at once.
    auto* form = new frmDisplay;
    form->setDisplayType(frmDisplay::GridWindow);
    qx::ui::Grid* g = form->fgGrid();
    g->setRows(2);
    g->setCols(2);
    g->put_TextMatrix(0, 1, QStringLiteral("Name"));
    g->put_TextMatrix(1, 1, QStringLiteral("Customer"));
    // The key goes into the cell's data, not its text, so the cell still reads "Customer". In a
    // key such as "42,2,17" the first part is the object's id and the second its class: 1 opens a
    // diagram, 2 a symbol, 3 a definition.
    g->put_Cell(qx::ui::CellData, 1, 1, key);
    g->setRow(1);
    g->setCol(1);
    form->setGridContext(context);
    return form;
  }

  qx::com::Ptr<FakeDiagram> diagram = qx::com::makePtr<FakeDiagram>();
  qx::com::Ptr<FakeEncyclopedia> ency = qx::com::makePtr<FakeEncyclopedia>();
  // Declared before `app`, and so destroyed after it, because the engine's handlers point here.
  ImfAnswers imf;
  // Writes into the same journal as the fakes, which places "QXIsBusy 7" before and "QXIsBusy 9"
  // after the engine's open call.
  BusyNoticeRecorder busy{&journal()};
  qx::com::Ptr<FakeApplication> app = qx::com::makePtr<FakeApplication>();
};

TEST_F(FrmDisplayTest, AlternateRowColourFromTheSettings) {
  struct Row {
    const char* what;
    std::optional<QString> show;  // ShowAlternateRows (absent: the default "Y")
    std::optional<QString> colour;
    qint32 expected;
  };
  // Red sits in the low byte, so this is 255 + 248 * 256 + 231 * 65536 = 15202559. It is expected
  // whenever the colour text doesn't give three numbers; one bad part, as in "10,x,30", rejects
  // the whole text. Spaces around a number and a fourth part do no harm.
  const qint32 base = rgb(255, 248, 231);
  const QList<Row> rows = {
      {"defaults", std::nullopt, std::nullopt, base},
      {"three numbers", QStringLiteral("Y"), QStringLiteral("0,128,255"), rgb(0, 128, 255)},
      {"spaces and a fourth part", QStringLiteral("Y"), QStringLiteral("10, 20 ,30,40"), rgb(10, 20, 30)},
      {"fewer than three", QStringLiteral("Y"), QStringLiteral("10,20"), base},
      {"not numbers", QStringLiteral("Y"), QStringLiteral("red,green,blue"), base},
      {"one part not a number", QStringLiteral("Y"), QStringLiteral("10,x,30"), base},
      {"empty", QStringLiteral("Y"), QString(), base},
      {"lower-case y is not Y", QStringLiteral("y"), QStringLiteral("0,128,255"), rgb(255, 255, 255)},
      {"N", QStringLiteral("N"), QStringLiteral("0,128,255"), rgb(255, 255, 255)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Both settings are written on each pass, before the form is created, so no row inherits
    // values from the one before.
    writeSetting(QStringLiteral("User Interface"), QStringLiteral("ShowAlternateRows"), r.show.value_or(QStringLiteral("Y")));
    writeSetting(QStringLiteral("User Interface"), QStringLiteral("SetAlternateRowColorRGB"), r.colour.value_or(QString()));
    frmDisplay form;
    form.setDisplayType(frmDisplay::GridWindow);
    EXPECT_EQ(form.fgGrid()->BackColorAlternate(), r.expected);
  }
}

TEST_F(FrmDisplayTest, MenusOfGridAndLogWindows) {
  struct Row {
    qint16 type;
    QList<qint32> popup;
    bool copyShown, alternativeShown;
  };
  for (const Row& r : {Row{frmDisplay::GridWindow, {157, 72}, false, true},
                       Row{frmDisplay::LogWindow, {157, 72, 84}, true, false}}) {
    SCOPED_TRACE(r.type);
    frmDisplay form;
    form.setDisplayType(r.type);
    qx::ui::CommandBar* menu = form.CommandBars()->ActiveMenuBar();
    QList<qint32> ids;
    for (const auto& c : menu->controls()) ids << c->Id();
    // Both kinds of window hold the same five controls in the same order; they differ in which
    // ones are visible. The popup, by contrast, is built with a different set of controls for each
    // kind.
    EXPECT_EQ(ids, (QList<qint32>{157, 72, 153, 84, 11}));
    EXPECT_EQ(menu->FindControl(QVariant(), 84)->Visible(), r.copyShown);
    EXPECT_EQ(menu->FindControl(QVariant(), 153)->Visible(), r.alternativeShown);
    EXPECT_EQ(menu->FindControl(QVariant(), 153)->Caption(), LocalString(741));
    qx::ui::CommandBar* popup = form.buildDisplayPopup();
    QList<qint32> popupIds;
    for (const auto& c : popup->controls()) popupIds << c->Id();
    EXPECT_EQ(popupIds, r.popup);
    EXPECT_EQ(popup->controls().first()->Caption(), LocalString(297));
    // The form is never shown, so isVisible() would be false for both views. isHidden() still
    // tells which one was explicitly hidden.
    EXPECT_EQ(form.RTFBox()->widget()->isHidden(), r.type == frmDisplay::GridWindow);
    EXPECT_EQ(form.gridView()->isHidden(), r.type == frmDisplay::LogWindow);
  }
}

TEST_F(FrmDisplayTest, AlternativeViewOnAndOffRestoresTheGrid) {
  frmDisplay form;
  form.setDisplayType(frmDisplay::GridWindow);
  qx::ui::Grid* g = form.fgGrid();
  g->setRows(3);
  g->setCols(5);
  g->setFixedCols(1);
  const QStringList titles = {QString(), QStringLiteral("Name"), QStringLiteral("ddid"), QStringLiteral("class"),
                              QStringLiteral("type")};
  for (int c = 0; c < 5; ++c) g->put_TextMatrix(0, c, titles[c]);
  g->put_ColHidden(2, true);
  // Kept before the switch, because the alternative view replaces the colour and has to give it
  // back.
  const qint32 colour = g->BackColorAlternate();

  form.CommandBars_Execute(frmDisplay::CmdAlternativeView);
  EXPECT_TRUE(form.alternativeView());
  EXPECT_EQ(g->FixedCols(), 0);
  // Alternate rows in the palette's light alternate colour, never black.
  const QColor light = QApplication::palette().color(QPalette::AlternateBase);
  // Same packing as rgb(): the shifts bind tighter than the bitwise or, so no brackets are needed.
  EXPECT_EQ(g->BackColorAlternate(), light.red() | light.green() << 8 | light.blue() << 16);
  EXPECT_GT(light.lightness(), 160);
  EXPECT_EQ(g->TextMatrix(0, 4), QString()) << "the untitled first column is moved last";
  EXPECT_TRUE(g->ColHidden(4));
  EXPECT_EQ(g->TextMatrix(0, 0), QStringLiteral("Name"));
  // The form's own column numbers are used as the index, which checks that they followed the
  // columns when the untitled one moved away from 0.
  EXPECT_EQ(g->TextMatrix(0, form.DDIDCol()), QStringLiteral("ddid"));
  EXPECT_EQ(g->TextMatrix(0, form.ClassCol()), QStringLiteral("class"));
  EXPECT_EQ(g->TextMatrix(0, form.TypeCol()), QStringLiteral("type"));

  form.CommandBars_Execute(frmDisplay::CmdAlternativeView);
  EXPECT_FALSE(form.alternativeView());
  EXPECT_EQ(g->FixedCols(), 1);
  EXPECT_EQ(g->BackColorAlternate(), colour);
  EXPECT_EQ(g->TextMatrix(0, 0), QString()) << "the untitled column is back at 0";
  EXPECT_FALSE(g->ColHidden(0));
  // Switching back is not an exact undo. The titles began as "", Name, ddid, class, type; the
  // hidden ddid column started at 2 and ends at 4.
  EXPECT_EQ(g->TextMatrix(0, 4), QStringLiteral("ddid")) << "hidden columns stay at the end";
  EXPECT_TRUE(g->ColHidden(4));
}

TEST_F(FrmDisplayTest, AHeaderClickSortsInBothViews) {
  frmDisplay form;
  form.setDisplayType(frmDisplay::GridWindow);
  form.resize(500, 300);
  form.show();
  // The click is aimed at the header cell's position on screen, so the window must be laid out and
  // exposed first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  qx::ui::Grid* g = form.fgGrid();
  g->setCols(2);
  g->setRows(4);
  g->setFixedCols(0);
  const QStringList names = {"Order", "Invoice", "Shipment"};
  g->put_TextMatrix(0, 0, QStringLiteral("Name"));
  g->put_TextMatrix(0, 1, QStringLiteral("Kind"));
  for (int r = 1; r < 4; ++r) g->put_TextMatrix(r, 0, names[r - 1]);
  // Reads from row 1 on, since row 0 holds the titles and must stay in place when sorting.
  auto names0 = [g] {
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) out << g->TextMatrix(r, 0);
    return out;
  };
  auto clickHeader = [&](int col) {
    QWidget* vp = form.gridView()->part(1)->viewport();
    // cellRect() is in the grid view's coordinates, but the click goes to the viewport of one of
    // its parts, so the point is mapped across.
    QTest::mouseClick(vp, Qt::LeftButton, {}, vp->mapFrom(form.gridView(), form.gridView()->cellRect(0, col).center()));
    QApplication::processEvents();
  };
  clickHeader(0);
  EXPECT_EQ(names0(), QStringList({"Invoice", "Order", "Shipment"}));
  clickHeader(0);
  EXPECT_EQ(names0(), QStringList({"Shipment", "Order", "Invoice"}));
  form.CommandBars_Execute(frmDisplay::CmdAlternativeView);
  ASSERT_TRUE(form.alternativeView());
  // The grid was last sorted descending, yet the first click after the switch is expected to sort
  // ascending again.
  clickHeader(0);
  EXPECT_EQ(names0(), QStringList({"Invoice", "Order", "Shipment"}));
}

TEST_F(FrmDisplayTest, SelectionIsReportedOnlyForObjectGridsWithAWellFormedKey) {
  struct Row {
    const char* what;
    QString key;
    qint32 context;
    QStringList calls;
  };
  // For "42,2,17" the parts are reported in a different order: class 2, then 17, then id 42,
  // followed by the id alone. A key without exactly such numeric parts, or a context of 0, must
  // report nothing.
  const QList<Row> rows = {
      {"object key", QStringLiteral("42,2,17"), 1, {"SetPendingSelection 2 17 42", "SetPendingRefBy 42"}},
      {"context 0", QStringLiteral("42,2,17"), 0, {}},
      {"two parts", QStringLiteral("42,2"), 1, {}},
      {"not numbers", QStringLiteral("a,b,c"), 1, {}},
      {"empty", QString(), 1, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The recorder is shared by the rows, so calls of the previous form are dropped before the
    // next one is built.
    calls->calls.clear();
    std::unique_ptr<frmDisplay> form(gridWindow(r.key, r.context));
    form->fgGrid()->raiseClick();
    EXPECT_EQ(calls->calls, r.calls);
  }
}

TEST_F(FrmDisplayTest, DoubleClickOpensTheObjectAndRestoresReadOnly) {
  struct Row {
    const char* what;
    QString key;
    qint32 context = 1;
    qint32 mouseRow = 1;
    bool hidden = true;
    qint32 findAnswer = 0;
    bool failOpen = false;
    QStringList opened;  // what happened between the two read-only puts
  };
  const QList<Row> rows = {
      {"diagram", QStringLiteral("42,1,5"), 1, 1, true, 0, false, {"QXIsBusy 7", "QXOpenDiagram 42", "QXIsBusy 9"}},
      {"hidden diagram's symbol", QStringLiteral("42,2,5"), 1, 1, true, 0, false,
       {"QXFindDiagramWithSymbolId 42", "GetDiagramById 9", "Show", "GetSymbolById 42", "Selected 1"}},
      {"shown diagram's symbol", QStringLiteral("42,2,5"), 1, 1, false, 0, false,
       {"QXFindDiagramWithSymbolId 42", "GetDiagramById 9", "SetFocus", "GetSymbolById 42", "Selected 1"}},
      {"symbol on no diagram", QStringLiteral("42,2,5"), 1, 1, true, 1, false, {"QXFindDiagramWithSymbolId 42"}},
      {"definition", QStringLiteral("42,3,5"), 1, 1, true, 0, false, {"QXEditDefinition 42 0"}},
      {"other class", QStringLiteral("42,7,5"), 1, 1, true, 0, false, {}},
      {"malformed key", QStringLiteral("42"), 1, 1, true, 0, false, {}},
      {"open raises", QStringLiteral("42,1,5"), 1, 1, true, 0, true, {"QXIsBusy 7", "QXIsBusy 9"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    journal().clear();
    diagram->hidden = r.hidden;
    imf.findAnswer = r.findAnswer;
    // Cleared on each pass, so a row that makes the open fail doesn't affect the rows after it.
    imf.failOpen.reset();
    if (r.failOpen) imf.failOpen = qx::com::ComError(5, QStringLiteral("IMF"), QStringLiteral("cannot open"));
    std::unique_ptr<frmDisplay> form(gridWindow(r.key, r.context));
    // The double-click event carries no position; the form takes the row from the grid's mouse
    // cell, which therefore has to be set first.
    form->fgGrid()->setMouseCell(r.mouseRow, 1);
    form->fgGrid()->raiseDblClick();
    // The read-only flag is turned off first and on last in each row, even when the key is
    // malformed or the open raises. A failure must not leave the encyclopedia open for writing.
    QStringList expected = {"OpenObjectsAsReadOnly 0"};
    expected << r.opened << "OpenObjectsAsReadOnly 1";
    EXPECT_EQ(journal(), expected);
    EXPECT_TRUE(ency->readOnlyValue);
  }
  // The title row, a grid of no objects: nothing opens; Enter released runs the double-click.
  for (auto [context, mouseRow] : {std::pair{0, 1}, std::pair{1, 0}}) {
    journal().clear();
    std::unique_ptr<frmDisplay> form(gridWindow(QStringLiteral("42,1,5"), context));
    form->fgGrid()->setMouseCell(mouseRow, 1);
    form->fgGrid()->raiseDblClick();
    // 13 is the Enter key. The grid's current row is still 1 here, so with the mouse on row 0 the
    // empty journal shows that Enter also goes by the mouse cell.
    form->fgGrid()->raiseKeyUp(13, 0);
    EXPECT_TRUE(journal().isEmpty()) << context << " " << mouseRow;
  }
  journal().clear();
  std::unique_ptr<frmDisplay> form(gridWindow(QStringLiteral("42,3,5"), 1));
  form->fgGrid()->setMouseCell(1, 1);
  form->fgGrid()->raiseKeyUp(13, 0);
  // A search rather than a full comparison, since the read-only changes are in the journal too.
  EXPECT_TRUE(journal().contains(QStringLiteral("QXEditDefinition 42 0")));
}

TEST_F(FrmDisplayTest, CopyTakesTheSelectionOrTheWholeText) {
  frmDisplay form;
  form.RTFBox()->setText(QStringLiteral("alpha beta"));
  // "alpha " takes six characters, so start 6 and length 4 select "beta".
  form.RTFBox()->setSelStart(6);
  form.RTFBox()->setSelLength(4);
  form.CommandBars_Execute(frmDisplay::CmdCopy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("beta"));
  // The caret stays inside the text with nothing selected, which is the case where the whole text
  // is copied.
  form.RTFBox()->setSelLength(0);
  form.CommandBars_Execute(frmDisplay::CmdCopy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("alpha beta"));
}

TEST_F(FrmDisplayTest, PrintsLogAndGridToPdf) {
  QTemporaryDir dir;
  {
    frmDisplay log;
    log.RTFBox()->setTextRTF(QStringLiteral("{\\rtf1\\ansi {\\b Bold} line}"));
    const QString pdf = dir.filePath(QStringLiteral("log.pdf"));
    log.setPrintToFile(pdf);
    log.CommandBars_Execute(frmDisplay::CmdPrint);
    // QFileInfo gives size 0 for a file that doesn't exist, so this also fails if no PDF was
    // written.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(log.RTFBox()->Text(), QStringLiteral("Bold line")) << "the view keeps its text";
  }
  std::unique_ptr<frmDisplay> grid(gridWindow(QStringLiteral("1,1,1"), 1));
  const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
  grid->setPrintToFile(pdf);
  grid->CommandBars_Execute(frmDisplay::CmdPrint);
  EXPECT_GT(QFileInfo(pdf).size(), 0);
}

}  // namespace
}  // namespace qx::main::test

#include "test_frmdisplay.moc"
