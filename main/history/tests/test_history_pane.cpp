// The object-history pane in the program: opened by View > Item History on the real main
// window over a copy of the sample whose history the test made through the IMF members, and
// over a small services engine whose answers the test writes.
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/display/DisplayCalls.h"
#include "main/display/vsfGroup.h"
#include "main/history/HistoryColumnLayout.h"
#include "main/history/frmObjectHistory.h"
#include "main/history/frmObjectHistorySearchPane.h"
#include "main/history/tests/HistoryPaneFixture.h"
#include "main/imf/IQXImf.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramDisplayCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/xml/NodeList.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingView.h"
#include "platform/ui/grid/Grid.h"
#include "testsupport/SampleEncyclopedia.h"

#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

// A services engine that answers the history query with the test's text.
class HistoryAnswer : public qx::com::Object {
  Q_OBJECT
 public:
  QString answer;
  int asked = 0;
  Q_INVOKABLE qint32 GetHistoryAsXML(const QString&, QString& history, qint32& rc) {
    ++asked;
    history = answer;
    rc = 0;
    return 0;
  }
  // Workspaces on, with two of them; the tree is read again when an id is not in it.
  QString tree = QStringLiteral("<Workspace ID='1' Name='Master'><Workspace ID='2' Name='Branch'/></Workspace>");
  int treesRead = 0;
  Q_INVOKABLE qint32 IsEncyWorkspaceEnabled(qint32& on) {
    on = 1;
    return 0;
  }
  Q_INVOKABLE qint32 GetWorkspaceTree(QString& text) {
    ++treesRead;
    text = tree;
    return 0;
  }
};

class HistoryPaneTest : public HistoryPaneFixture {
 protected:
  HistoryPaneTest() : HistoryPaneFixture(QStringLiteral("SampleHistoryPane.qxe")) {}

  // A definition saved, renamed and saved again through the IMF members: two history rows.
  qint32 makeHistory(const QString& name) {
    const qx::com::Ptr<IQXImf> imf = CreateIQXImf();
    QString typeName;
    qint32 typeId = 0, handle = 0, id = 0;
    EXPECT_EQ(imf->QXGetSupportedTypeName(3, 1, typeName, 200), 0);
    EXPECT_EQ(imf->QXGetTypeId2(3, typeName, 65535, typeId), 0);
    EXPECT_EQ(imf->QXCreateDefinition(name, typeId, handle), 0);
    EXPECT_EQ(imf->QXSaveDefinition(handle, id), 0);
    EXPECT_EQ(imf->QXCloseDefinition(handle), 0);
    EXPECT_EQ(imf->QXRenameDefinition(id, name + QStringLiteral(" 2")), 0);
    return id;
  }
  // The texts of one column, rows 1 on.
  static QStringList column(vsfGroup* grid, qint32 stringId) {
    QStringList texts;
    const qint32 col = grid->ColIndex(LocalString(stringId));
    for (qint32 row = 1; row < grid->rows(); ++row) texts << grid->TextMatrix(row, col);
    return texts;
  }
  int historyPanes() const {
    int count = 0;
    for (qx::ui::DockingPane* p : form->ctlDockingPane()->panes())
      if (form->Dock()->GetTagID(p->Tag()) == PaneTypeObjectHistory && !p->Closed()) ++count;
    return count;
  }
  static QString label(frmObjectHistory* pane) {
    return pane->commandBars()->ActiveMenuBar()->FindControl(QVariant(), frmObjectHistory::CmdStatusLabel)->Caption();
  }
};

