// The object-history pane's commands, grid events, menus, version windows and merge choices,
// on the pane that View > Item History docks in the real main window, over a copy of the
// sample and a small services engine that answers the history query with the test's records.
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/display/frmDisplay.h"
#include "main/display/vsfGroup.h"
#include "main/history/HistoryColumnLayout.h"
#include "main/history/frmObjectHistory.h"
#include "main/history/frmObjectHistorySearchPane.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramDisplayCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Timer.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBarControls.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsOptions.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingOptions.h"
#include "platform/ui/grid/Grid.h"
#include "platform/win/MessageBox.h"
#include "testsupport/SampleEncyclopedia.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qx::main {

// The pane's merge state as the merge set-up leaves it.
struct HistoryPaneTestAccess {
  static void setMergeMode(frmObjectHistory* pane, bool on, qint32 copyA = 0, qint32 copyB = 0) {
    pane->m_mergeMode = on;
    pane->m_mergeCopyA = copyA;
    pane->m_mergeCopyB = copyB;
  }
};

namespace test {
namespace {

using qx::win::MessageBoxService;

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
  Q_INVOKABLE qint32 IsEncyWorkspaceEnabled(qint32& on) {
    on = 1;
    return 0;
  }
  Q_INVOKABLE qint32 GetWorkspaceTree(QString& text) {
    text = QStringLiteral("<Workspace ID='1' Name='Master' Path='\\Master'>"
                          "<Workspace ID='2' Name='Branch' Path='\\Master\\Branch'/></Workspace>");
    return 0;
  }
};

// The change-request link, recorded.
class LinkRecorder : public ProgramQXUIServiceCalls {
 public:
  QStringList calls;
  void ShowOSLCLinkForHistoryCR(const QString& a, const QString& b, const QString& c, qint32 x, qint32 y) override {
    calls << QStringList{a, b, c, QString::number(x), QString::number(y)}.join(u'|');
  }
};

// One history property: name, display value (value B), raw value (value A).
struct Prop {
  qint32 name;  // string id of the property name
  QString value, internal;
};
QString recordXml(const QList<Prop>& props) {
  QString xml = QStringLiteral("<%1>").arg(LocalString(56344));
  for (const Prop& p : props)
    xml += QStringLiteral("<%1 %2='%3' %4='%5' %6='%7'/>")
               .arg(LocalString(56336), LocalString(56337), LocalString(p.name), LocalString(56334), p.value,
                    LocalString(56333), p.internal);
  return xml + QStringLiteral("</%1>").arg(LocalString(56344));
}
// A definition's version: class, identity, name, version, GUID, workspace, change kind and
// the merge codes.
QString version(qint32 cls, qint32 id, const QString& name, qint32 number, qint32 workspace = 1,
                const QString& kind = QStringLiteral("C"), qint32 first = 1, qint32 second = 0) {
  return recordXml({{56363, QString(), QString::number(cls)},
                    {56358, QString::number(id), QString::number(id)},
                    {56337, name, QString()},
                    {56332, QString(), QStringLiteral("7")},
                    {56375, QString::number(number), QString::number(number)},
                    {56379, QString(), QStringLiteral("{GUID-%1}").arg(id)},
                    {56368, QString(), QString::number(workspace)},
                    {56367, QString(), kind},
                    {56448, QString(), QString::number(first)},
                    {56449, QString(), QString::number(second)},
                    {56443, QString(), QStringLiteral("0")}});
}

class HistoryCommandsTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    state().gWorkspacesOn = true;
    state().gAppRunning = true;
    state().gStartupDone = true;
    setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    previousNeighbours = setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    previousCalls = setDisplayCalls(std::make_shared<ProgramDisplayCalls>());
    links = std::make_shared<LinkRecorder>();
    previousServices = setQXUIServiceCalls(links);
    ASSERT_TRUE(qx::test::openSampleCopy("SampleHistoryCommands.qxe"));
    ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = qx::com::makePtr<Application>(nullptr);
    QFile::remove(ObjectHistoryColumnsFile());
    MessageBoxService::reset();
  }
  void releaseNeighbours() override {
    state().gObjectHistoryPaneOpen = false;
    setPaneNeighbours(previousNeighbours);
    setDisplayCalls(previousCalls);
    setQXUIServiceCalls(previousServices);
    setCommandHandlers(nullptr);
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    qx::engine::EngineState::instance().reset();
    setScreenColourDepthOverride(0);
    MessageBoxService::reset();
  }

  // View > Item History, as the main window's tool runs it, over the test's records; the
  // grid gets the merge columns that merge mode shows.
  frmObjectHistory* openPane(const QStringList& records) {
    FQXMain* main = form;
    const QString name = QStringLiteral("QXIDM_10043");
    qx::com::Ptr<QXToolbarTool> tool = main->ATB()->Tools()->item(name);
    if (!tool) tool = main->ATB()->Tools()->add(10043, name);
    main->ATB_Click(tool.get());
    const qint32 paneId = main->Dock()->FindLastPaneByType(PaneTypeObjectHistory);
    pane = qobject_cast<frmObjectHistory*>(main->Dock()->GetFormByPaneId(QString::number(paneId) + QStringLiteral("ID")));
    if (!pane) return nullptr;
    grid = pane->grid();
    for (qint32 key : {56358, 56443, 56448, 56449, 56375, 56367}) {
      if (grid->ColIndex(LocalString(key)) >= 0) continue;
      grid->setCols(grid->Cols() + 1);
      grid->put_ColKey(grid->Cols() - 1, LocalString(key));
    }
    services = qx::com::makePtr<HistoryAnswer>();
    state().gServicesEngine = services;
    load(records);
    return pane;
  }
  void load(const QStringList& records) {
    services->answer = QStringLiteral("<History>") + records.join(QString()) + QStringLiteral("</History>");
    pane->Update(QString());
  }
  // Selects the rows (list selection) and updates the command states as a selection change does.
  void select(const QList<qint32>& rows) {
    qx::ui::Grid* g = grid->grid();
    g->setSelectionMode(3);
    for (qint32 r = 0; r < g->Rows(); ++r) g->put_IsSelected(r, rows.contains(r));
    pane->UpdatePaneCommandStates();
  }
  qx::ui::CommandBarControl* control(qint32 id) const {
    return pane->commandBars()->FindControl(QVariant(), id, QVariant(), true);
  }
  qint32 col(qint32 key) const { return grid->ColIndex(LocalString(key)); }

  std::shared_ptr<PaneNeighbours> previousNeighbours;
  std::shared_ptr<DisplayCalls> previousCalls;
  std::shared_ptr<QXUIServiceCalls> previousServices;
  std::shared_ptr<LinkRecorder> links;
  qx::com::Ptr<Encyclopedia> ency;
  qx::com::Ptr<HistoryAnswer> services;
  frmObjectHistory* pane = nullptr;
  vsfGroup* grid = nullptr;
};