TEST_F(HistoryPaneTest, ItemHistoryDocksThePaneOnceAndASearchShowsTheItemsVersions) {
  const qint32 id = makeHistory(QStringLiteral("Probe history"));
  ASSERT_GT(id, 0);

  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(commandBarsState().gObjectHistoryPaneOpen);
  EXPECT_EQ(historyPanes(), 1);
  // Open already: the same pane.
  EXPECT_EQ(openPane(), pane);
  EXPECT_EQ(historyPanes(), 1);

  // The toolbar's fourteen controls, and the inner pane that holds the search pane.
  qx::ui::CommandBar* bar = pane->commandBars()->ActiveMenuBar();
  ASSERT_EQ(bar->Controls()->Count(), 14);
  const QList<qint32> ids = {10047, 164, 10007, 157, 72, 378, 10062, 10061, 10060, 10063, 10053, 10054, 10055, 191519};
  for (int i = 0; i < ids.size(); ++i) EXPECT_EQ(bar->Controls()->Item(i + 1)->Id(), ids[i]) << i;
  const qx::ui::DockingPane* inner = pane->dockingPaneManager()->paneById(1);
  ASSERT_NE(inner, nullptr);
  QDockWidget* innerDock = qx::ui::DockingView::of(pane->dockingPaneManager())->dockWidgetOf(inner);
  ASSERT_NE(innerDock, nullptr);
  EXPECT_EQ(qobject_cast<QMainWindow*>(innerDock->parentWidget())->dockWidgetArea(innerDock), Qt::LeftDockWidgetArea);
  EXPECT_TRUE(innerDock->isAncestorOf(pane->searchPane()));
  EXPECT_EQ(inner->Title(), LocalString(651));
  EXPECT_EQ(pane->windowTitle().isEmpty() ? LocalString(645) : pane->windowTitle(), LocalString(645));

  // A search by name, as the user types it and presses Search.
  pane->searchPane()->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Probe history*"));
  pane->searchPane()->UpdateFilter();
  vsfGroup* grid = pane->grid();
  ASSERT_GE(grid->rows(), 3) << pane->historyDocument().xml().toStdString();
  for (const QString& text : column(grid, 56363)) EXPECT_EQ(text, MajorTypeName(3));
  for (const QString& text : column(grid, 56358)) EXPECT_EQ(text, QString::number(id));
  EXPECT_TRUE(column(grid, 56337).contains(QStringLiteral("Probe history")));
  EXPECT_FALSE(column(grid, 56332).contains(QString()));
  for (const QString& kind : column(grid, 56367))
    EXPECT_TRUE(kind == LocalString(496) || kind == LocalString(497) || kind == LocalString(498)) << kind.toStdString();
  EXPECT_TRUE(pane->searchPane()->findChild<QWidget*>(QStringLiteral("cmdSearch"))->isEnabled());

  // The search that finds nothing: the header row alone and text 543.
  pane->searchPane()->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("No such item at all"));
  pane->searchPane()->UpdateFilter();
  EXPECT_EQ(grid->rows(), 1);
  EXPECT_EQ(label(pane), LocalString(543));

  // Closing the pane clears the flag and writes the layout.
  QPointer<frmObjectHistory> watch(pane);
  form->Dock()->CloseDockSystem();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(commandBarsState().gObjectHistoryPaneOpen);
  EXPECT_TRUE(QFile::exists(ObjectHistoryColumnsFile()));
}