TEST_F(HistoryCommandsTest, CommandStatesFollowTheSelectedDataRowsAndWhetherTheyHoldObjects) {
  ASSERT_NE(openPane({version(3, 11, "A", 1), version(3, 11, "A", 2), version(1, 12, "D", 1), version(2, 13, "S", 1)}),
            nullptr);
  ASSERT_EQ(grid->rows(), 5);
  struct Case {
    QList<qint32> rows;
    bool open, compare, versions, entity;
  };
  const Case cases[] = {
      {{}, false, false, false, false},        {{1}, true, true, true, true},
      {{1, 2}, true, true, true, false},       {{1, 2, 3}, true, false, true, false},  // 33146/33147 left alone
      {{4}, false, false, false, false},       {{0, 3}, true, true, true, true},
  };
  for (const Case& c : cases) {
    // The compare entries keep what they had when 378 goes off: start them from a known state.
    if (control(frmObjectHistory::CmdCompareVersions)) {
      control(frmObjectHistory::CmdCompareVersions)->setEnabled(true);
      control(frmObjectHistory::CmdCompareEntity)->setEnabled(false);
    }
    select(c.rows);
    const std::string at = QString::number(c.rows.size()).toStdString();
    EXPECT_EQ(control(164)->Enabled(), c.open) << at;
    EXPECT_EQ(control(10047)->Enabled(), c.open) << at;
    EXPECT_EQ(control(378)->Enabled(), c.compare) << at;
    if (!control(33146)) {
      // Without the workspace tree or the history-entity property the compare is one button.
    } else if (c.rows.size() == 3) {
      EXPECT_TRUE(control(33146)->Enabled());
      EXPECT_FALSE(control(33147)->Enabled());
    } else if (c.compare) {
      EXPECT_EQ(control(33146)->Enabled(), c.versions) << at;
      EXPECT_EQ(control(33147)->Enabled(), c.entity) << at;
    }
    for (qint32 id : {157, 72, 10053, 10054, 10055}) EXPECT_TRUE(control(id)->Enabled()) << id;
  }
  // An empty history: the grid commands go off.
  load({});
  ASSERT_EQ(grid->rows(), 1);
  for (qint32 id : {157, 72, 10053, 10054, 10055, 164}) EXPECT_FALSE(control(id)->Enabled()) << id;
  // A command id equal to the grid's column count, or any unknown one, does nothing.
  const qint32 cols = grid->Cols();
  QList<bool> hidden;
  for (qint32 i = 0; i < cols; ++i) hidden << grid->ColHidden(i);
  pane->CommandBars_Execute(cols);
  pane->CommandBars_Execute(-1);
  pane->CommandBars_Execute(999999);
  for (qint32 i = 0; i < cols; ++i) EXPECT_EQ(grid->ColHidden(i), hidden[i]) << i;
  // A column chooser entry toggles its column.
  pane->CommandBars_Execute(2);
  EXPECT_EQ(grid->ColHidden(2), !hidden[2]);
}