TEST_F(HistoryPaneTest, TheFillConvertsValuesDrawsLinksAndSurvivesBadRecordsAndBadAnswers) {
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  auto services = qx::com::makePtr<HistoryAnswer>();
  state().gServicesEngine = services;
  const QString record = QStringLiteral(
      "<Record><Column Name='ID' Value='7' InternalValue='7'/>%1"
      "<Column Name='Name' Value='Alpha' InternalValue=''/>"
      "<Column Name='Workspace' Value='' InternalValue='%2'/>"
      "<Column Name='ChangeKind' Value='' InternalValue='D'/>"
      "<Column Name='ChangeRequestLink' Value='' InternalValue='%3'/>"
      "<Column Name='ChangeRequestName' Value='CR-1' InternalValue=''/></Record>");
  const QString withClass = QStringLiteral("<Column Name='Class' InternalValue='3'/>");
  services->answer = QStringLiteral("<History>") + record.arg(withClass, QStringLiteral("424242"), QStringLiteral("http://cr/1")) +
                     record.arg(withClass, QStringLiteral("1"), QString()) + record.arg(QString(), QStringLiteral("1"), QString()) +
                     QStringLiteral("</History>");
  services->treesRead = 0;
  pane->Update(QString());
  vsfGroup* grid = pane->grid();
  ASSERT_EQ(grid->rows(), 4);
  // An unknown workspace id stays as it is after one more reading of the tree; a known one
  // shows its name; the change kind reads as words.
  EXPECT_EQ(column(grid, 56363), QStringList({MajorTypeName(3), MajorTypeName(3), QString()}));
  EXPECT_EQ(column(grid, 56337), QStringList({QStringLiteral("Alpha"), QStringLiteral("Alpha"), QString()}));
  EXPECT_EQ(column(grid, 56368), QStringList({QStringLiteral("424242"), QStringLiteral("Master"), QString()}));
  EXPECT_EQ(services->treesRead, 1);
  EXPECT_EQ(column(grid, 56367).first(), LocalString(497));
  // The record without a class: its number only.
  EXPECT_EQ(grid->TextMatrix(3, grid->ColIndex(LocalString(56346))), QStringLiteral("3"));
  EXPECT_EQ(pane->historyDocument().selectNodes(QStringLiteral("//Record[@RecordNumber='3']")).length(), 1);
  // The change-request cell of the record with a link: blue and underlined.
  const qint32 linkCol = grid->ColIndex(LocalString(56369));
  ASSERT_GE(linkCol, 0);
  EXPECT_EQ(grid->Cell(qx::ui::CellForeColor, 1, linkCol).toInt(), 0xFF0000);
  EXPECT_TRUE(grid->Cell(qx::ui::CellFontUnderline, 1, linkCol).toBool());
  EXPECT_FALSE(grid->Cell(qx::ui::CellFontUnderline, 2, linkCol).toBool());

  // History XML that does not load: the rows stay and Search is offered again.
  services->answer = QStringLiteral("<History><Record>");
  pane->Update(QString());
  EXPECT_EQ(grid->rows(), 4);
  EXPECT_TRUE(pane->searchPane()->findChild<QWidget*>(QStringLiteral("cmdSearch"))->isEnabled());
  EXPECT_FALSE(pane->loading());

  // Cancel during the fill: the rows filled so far stay.
  services->answer = QStringLiteral("<History>") + record.arg(QString(), QStringLiteral("1"), QString()).repeated(5) +
                     QStringLiteral("</History>");
  pane->setFillObserver([pane](qint32 row) {
    if (row == 2) pane->searchPane()->setCancel(true);
  });
  pane->Update(QString());
  EXPECT_EQ(grid->rows(), 3);

  // QXUI.UpdateHistory reaches the open pane: a filter as Filters XML, then the same again.
  services->answer = QStringLiteral("<History>") + record.arg(withClass, QStringLiteral("1"), QString()) +
                     QStringLiteral("</History>");
  pane->setFillObserver({});
  const int asked = services->asked;
  qx::com::makePtr<QXUI>()->UpdateHistory(QString());
  EXPECT_EQ(services->asked, asked + 1);
  EXPECT_EQ(grid->rows(), 2);

  // A close during the fill is refused and carried out once the fill ends.
  QPointer<frmObjectHistory> watch(pane);
  pane->setFillObserver([this, pane](qint32 row) {
    if (row != 1) return;
    const qint32 paneId = form->Dock()->FindLastPaneByType(PaneTypeObjectHistory);
    QVariant cancel = 0, mode = 0;
    pane->QueryUnload(cancel, mode);
    EXPECT_EQ(cancel.toInt(), 1);
    EXPECT_GT(paneId, 0);
  });
  pane->Update(QString());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
  EXPECT_FALSE(commandBarsState().gObjectHistoryPaneOpen);
}