TEST_F(HistoryCommandsTest, MergeChoicesFillTheListsAndTheCountersComeFromThem) {
  ASSERT_NE(openPane({version(3, 21, "One", 1, 1, "C", 1, 0), version(3, 22, "Two", 1, 1, "C", 2, 3),
                      version(3, 23, "Three", 1, 1, "C", 2, 1), version(3, 24, "Four", 1, 1, "D", 3, 3),
                      version(3, 21, "One again", 2, 1, "C", 1, 0)}),
            nullptr);
  HistoryPaneTestAccess::setMergeMode(pane, true);
  const qint32 option = col(56443);
  ASSERT_GE(option, 0);
  const auto counts = [&] {
    return QList<qint32>{pane->MergeSelectionCount(1), pane->MergeSelectionCount(2), pane->MergeSelectionCount(3)};
  };
  // Excluding a row never included changes nothing.
  pane->UpdateMergeSelection(1, 0);
  EXPECT_EQ(counts(), QList<qint32>({0, 0, 0}));
  // Including twice counts once; 2/3 counts in 1, 2/1 in 2, 3/3 is a deletion.
  for (qint32 row : {1, 1, 2, 3, 4}) pane->UpdateMergeSelection(row, 1);
  EXPECT_EQ(counts(), QList<qint32>({2, 1, 1}));
  EXPECT_EQ(pane->MergeChangeList().size(), 3);
  EXPECT_EQ(pane->MergeDeletionList().size(), 1);
  const QString sep = frmDisplay::listSeparator() + QLatin1Char(' ');
  EXPECT_EQ(pane->MergeChangeList().value(QStringLiteral("$21")),
            QStringList({"3", "7", "21", "One", "N"}).join(sep));
  EXPECT_TRUE(pane->MergeDeletionList().contains(QStringLiteral("$24")));
  // The same identity in another row replaces the entry.
  pane->UpdateMergeSelection(5, 1);
  EXPECT_EQ(pane->MergeChangeList().value(QStringLiteral("$21")).split(sep).value(3), QStringLiteral("One again"));
  EXPECT_EQ(counts(), QList<qint32>({2, 1, 1}));
  // Exclude brings the counters back.
  pane->UpdateMergeSelection(2, 0);
  pane->UpdateMergeSelection(4, 2);
  EXPECT_EQ(counts(), QList<qint32>({1, 1, 0}));
  EXPECT_FALSE(pane->MergeChangeList().contains(QStringLiteral("$22")));
  // A row whose record is missing is neither listed nor counted.
  grid->put_TextMatrix(3, col(56346), QStringLiteral("99"));
  pane->UpdateMergeSelection(3, 0);
  pane->UpdateMergeSelection(3, 1);
  EXPECT_EQ(counts(), QList<qint32>({1, 0, 0}));

  // The option values: 2 becomes 3 with include, 2 with exclude; a click flips bit 0.
  grid->put_TextMatrix(2, option, QStringLiteral("2"));
  select({2});
  pane->CommandBars_Execute(10062);
  EXPECT_EQ(grid->TextMatrix(2, option), QStringLiteral("3"));
  pane->CommandBars_Execute(10061);
  EXPECT_EQ(grid->TextMatrix(2, option), QStringLiteral("2"));
  grid->grid()->setMouseCell(2, option);
  pane->VSFlexGrid1_Click();
  EXPECT_EQ(grid->TextMatrix(2, option), QStringLiteral("3"));
  pane->VSFlexGrid1_Click();
  EXPECT_EQ(grid->TextMatrix(2, option), QStringLiteral("2"));
  // Outside merge mode a click changes nothing.
  HistoryPaneTestAccess::setMergeMode(pane, false);
  pane->VSFlexGrid1_Click();
  EXPECT_EQ(grid->TextMatrix(2, option), QStringLiteral("2"));
}

TEST_F(HistoryCommandsTest, IncludeOnAGroupHeaderChoosesTheRowsOfItsGroupsOnly) {
  ASSERT_NE(openPane({version(3, 31, "A", 1), version(3, 32, "B", 1), version(3, 33, "C", 1), version(3, 34, "D", 1)}),
            nullptr);
  HistoryPaneTestAccess::setMergeMode(pane, true);
  const qint32 option = col(56443);
  // Rows: header(0) 1, header(1) 2, data 3, data 4, header(0) 5, data 6 (hand-made outline).
  qx::ui::Grid* g = grid->grid();
  g->setRows(7);
  const QList<qint32> header{1, 2, 5};
  for (qint32 r = 1; r < 7; ++r) {
    g->put_IsSubTotal(r, header.contains(r));
    g->put_RowOutlineLevel(r, r == 2 ? 1 : 0);
    g->put_TextMatrix(r, option, QStringLiteral("0"));
    g->put_TextMatrix(r, col(56346), QString::number(r % 4 + 1));
    g->put_TextMatrix(r, col(56358), QString::number(30 + r));
  }
  select({1});
  pane->CommandBars_Execute(10062);
  QStringList values;
  for (qint32 r = 1; r < 7; ++r) values << g->TextMatrix(r, option);
  EXPECT_EQ(values, QStringList({"0", "0", "1", "1", "0", "0"}));
  EXPECT_EQ(pane->MergeChangeList().size(), 2);
}

TEST_F(HistoryCommandsTest, MergeWorkspaceNamesCarryTheTimeOfDayAsSixDigits) {
  ASSERT_NE(openPane({}), nullptr);
  pane->setTimeOfDay([] { return QTime(9, 5, 3); });
  EXPECT_EQ(pane->MakeMergeWorkspaceName(QStringLiteral("Design")), QStringLiteral("Design [Merge-090503]"));
  pane->setTimeOfDay([] { return QTime(17, 45, 59); });
  EXPECT_EQ(pane->MakeMergeWorkspaceName(QString()), QStringLiteral(" [Merge-174559]"));
}

TEST_F(HistoryCommandsTest, ComparisonArgumentsForOneOrTwoSelectedRecords) {
  ASSERT_NE(openPane({version(3, 41, "A", 4, 2), version(3, 42, "B", 9, 1), version(3, 43, "C", 6, 1)}), nullptr);
  const qint32 number = col(56346);
  // Row 1 shows record 3 and row 2 record 1: the selection order decides the sides.
  grid->put_TextMatrix(1, number, QStringLiteral("3"));
  grid->put_TextMatrix(3, number, QStringLiteral("1"));
  struct Case {
    QList<qint32> rows;
    qint32 command;
    bool merge;
    frmObjectHistory::VersionComparison expected;
    bool opens;
  };
  const QString g41 = QStringLiteral("{GUID-41}"), g42 = QStringLiteral("{GUID-42}"), g43 = QStringLiteral("{GUID-43}");
  const Case cases[] = {
      {{1, 2}, 378, false, {1, 6, 1, 9, g43, g42}, true},
      {{2}, 378, false, {1, 9, 0, -9, g42, g42}, true},
      {{2}, 33146, false, {1, 9, 0, -9, g42, g42}, true},
      {{2}, 33147, false, {1, 9, -1, -9, g42, g42}, true},
      {{2}, 378, true, {70, 0, 71, 0, g42, g42}, true},
      {{}, 378, false, {}, false},
  };
  for (const Case& c : cases) {
    HistoryPaneTestAccess::setMergeMode(pane, c.merge, 70, 71);
    select(c.rows);
    frmObjectHistory::VersionComparison got;
    ASSERT_EQ(pane->SelectedVersionComparison(c.command, got), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(QList<qint32>({got.compareWs, got.compareVersion, got.withWs, got.withVersion}),
              QList<qint32>({c.expected.compareWs, c.expected.compareVersion, c.expected.withWs, c.expected.withVersion}))
        << c.command << " " << c.rows.size();
    EXPECT_EQ(got.compareGuid, c.expected.compareGuid);
    EXPECT_EQ(got.withGuid, c.expected.withGuid);
  }
  // Rows with record numbers 5, 0 and 7: the 0 ends the collection, so the first is alone.
  grid->put_TextMatrix(2, number, QString());
  HistoryPaneTestAccess::setMergeMode(pane, false);
  select({1, 2, 3});
  frmObjectHistory::VersionComparison got;
  ASSERT_TRUE(pane->SelectedVersionComparison(378, got));
  EXPECT_EQ(got.withVersion, -6);
}

}  // namespace
}  // namespace test
}  // namespace qx::main

#include "test_history_commands.moc"