// The answers the pane reads without a document fill the grid as the same answers read as a
// document do (a comment before the root sends an answer to the document): texts, link cells,
// record numbers and the record each row looks up. An answer that does not parse keeps the rows.
TEST_F(HistoryPaneTest, PlainAnswersFillTheGridAsTheirDocumentDoes) {
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  auto services = qx::com::makePtr<HistoryAnswer>();
  state().gServicesEngine = services;
  const QString cls = QStringLiteral("<Column Name='Class' InternalValue='3'/>");
  const QString diagram = QStringLiteral("<Column Name='Class' InternalValue='1'/>");
  const QString link = QStringLiteral("<Column Name='ChangeRequestLink' InternalValue='http://cr/1'/>"
                                      "<Column Name='ChangeRequestName' Value='CR-1'/>");
  struct Case {
    const char* what;
    QString body;
  };
  const Case cases[] = {
      {"references, white space and text beyond ASCII in values",
       "<Record>" + cls + "<Column Name='Name' Value='A &amp; B &lt;c&gt; &#233;&#x263A; \"q\" &apos;'/>"
       "<Column Name='Version' Value='line\tone\r\ntwo\nthree'/><Column Name='ChangeKind' InternalValue=' C '/>" +
           link + "</Record>\n  <Record>" + diagram +
           "<Column Name=\"Name\" Value=\"&quot;D&quot; \xC3\xA9\"/><Column Name='Workspace' InternalValue='2'/></Record>"},
      {"missing attributes, unknown columns, other elements and nested properties",
       "<Record><Column Value='no name'/>" + cls + diagram +
           "<Column Name='Name'/><Column Name='NoSuchColumn' Value='x'/><Note>text<Column Name='Name' Value='inner'/></Note>"
           "<Column Name='Version' Value='3' InternalValue=''><Column Name='AuditID' Value='deep'/></Column></Record>"
           "<Record><Column Name='Name' Value='no class'/></Record><Record/>" +
           "<Record>" + cls + "<Column Name='Workspace' InternalValue='424242'/></Record>"},
      {"records below other elements, text between them",
       "text<Group><Record>" + cls + "<Column Name='Name' Value='grouped'/></Group>more<Record>" + diagram + link +
           "</Record>"},
      {"a record within a record (the document reads both)",
       "<Record>" + cls + "<Record>" + diagram + "<Column Name='Name' Value='inner'/></Record></Record>"},
      {"no records", "<Other/>"},
  };
  vsfGroup* grid = pane->grid();
  const qint32 linkCol = grid->ColIndex(LocalString(56369));
  ASSERT_GE(linkCol, 0);
  // Every cell's text, the link cells' colour and underline, and each row's record.
  const auto snapshot = [&] {
    QStringList cells;
    for (qint32 row = 0; row < grid->rows(); ++row) {
      for (qint32 col = 0; col < grid->Cols(); ++col) cells << grid->TextMatrix(row, col);
      if (row == 0) continue;
      cells << grid->Cell(qx::ui::CellForeColor, row, linkCol).toString()
            << grid->Cell(qx::ui::CellFontUnderline, row, linkCol).toString();
      const qx::xml::Node record = pane->HistoryRecordOfRow(row);
      cells << (record.isNull() ? QStringLiteral("(none)") : record.xml());
    }
    return cells;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services->answer = "<History>" + c.body + "</History>";
    pane->Update(QString());
    const QStringList plain = snapshot();
    services->answer = "<!-- read as a document -->" + services->answer;
    pane->Update(QString());
    const QStringList document = snapshot();
    EXPECT_EQ(plain, document);
    EXPECT_GE(plain.size(), grid->Cols());
  }

  // A fill that reads the text again for each record, then answers that do not parse: the rows
  // stay, with no record behind them, and Search is offered again.
  services->answer = QStringLiteral("<History>") + QStringLiteral("<Record>") + cls +
                     QStringLiteral("<Column Name='Name' Value='kept'/></Record>") + QStringLiteral("</History>");
  pane->Update(QString());
  ASSERT_EQ(grid->rows(), 2);
  EXPECT_EQ(pane->HistoryRecordOfRow(1).getAttribute(LocalString(56346)), QStringLiteral("1"));
  EXPECT_EQ(pane->HistoryRecordOfRow(1), pane->HistoryRecordOfRow(1)) << "a record is read once";
  for (const QString& bad : {QString(), QStringLiteral("<History><Record></History>"),
                             QStringLiteral("<History><Record a='1' a='2'/></History>"),
                             QStringLiteral("<History/><History/>"), QStringLiteral("<History>&bad;</History>")}) {
    SCOPED_TRACE(bad.toStdString());
    services->answer = bad;
    pane->Update(QString());
    EXPECT_EQ(column(grid, 56337), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(pane->hasHistory());
    EXPECT_TRUE(pane->HistoryRecordOfRow(1).isNull());
    EXPECT_TRUE(pane->searchPane()->findChild<QWidget*>(QStringLiteral("cmdSearch"))->isEnabled());
    EXPECT_FALSE(pane->loading());
  }
}

// Writes a layout of the default's kind with the given column elements (key, type, sort,
// visible, width) in place of the default's.
void writeLayout(const QList<QStringList>& columns) {
  qx::xml::Document document = qx::xml::Document::create();
  ASSERT_TRUE(document.loadXML(LoadObjectHistoryColumns()));
  const QString column = LocalString(56336);
  const qx::xml::NodeList old = document.selectNodes(QStringLiteral("//") + column);
  for (qint32 i = 0; i < old.length(); ++i) old.item(i).parentNode().removeChild(old.item(i));
  for (const QStringList& c : columns) {
    qx::xml::Node element = document.documentElement().appendChild(document.createElement(column));
    element.setAttribute(LocalString(kLayoutWidthName), c[4]);
    element.setAttribute(LocalString(kLayoutVisibleName), c[3]);
    element.setAttribute(LocalString(kLayoutSortName), c[2]);
    element.setAttribute(LocalString(56332), c[1]);
    element.setAttribute(LocalString(56337), c[0]);
  }
  SaveObjectHistoryColumns(document);
}

// The keys of the layout file's column elements, in document order.
QStringList fileKeys() {
  qx::xml::Document document = qx::xml::Document::create();
  if (!document.load(ObjectHistoryColumnsFile())) return {QStringLiteral("<no file>")};
  const qx::xml::NodeList columns = document.selectNodes(QStringLiteral("//") + LocalString(56336));
  QStringList keys;
  for (qint32 i = 0; i < columns.length(); ++i)
    keys << columns.item(i).getAttribute(LocalString(56337)) + u'/' +
                columns.item(i).getAttribute(LocalString(kLayoutVisibleName)) + u'/' +
                columns.item(i).getAttribute(LocalString(kLayoutWidthName));
  return keys;
}

TEST_F(HistoryPaneTest, TheColumnsFollowTheUsersLayoutAndGoBackToItWhenThePaneCloses) {
  const QString date = LocalString(56366), version = LocalString(56375), link = LocalString(56440);
  writeLayout({{date, QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1500.5")},
               {version, QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("800")},
               {QString(), QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("900")},
               {link, QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("700")}});
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  vsfGroup* grid = pane->grid();
  ASSERT_EQ(grid->Cols(), 5);
  EXPECT_EQ(grid->ColKey(0), LocalString(56346));
  EXPECT_TRUE(grid->ColHidden(0));
  struct Expected {
    QString key, caption;
    qint32 type;
    QString format;
    qint16 alignment;
    qint32 sort, width;
  };
  vsfGroup fresh;
  fresh.setCols(5);
  const QString defaultKey = fresh.ColKey(3);
  // The date column: its format, left header and descending sort; a type-3 column: left header
  // only; an empty key keeps the grid's own; a key in neither table is its own caption.
  const QList<Expected> expected = {
      {date, LocalString(641), 7, QStringLiteral("General Date"), 1, 2, 1500},
      {version, LocalString(701), 3, QString(), 1, 0, 800},
      {defaultKey, QString(), 8, QString(), grid->FixedAlignment(3), 0, 900},
      {link, link, 8, QString(), grid->FixedAlignment(4), 0, 700}};
  for (int i = 0; i < expected.size(); ++i) {
    const qint32 col = i + 1;
    const Expected& e = expected[i];
    EXPECT_EQ(grid->ColKey(col), e.key) << col;
    EXPECT_EQ(grid->TextMatrix(0, col), e.caption) << col;
    EXPECT_EQ(grid->ColDataType(col), e.type) << col;
    EXPECT_EQ(grid->ColFormat(col), e.format) << col;
    EXPECT_EQ(grid->FixedAlignment(col), e.alignment) << col;
    EXPECT_EQ(grid->ColSort(col), e.sort) << col;
    EXPECT_EQ(grid->colWidth(col), e.width) << col;
  }
  EXPECT_EQ(HistoryColumnDescription(date), LocalString(709));
  EXPECT_EQ(HistoryColumnDescription(link), link);

  // The user hides the version column, widens the link column and moves it to the front.
  grid->put_ColHidden(2, true);
  grid->put_colWidth(4, 2222);
  grid->ColPosition(4, 1);
  QPointer<frmObjectHistory> watch(pane);
  pane->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
  EXPECT_FALSE(commandBarsState().gObjectHistoryPaneOpen);
  // The empty-key element stays in front; the grid's columns follow in grid order.
  EXPECT_EQ(fileKeys(), QStringList({QStringLiteral("/1/900"), link + QStringLiteral("/1/2222"),
                                     date + QStringLiteral("/1/1500"), version + QStringLiteral("/0/800")}));
}

TEST_F(HistoryPaneTest, ALayoutThatHidesEveryColumnKeepsTheLastOneShown) {
  writeLayout({{LocalString(56337), QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("900")},
               {LocalString(56358), QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("900")}});
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  vsfGroup* grid = pane->grid();
  ASSERT_EQ(grid->Cols(), 3);
  EXPECT_TRUE(grid->ColHidden(1));
  EXPECT_FALSE(grid->ColHidden(2));
}

TEST_F(HistoryPaneTest, ALayoutFileThatDoesNotLoadGivesWayToTheDefault) {
  QFile file(ObjectHistoryColumnsFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<broken");
  file.close();
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  // The file does not load, so the default layout stands in for it.
  EXPECT_GT(pane->grid()->Cols(), 1);
}

TEST(HistoryActivity, TheFirstRecordTellsWhatAWorkingCopyDid) {
  const HistoryNames names{QStringLiteral("Record"), QStringLiteral("RecordNumber"), QStringLiteral("Class"),
                           QStringLiteral("Column"), QStringLiteral("Name"), QStringLiteral("InternalValue"),
                           QStringLiteral("Type"), QStringLiteral("Workspace"), QStringLiteral("ChangeKind"),
                           QStringLiteral("Value"), QString(), QString(), QStringLiteral("MergeCount")};
  struct Case {
    QString records;
    bool first, second, third;
  };
  const auto record = [](const char* kind, const char* count) {
    return QStringLiteral("<Record><Column Name='ChangeKind' InternalValue='%1'/><Column Name='MergeCount' InternalValue='%2'/></Record>")
        .arg(QLatin1String(kind), QLatin1String(count));
  };
  const QList<Case> cases = {
      {QString(), false, false, false},
      {record("C", "0"), true, false, false},
      {record("A", "2.7"), false, true, false},
      {record(" D ", "1") + record("C", "0"), false, false, true},
      {record("D", "0.4"), false, false, false},
      {record("C", "x"), true, false, false},
  };
  for (const Case& c : cases) {
    qx::xml::Document document = qx::xml::Document::create();
    ASSERT_TRUE(document.loadXML(QStringLiteral("<History>") + c.records + QStringLiteral("</History>")));
    bool first = true, second = true, third = true;
    MergeModeActivityTest(names, document.selectNodes(QStringLiteral("//Record")), first, second, third);
    EXPECT_EQ(first, c.first) << c.records.toStdString();
    EXPECT_EQ(second, c.second) << c.records.toStdString();
    EXPECT_EQ(third, c.third) << c.records.toStdString();
  }
}

}  // namespace
}  // namespace qx::main::test

#include "test_history_pane.moc"
