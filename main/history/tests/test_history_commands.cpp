// The object-history pane's commands, grid events, menus, version windows and merge choices,
// on the pane that View > Item History docks in the real main window, over a copy of the
// sample and a small services engine that answers the history query with the test's records.
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/display/frmDisplay.h"
#include "main/display/frmPropCompare.h"
#include "main/imf/IQXImf.h"
#include "main/display/vsfGroup.h"
#include "main/history/HistoryColumnLayout.h"
#include "main/history/frmObjectHistory.h"
#include "main/history/tests/HistoryPaneFixture.h"
#include "platform/vb/DateTime.h"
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
#include "testsupport/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QComboBox>
#include <QDir>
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
  // Passes on the tooltip text that the pane would show for a cell, so tests can check it without
  // a mouse or a tooltip window.
  static QString tooltip(frmObjectHistory* pane, qint32 row, qint32 col) { return pane->hoverTooltip(row, col); }
  // The copies are written on each call, so switching merge mode off without arguments also sets
  // both back to 0.
  static void setMergeMode(frmObjectHistory* pane, bool on, qint32 copyA = 0, qint32 copyB = 0) {
    pane->m_mergeMode = on;
    pane->m_mergeCopyA = copyA;
    pane->m_mergeCopyB = copyB;
  }
};

namespace test {
namespace {

using qx::win::MessageBoxService;

// Gives the same records whatever filter it is asked with, so a test decides the grid's rows
// through answer alone. The members are invokable because the engine is called by member name.
class HistoryAnswer : public qx::com::Object {
  Q_OBJECT
 public:
  QString answer;
  // Counts the history queries. The notification test compares it before and after a call to see
  // whether the pane reloaded.
  int asked = 0;
  Q_INVOKABLE qint32 GetHistoryAsXML(const QString&, QString& history, qint32& rc) {
    ++asked;
    history = answer;
    rc = 0;
    return 0;
  }
  Q_INVOKABLE qint32 GetActiveCR(QString& cr) {
    cr = QStringLiteral("CR-0");
    return 0;
  }
  // Reports workspaces as switched on, which goes together with the two-workspace tree returned
  // below.
  Q_INVOKABLE qint32 IsEncyWorkspaceEnabled(qint32& on) {
    on = 1;
    return 0;
  }
  Q_INVOKABLE qint32 GetWorkspaceTree(QString& text) {
    // Workspace 2 lies under workspace 1. The tooltip test has a record in workspace 2 and expects
    // the Path of that element.
    text = QStringLiteral("<Workspace ID='1' Name='Master' Path='\\Master'>"
                          "<Workspace ID='2' Name='Branch' Path='\\Master\\Branch'/></Workspace>");
    return 0;
  }
};

// The change-request link, recorded.
class LinkRecorder : public ProgramQXUIServiceCalls {
 public:
  QStringList calls;
  // Replaces just the link call; the other UI services stay those of the program, so properties
  // and comparison windows really open. The five arguments are joined with bars to be compared as
  // one string.
  void ShowOSLCLinkForHistoryCR(const QString& a, const QString& b, const QString& c, qint32 x, qint32 y) override {
    calls << QStringList{a, b, c, QString::number(x), QString::number(y)}.join(u'|');
  }
};

// One history property: name, display value (value B), raw value (value A).
struct Prop {
  qint32 name;  // string id of the property name
  QString value, internal;
};
// Element and attribute names come from the string table, so the records use the same names as the
// pane in whatever language is loaded. Values go in unescaped and must not hold an apostrophe, an
// ampersand or a less-than sign.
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
  // The GUID is built from the identity, so two versions with the same id belong to one object.
  // The type is fixed at 7 and the merge option starts at 0. No record number is written here;
  // tests that need a particular one set it in the grid.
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

// Writes a screenshot of the window into the test's folder and, when QX_SCREENSHOT_DIR is set,
// there too.
void shoot(QWidget* window, const QString& name) {
  // A shot that cannot be saved in the test folder fails the test, while the extra copy is written
  // without a check.
  EXPECT_TRUE(qx::ui::saveScreenshot(window, qx::test::testRoot() + QStringLiteral("/shots/") + name + ".png"));
  const QString extra = qEnvironmentVariable("QX_SCREENSHOT_DIR");
  if (!extra.isEmpty()) qx::ui::saveScreenshot(window, QDir(extra).filePath(name + ".png"));
}

// Fixture whose openPane docks the pane with the real engine and then swaps in HistoryAnswer.
// After that, load replaces the records, select sets rows and command states, and col finds a
// column by its string id, so tests do not depend on column positions.
class HistoryCommandsTest : public HistoryPaneFixture {
 protected:
  // The base SetUp installs uiServices, so the recorder has to be put there in the constructor.
  // The member links already exists at this point, because default member initialisers run before
  // the constructor body.
  HistoryCommandsTest() : HistoryPaneFixture(QStringLiteral("SampleHistoryCommands.qxe")) { uiServices = links; }
  void SetUp() override {
    HistoryPaneFixture::SetUp();
    // Message boxes recorded while the main window was set up are dropped, so a test counts its
    // own.
    MessageBoxService::reset();
  }
  void releaseNeighbours() override {
    HistoryPaneFixture::releaseNeighbours();
    // The colour depth and the message-box queue are global; without the reset a test's override
    // or an unused answer would reach the next test.
    setScreenColourDepthOverride(0);
    MessageBoxService::reset();
  }

  // View > Item History, as the main window's tool runs it, over the test's records; the
  // grid gets the merge columns that merge mode shows.
  frmObjectHistory* openPane(const QStringList& records) {
    // Call this once per test: a second call would keep the fake engine in realServices instead of
    // the real one.
    pane = HistoryPaneFixture::openPane();
    if (!pane) return nullptr;
    grid = pane->grid();
    for (qint32 key : {56358, 56443, 56448, 56449, 56375, 56367}) {
      // A column the pane already has is kept, since a second one with the same key would make the
      // lookup by key ambiguous.
      if (grid->ColIndex(LocalString(key)) >= 0) continue;
      grid->setCols(grid->Cols() + 1);
      grid->put_ColKey(grid->Cols() - 1, LocalString(key));
    }
    services = qx::com::makePtr<HistoryAnswer>();
    // The real engine is kept for tests that put it back, such as printing and the comparison of a
    // saved definition.
    realServices = state().gServicesEngine;
    state().gServicesEngine = services;
    load(records);
    return pane;
  }
  void load(const QStringList& records) {
    services->answer = QStringLiteral("<History>") + records.join(QString()) + QStringLiteral("</History>");
    // The pane reads answer during Update, so the new text must be set before this call.
    pane->Update(QString());
  }
  // Selects the rows (list selection) and updates the command states as a selection change does.
  void select(const QList<qint32>& rows) {
    qx::ui::Grid* g = grid->grid();
    g->setSelectionMode(3);
    // Rows outside the list are cleared as well, the header row 0 included, so nothing remains
    // from an earlier selection.
    for (qint32 r = 0; r < g->Rows(); ++r) g->put_IsSelected(r, rows.contains(r));
    // The states are updated by hand, so that they are current here whether or not setting
    // IsSelected raises a selection event.
    pane->UpdatePaneCommandStates();
  }
  qx::ui::CommandBarControl* control(qint32 id) const {
    return pane->commandBars()->FindControl(QVariant(), id, QVariant(), true);
  }
  qint32 col(qint32 key) const { return grid->ColIndex(LocalString(key)); }

  std::shared_ptr<LinkRecorder> links = std::make_shared<LinkRecorder>();
  qx::com::Ptr<HistoryAnswer> services;
  qx::com::Ptr<qx::com::Object> realServices;
  frmObjectHistory* pane = nullptr;
  vsfGroup* grid = nullptr;
};

TEST_F(HistoryCommandsTest, CommandStatesFollowTheSelectedDataRowsAndWhetherTheyHoldObjects) {
  // Rows 1 and 2 are two versions of object 11, row 3 is of class 1 and row 4 of class 2. Class 2
  // does not count as an object, so selecting row 4 alone must leave the object commands off.
  ASSERT_NE(openPane({version(3, 11, "A", 1), version(3, 11, "A", 2), version(1, 12, "D", 1), version(2, 13, "S", 1)}),
            nullptr);
  // Four records and the header row.
  ASSERT_EQ(grid->rows(), 5);
  struct Case {
    // For the selected rows: open is expected of 164 and 10047, compare of 378, versions of 33146
    // and entity of 33147. The entity comparison needs exactly one data row, and the header in {0,
    // 3} does not count as one.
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
      // One entry starts on and the other off, so the case with three rows can tell an untouched
      // pair from one that was switched together.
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
      // With three rows these are the start values set above, which shows that the pane did not
      // write to either entry.
      EXPECT_TRUE(control(33146)->Enabled());
      EXPECT_FALSE(control(33147)->Enabled());
    } else if (c.compare) {
      EXPECT_EQ(control(33146)->Enabled(), c.versions) << at;
      EXPECT_EQ(control(33147)->Enabled(), c.entity) << at;
    }
    // These commands work on the grid or the filter and need no selection, so they stay on in each
    // case, even with no row selected.
    for (qint32 id : {157, 72, 10053, 10054, 10055}) EXPECT_TRUE(control(id)->Enabled()) << id;
  }
  // An empty history: the grid commands go off.
  load({});
  // Just the header row is left.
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
  // The merge-mode entry in the drop-down of 10063 toggles its own check mark.
  qx::ui::CommandBarControl* button = pane->commandBars()->ActiveMenuBar()->FindControl(QVariant(), 10063);
  ASSERT_NE(button, nullptr);
  qx::ui::CommandBarControl* entry = button->popupBar()->FindControl(QVariant(), 10063);
  ASSERT_NE(entry, nullptr);
  const bool checked = entry->Checked();
  pane->CommandBars_Execute(10063);
  EXPECT_EQ(entry->Checked(), !checked);
  // A second run must bring the check mark back, which also leaves the pane as it was found.
  pane->CommandBars_Execute(10063);
  EXPECT_EQ(entry->Checked(), checked);
}

TEST_F(HistoryCommandsTest, MergeChoicesFillTheListsAndTheCountersComeFromThem) {
  // The merge codes of rows 1 to 4 are 1/0, 2/3, 2/1 and 3/3, one for each way a row can be
  // sorted. Row 5 repeats identity 21 under another name.
  ASSERT_NE(openPane({version(3, 21, "One", 1, 1, "C", 1, 0), version(3, 22, "Two", 1, 1, "C", 2, 3),
                      version(3, 23, "Three", 1, 1, "C", 2, 1), version(3, 24, "Four", 1, 1, "D", 3, 3),
                      version(3, 21, "One again", 2, 1, "C", 1, 0)}),
            nullptr);
  HistoryPaneTestAccess::setMergeMode(pane, true);
  const qint32 option = col(56443);
  ASSERT_GE(option, 0);
  // The three counters in order: the two kinds of change, then the deletions.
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
  // The expected separator is the display's list separator followed by a blank, so the test holds
  // for other regional settings too.
  const QString sep = frmDisplay::listSeparator() + QLatin1Char(' ');
  // The parts are class, type, identity, name and the fixed letter N; the 7 is the type that
  // version() writes.
  EXPECT_EQ(pane->MergeChangeList().value(QStringLiteral("$21")),
            QStringList({"3", "7", "21", "One", "N"}).join(sep));
  EXPECT_TRUE(pane->MergeDeletionList().contains(QStringLiteral("$24")));
  // The same identity in another row replaces the entry.
  pane->UpdateMergeSelection(5, 1);
  // The name is the fourth part of the entry. It shows that row 5 took the place of row 1, while
  // the counters stay the same.
  EXPECT_EQ(pane->MergeChangeList().value(QStringLiteral("$21")).split(sep).value(3), QStringLiteral("One again"));
  EXPECT_EQ(counts(), QList<qint32>({2, 1, 1}));
  // Exclude brings the counters back.
  pane->UpdateMergeSelection(2, 0);
  // Value 2 has bit 0 clear, so it excludes just as 0 does. Object 22 leaves counter 1 and object
  // 24 leaves the deletions.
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
  // The click handler works on the cell under the mouse, so the cell is set here instead of
  // sending real mouse events.
  grid->grid()->setMouseCell(2, option);
  pane->VSFlexGrid1_Click();
  EXPECT_EQ(grid->TextMatrix(2, option), QStringLiteral("3"));
  pane->VSFlexGrid1_Click();
  EXPECT_EQ(grid->TextMatrix(2, option), QStringLiteral("2"));
  // Outside merge mode a click changes nothing.
  HistoryPaneTestAccess::setMergeMode(pane, false);
  // The mouse is still on the option cell, so in merge mode this click would turn the 2 into a 3.
  pane->VSFlexGrid1_Click();
  EXPECT_EQ(grid->TextMatrix(2, option), QStringLiteral("2"));

  // The option-button and merge-change columns draw their pictures.
  pane->SetOptionButtonColumn(option, true);
  pane->SetMergeChangeColumn(col(56448), true);
  pane->SetMergeChangeColumn(col(56449), true);
  EXPECT_TRUE(grid->ColImageList_OptionButtons(option));
  EXPECT_TRUE(grid->ColImageList_MergeChanges(col(56449)));
  // Only the name and the merge columns shown, for the screenshot.
  for (qint32 i = 0; i < grid->Cols(); ++i) grid->put_ColHidden(i, true);
  for (qint32 key : {56337, 56443, 56448, 56449}) grid->put_ColHidden(col(key), false);
  // Row 2 has an option value and row 4 the merge code 3, so both cells must have a picture to
  // draw.
  EXPECT_FALSE(grid->grid()->cellPicture(2, option).isNull());
  EXPECT_FALSE(grid->grid()->cellPicture(4, col(56448)).isNull());
  pane->resize(1000, 300);
  pane->show();
  // Lets the pane lay out and paint before the picture is taken.
  QApplication::processEvents();
  shoot(pane, QStringLiteral("history_image_columns"));
  pane->SetOptionButtonColumn(option, false);
  // Switching the column off must take away the image list and also the pictures already set in
  // its cells.
  EXPECT_FALSE(grid->ColImageList_OptionButtons(option));
  EXPECT_TRUE(grid->grid()->cellPicture(2, option).isNull());
}

TEST_F(HistoryCommandsTest, IncludeOnAGroupHeaderChoosesTheRowsOfItsGroupsOnly) {
  ASSERT_NE(openPane({version(3, 31, "A", 1), version(3, 32, "B", 1), version(3, 33, "C", 1), version(3, 34, "D", 1)}),
            nullptr);
  HistoryPaneTestAccess::setMergeMode(pane, true);
  const qint32 option = col(56443);
  // Rows: header(0) 1, header(1) 2, data 3, data 4, header(0) 5, data 6 (hand-made outline).
  qx::ui::Grid* g = grid->grid();
  // The outline is written by hand, so the test does not depend on how the pane groups its rows.
  // It has two top headers, the first with a nested header and two data rows below it.
  g->setRows(7);
  const QList<qint32> header{1, 2, 5};
  for (qint32 r = 1; r < 7; ++r) {
    g->put_IsSubTotal(r, header.contains(r));
    // Data rows have level 0 like the top header. The end of a group must therefore be found at
    // the next header row of the same level, not at the next row of that level.
    g->put_RowOutlineLevel(r, r == 2 ? 1 : 0);
    g->put_TextMatrix(r, option, QStringLiteral("0"));
    // Rows 3 and 4 get the record numbers 4 and 1, both of which exist; a row without a record
    // would not enter the merge list.
    g->put_TextMatrix(r, col(56346), QString::number(r % 4 + 1));
    // Different identities keep the two chosen rows from sharing one entry in the list.
    g->put_TextMatrix(r, col(56358), QString::number(30 + r));
  }
  select({1});
  pane->CommandBars_Execute(10062);
  QStringList values;
  for (qint32 r = 1; r < 7; ++r) values << g->TextMatrix(r, option);
  // Header row 1 covers rows 2 to 5 exclusive. Data rows 3 and 4 are chosen, the headers keep 0,
  // and row 6 under the second top header is untouched.
  EXPECT_EQ(values, QStringList({"0", "0", "1", "1", "0", "0"}));
  EXPECT_EQ(pane->MergeChangeList().size(), 2);
}

TEST_F(HistoryCommandsTest, MergeWorkspaceNamesCarryTheTimeOfDayAsSixDigits) {
  ASSERT_NE(openPane({}), nullptr);
  // Hour, minute and second have one digit here, so a format without leading zeros would give 953
  // instead of 090503.
  qx::vb::setClockForTesting([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 5, 3)); });
  EXPECT_EQ(pane->MakeMergeWorkspaceName(QStringLiteral("Design")), QStringLiteral("Design [Merge-090503]"));
  qx::vb::setClockForTesting([] { return QDateTime(QDate(2026, 12, 17), QTime(17, 45, 59)); });
  // An empty name still gets the suffix, with its leading blank.
  EXPECT_EQ(pane->MakeMergeWorkspaceName(QString()), QStringLiteral(" [Merge-174559]"));
  // The test clock is global and would otherwise give later tests a fixed time.
  qx::vb::setClockForTesting({});
}

TEST_F(HistoryCommandsTest, ComparisonArgumentsForOneOrTwoSelectedRecords) {
  ASSERT_NE(openPane({version(3, 41, "A", 4, 2), version(3, 42, "B", 9, 1), version(3, 43, "C", 6, 1)}), nullptr);
  const qint32 number = col(56346);
  // Row 1 shows record 3 and row 2 record 1: the selection order decides the sides.
  grid->put_TextMatrix(1, number, QStringLiteral("3"));
  grid->put_TextMatrix(3, number, QStringLiteral("1"));
  struct Case {
    // The numbers in expected are the workspace and version of the compared side, then those of
    // the other side, followed by the two GUIDs. The single-row cases show the three outcomes:
    // workspace 0, the negated workspace for 33147, and the merge copies 70 and 71.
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
    // The copies 70 and 71 are set in each case, so the cases outside merge mode also show that
    // they are not used there.
    HistoryPaneTestAccess::setMergeMode(pane, c.merge, 70, 71);
    select(c.rows);
    frmObjectHistory::VersionComparison got;
    // With nothing selected the method must answer false, and there is nothing further to compare.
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

// The entries of a menu: caption, "-" for an off entry, "*" for a checked one, and the entries
// of a sub-menu in brackets.
QStringList entriesOf(QMenu* menu) {
  QStringList entries;
  for (QAction* a : menu->actions()) {
    // Hidden entries and separators are left out, so the lists hold what a user can read.
    if (!a->isVisible() || a->isSeparator()) continue;
    // The shortcut that follows a tab in the caption is dropped.
    QString text = a->text().section(QLatin1Char('\t'), 0, 0);
    if (!a->isEnabled()) text += QLatin1Char('-');
    if (a->isChecked()) text += QLatin1Char('*');
    if (QMenu* sub = a->menu()) {
      // A sub-menu may be filled when it is about to show, so the signal is sent before its
      // entries are read.
      emit sub->aboutToShow();
      text += QLatin1Char('[') + entriesOf(sub).join(QLatin1Char(',')) + QLatin1Char(']');
    }
    entries << text;
  }
  return entries;
}
// Answers the next pop-up: records its entries, then closes it or runs the entry with that text.
std::shared_ptr<QStringList> answerNextPopup(const QString& choose = QString()) {
  // The list is shared because the handler runs later, when the popup opens, while the caller
  // already holds the pointer.
  auto seen = std::make_shared<QStringList>();
  qx::ui::CommandBars::onNextPopupMenu([seen, choose](QMenu* menu) {
    *seen = entriesOf(menu);
    // The caption has to match exactly; with the default empty text no entry is run.
    for (QAction* a : menu->actions())
      if (!choose.isEmpty() && a->text() == choose) a->trigger();
    // The popup has to be closed here, or the call that shows it would wait for a user.
    menu->close();
  });
  return seen;
}
QString text(qint32 id) { return LocalString(id).remove(QLatin1Char('&')); }

TEST_F(HistoryCommandsTest, TheRowPopupOffersTheCommandsOfTheSelectionAndIsBuiltAnewEachTime) {
  ASSERT_NE(openPane({version(3, 51, "A", 1), version(3, 51, "A", 2), version(2, 52, "S", 1), version(3, 53, "B", 1)}),
            nullptr);
  // The number of command bars before the first popup, compared later to show that the temporary
  // bars are removed.
  const qint32 bars = pane->commandBars()->Count();
  const auto popupFor = [&](const QList<qint32>& rows) {
    select(rows);
    // The handler must be in place before the mouse event, because the popup opens and closes
    // inside that call.
    auto seen = answerNextPopup();
    // The mouse is put on the first selected row, or on row 1 when none is selected.
    grid->grid()->setMouseCell(rows.value(0, 1), 2);
    // Button 2 is the right button.
    pane->VSFlexGrid1_MouseUp(2, 0, 0, 0);
    QStringList entries = *seen;
    // The column sub-menu is checked below; here only its caption.
    if (!entries.isEmpty()) entries[0] = entries[0].section(QLatin1Char('['), 0, 0);
    return entries;
  };
  const QString columns = LocalString(692), props = LocalString(688), open = LocalString(506),
                refresh = LocalString(508), exportText = LocalString(507), print = LocalString(509),
                compare = LocalString(669);
  // No data row with objects: columns, refresh, export and print.
  EXPECT_EQ(popupFor({3}), QStringList({columns, refresh, exportText, print}));
  // One row of a definition: properties, open and compare on.
  EXPECT_EQ(popupFor({1}), QStringList({columns, props, open, refresh, exportText, print, compare}));
  // Two rows: compare on; three: compare off.
  EXPECT_EQ(popupFor({1, 2}).last(), compare);
  // The trailing minus is how entriesOf marks an entry that is off.
  EXPECT_EQ(popupFor({1, 2, 4}).last(), compare + u'-');
  // Built anew every time: no popup bar is left behind and none repeats an earlier entry.
  EXPECT_EQ(pane->commandBars()->Count(), bars);
  // The context-menu key shows the same popup.
  select({1});
  auto seen = answerNextPopup();
  // Key code 93 is the context-menu key. Row 1 is a definition, so the popup has the same seven
  // entries as for a right click on it.
  pane->VSFlexGrid1_KeyUp(93, 0);
  EXPECT_EQ(seen->size(), 7);
  // An empty grid: export and print off.
  load({});
  EXPECT_EQ(popupFor({}), QStringList({columns, refresh, exportText + u'-', print + u'-'}));
  // A right click on the header row shows the column chooser on its own.
  auto chooser = answerNextPopup();
  grid->grid()->setMouseCell(0, 2);
  pane->VSFlexGrid1_MouseUp(2, 0, 0, 0);
  EXPECT_FALSE(chooser->isEmpty());
  // The column entries themselves are shown, not the sub-menu caption that leads the row popup.
  EXPECT_FALSE(chooser->contains(columns));
  // A handler still waiting would mean that a popup expected above did not open.
  EXPECT_EQ(qx::ui::CommandBars::pendingPopupHandlers(), 0);
}

TEST_F(HistoryCommandsTest, TheColumnChooserLeavesOutTheInternalColumnsAndKeepsOneColumnShown) {
  ASSERT_NE(openPane({version(3, 61, "A", 1)}), nullptr);
  const auto chooser = [&] {
    // FillColumnChooser writes into the controls of a given bar, so a temporary bar lets the test
    // read the entries without showing a menu.
    qx::ui::CommandBar* bar = pane->commandBars()->Add(QStringLiteral("Popup"), 5);
    pane->FillColumnChooser(bar->Controls());
    QMap<qint32, QString> entries;
    // The controls are numbered from 1.
    for (qint32 i = 1; i <= bar->Controls()->Count(); ++i) {
      qx::ui::CommandBarControl* c = bar->Controls()->Item(i);
      // The command id is the column index, which is why the map can be asked with col(). A minus
      // marks an entry that cannot be chosen.
      entries.insert(c->Id(), QString(c->Checked() ? "on" : "off") + (c->Enabled() ? "" : "-"));
    }
    bar->Delete();
    return entries;
  };
  QMap<qint32, QString> entries = chooser();
  // The record number, the option and the two merge codes are for the pane's own use and must not
  // be offered.
  for (qint32 key : {56346, 56443, 56448, 56449}) EXPECT_FALSE(entries.contains(col(key))) << key;
  EXPECT_EQ(entries.value(col(56337)), QStringLiteral("on"));
  // Hide all but one: that one is checked and off, the hidden ones enabled.
  for (qint32 i = 0; i < grid->Cols(); ++i) grid->put_ColHidden(i, i != col(56337));
  entries = chooser();
  // The last column shown stays checked but off, so a user cannot hide it and be left with an
  // empty grid.
  EXPECT_EQ(entries.value(col(56337)), QStringLiteral("on-"));
  EXPECT_EQ(entries.value(col(56363)), QStringLiteral("off"));
  // Choosing an entry shows its column again.
  pane->CommandBars_Execute(col(56363));
  EXPECT_FALSE(grid->ColHidden(col(56363)));
}

TEST_F(HistoryCommandsTest, OpeningManyRowsAsksFirstAndSkipsDeletedObjects) {
  QStringList records;
  for (qint32 i = 0; i < 11; ++i)
    records << version(3, 900000 + i, QStringLiteral("Gone %1").arg(i), 1, 1,
                       i == 0 ? QStringLiteral("D") : QStringLiteral("C"));
  ASSERT_NE(openPane(records), nullptr);
  // Deleted in other letter case and with blanks is still deleted.
  grid->put_TextMatrix(2, col(56367), QStringLiteral("  ") + LocalString(497).toUpper() + QStringLiteral(" "));
  QList<qint32> all;
  for (qint32 r = 1; r <= 11; ++r) all << r;
  select(all);
  MessageBoxService::queueAnswer(qx::win::vbNo);
  pane->CommandBars_Execute(164);
  QList<qx::win::MessageBoxRecord> shown = MessageBoxService::recorded();
  // After No, the question is the one message: no row was opened.
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].request.text, FormatLocalString(LocalString(515), {11}));
  // The low four bits of the style hold the kind of buttons.
  EXPECT_EQ(shown[0].request.style & 0xF, qx::win::vbYesNo);
  EXPECT_EQ(shown[0].request.title, LocalString(55022));
  // Yes: every row but the two deleted ones is tried (none exists in the sample: text 524).
  MessageBoxService::reset();
  MessageBoxService::queueAnswer(qx::win::vbYes);
  pane->CommandBars_Execute(164);
  shown = MessageBoxService::recorded();
  // One question and nine messages: eleven rows less the two deleted ones.
  ASSERT_EQ(shown.size(), 10);
  // Starts at 1 because entry 0 is the question.
  for (qint32 i = 1; i < shown.size(); ++i) EXPECT_TRUE(shown[i].request.text.contains(u"Gone ")) << i;
  EXPECT_FALSE(shown.last().request.text.contains(u"Gone 0\"")) ;
  // Ten rows: no question.
  MessageBoxService::reset();
  // Ten rows are the largest number opened without asking. Less the two deleted ones that leaves
  // eight messages.
  all.removeLast();
  select(all);
  pane->CommandBars_Execute(164);
  EXPECT_EQ(MessageBoxService::recorded().size(), 8);
}

TEST_F(HistoryCommandsTest, ExportWritesTheChosenFormatAndCancelWritesNothing) {
  ASSERT_NE(openPane({version(3, 71, "Alpha", 1), version(3, 72, "Beta", 2)}), nullptr);
  QTemporaryDir folder;
  const QString path = folder.path();
  const auto exportAs = [&](const QString& name, int filter, bool accept) {
    // The dialog is modal and blocks the command, so what to do with it is set up before the
    // command runs. Name, filter and path are captured by value.
    qx::ui::onNextModalDialog([=](QDialog* d) {
      auto* dialog = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), LocalString(503));
      ASSERT_EQ(dialog->nameFilters().size(), 3);
      // Filters are numbered from 1 in this test, while the list starts at 0.
      dialog->selectNameFilter(dialog->nameFilters().value(filter - 1));
      if (!accept) {
        d->reject();
        return;
      }
      // The two object names are those of Qt's own file dialog, so this depends on Qt's dialog and
      // not a native one being shown.
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path + QLatin1Char('/') + name);
      dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    });
    // An unusual pointer is set first. Export must bring back this very one; a reset to the
    // default pointer would fail the check.
    qx::ui::setScreenMousePointer(qx::ui::vbUpArrow);
    pane->CommandBars_Execute(157);
    EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbUpArrow);
  };
  exportAs(QStringLiteral("h.csv"), 1, true);
  QFile csv(folder.filePath(QStringLiteral("h.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QString csvText = QString::fromUtf8(csv.readAll());
  EXPECT_TRUE(csvText.contains(u"Alpha")) << csvText.toStdString();
  // The separators tell the formats apart: commas here and tabs in the next file.
  EXPECT_TRUE(csvText.contains(u',')) << csvText.toStdString();
  exportAs(QStringLiteral("h.txt"), 2, true);
  QFile tabs(folder.filePath(QStringLiteral("h.txt")));
  ASSERT_TRUE(tabs.open(QIODevice::ReadOnly));
  const QString tabText = QString::fromUtf8(tabs.readAll());
  EXPECT_TRUE(tabText.contains(u"Beta"));
  EXPECT_TRUE(tabText.contains(u'\t'));
  exportAs(QStringLiteral("h.xlsx"), 3, true);
  QFile sheet(folder.filePath(QStringLiteral("h.xlsx")));
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  EXPECT_TRUE(sheet.read(2) == "PK");  // a zipped workbook
  // The dialog is rejected although a name is given, and no file may appear.
  exportAs(QStringLiteral("never.csv"), 1, false);
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("never.csv"))));
  // A file that cannot be written: the error's text and text 505, the pointer restored.
  MessageBoxService::reset();
  qx::ui::onNextModalDialog([](QDialog* d) {
    auto* dialog = qobject_cast<QFileDialog*>(d);
    // Files cannot be created in this folder even by root, so the write fails whoever runs the
    // test.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("/proc/history.csv"));
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
  });
  qx::ui::setScreenMousePointer(qx::ui::vbUpArrow);
  pane->CommandBars_Execute(157);
  EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbUpArrow);
  const QList<qx::win::MessageBoxRecord> shown = MessageBoxService::recorded();
  ASSERT_EQ(shown.size(), 1);
  const QString text = shown[0].request.text;
  // An empty line stands between the error's own text and text 505.
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n\r\n"))) << text.toStdString();
  // Text 505 has a placeholder, so just the part before its brace can be compared.
  EXPECT_TRUE(text.contains(LocalString(505).section(QLatin1Char('{'), 0, 0))) << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1Char('{'))) << "the error number filled in";
  // The second four bits of the style hold the icon.
  EXPECT_EQ(shown[0].request.style & 0xF0, qx::win::vbCritical);
}

TEST_F(HistoryCommandsTest, PrintWritesTheGridWithTheEncyclopediasName) {
  ASSERT_NE(openPane({version(3, 81, "Alpha", 1)}), nullptr);
  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("history.pdf"));
  // Printing goes into a PDF file, so the test needs no printer.
  grid->grid()->setPrintToFile(pdf);
  state().gServicesEngine = realServices;  // the workspace name of the title
  pane->CommandBars_Execute(72);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The signature of a PDF file is enough to show that something was printed.
  EXPECT_TRUE(file.read(4) == "%PDF");
}

TEST_F(HistoryCommandsTest, TooltipsPerColumnAndTheHoverLinkAfterTheMouseRests) {
  // Only the first record has a change request with its address and identifier. The second has
  // none, so it serves as the plain row beside it.
  const QString cr = recordXml({{56363, QString(), QStringLiteral("3")},
                                {56358, QStringLiteral("91"), QStringLiteral("91")},
                                {56368, QString(), QStringLiteral("2")},
                                {56369, QStringLiteral("CR-9"), QString()},
                                {56440, QStringLiteral("https://cm.example/CR-9"), QString()},
                                {56441, QStringLiteral("urn:cr:9"), QString()},
                                {56448, QString(), QStringLiteral("2")},
                                {56449, QString(), QStringLiteral("3")},
                                {56443, QString(), QStringLiteral("3")}});
  // Time moves through advance alone, so the limit of 100 ms can be tested exactly and without
  // waiting. The clock is made before the pane, whose hover timer has to run on it.
  qx::ui::ManualClock clock;
  ASSERT_NE(openPane({cr, version(3, 92, "Plain", 1)}), nullptr);
  for (qint32 key : {56369, 56440, 56441}) {
    if (grid->ColIndex(LocalString(key)) >= 0) continue;
    grid->setCols(grid->Cols() + 1);
    grid->put_ColKey(grid->Cols() - 1, LocalString(key));
  }
  // The columns were added after the first load, so the records are loaded again to fill them.
  load({cr, version(3, 92, "Plain", 1)});
  const qint32 crCol = col(56369);
  ASSERT_EQ(grid->TextMatrix(1, crCol), QStringLiteral("CR-9"));
  const auto move = [&](qint32 r, qint32 c) {
    // The handler looks up the cell under the mouse; its own arguments can stay 0.
    grid->grid()->setMouseCell(r, c);
    pane->VSFlexGrid1_MouseMove(0, 0, 0, 0);
  };
  // Moving across the cell and away within 100 ms opens nothing.
  move(1, crCol);
  // The pointer 54 marks a cell with a link, and 0 is the grid's usual pointer.
  EXPECT_EQ(grid->MousePointer(), 54);
  clock.advance(60);
  // The mouse leaves after 60 ms, which must stop the wait. Another 200 ms would be more than
  // enough for a timer still running.
  move(2, crCol);
  EXPECT_EQ(grid->MousePointer(), 0);
  clock.advance(200);
  EXPECT_TRUE(links->calls.isEmpty());
  // Resting on it: the link with the three cells and 0, 0, once.
  move(1, crCol);
  // One millisecond short of the limit nothing may happen; the next one opens the link.
  clock.advance(99);
  EXPECT_TRUE(links->calls.isEmpty());
  clock.advance(1);
  EXPECT_EQ(links->calls, QStringList({QStringLiteral("CR-9|https://cm.example/CR-9|urn:cr:9|0|0")}));
  clock.advance(500);
  // The mouse has not moved since, so a repeating timer would show up as more calls here.
  EXPECT_EQ(links->calls.size(), 1);
  EXPECT_TRUE(pane->isEnabled());

  // Tooltips per column and value.
  const auto tip = [&](qint32 r, qint32 c) { return HistoryPaneTestAccess::tooltip(pane, r, c); };
  EXPECT_EQ(tip(0, col(56337)), HistoryColumnDescription(LocalString(56337)));
  // The texts depend on column and code. Row 1 has the merge codes 2 and 3 and the option 3; row 2
  // has 1, 0 and 0, and an option of 0 gives no tooltip.
  EXPECT_EQ(tip(1, col(56448)), LocalString(774));
  EXPECT_EQ(tip(1, col(56449)), LocalString(768));
  EXPECT_EQ(tip(1, col(56443)), LocalString(776));
  EXPECT_EQ(tip(2, col(56443)), QString());
  EXPECT_EQ(tip(2, col(56448)), LocalString(773));
  EXPECT_EQ(tip(2, col(56449)), LocalString(771));
  EXPECT_EQ(tip(2, col(56337)), QString());
  // The workspace column: the path of the record's workspace in the workspace tree.
  const QString path = pane->searchPane()->WSDom().isNull()
                           ? QString()
                           : pane->searchPane()->WSDom().selectSingleNode(QStringLiteral("//Workspace[@ID='2']")).getAttribute(
                                 QStringLiteral("Path"));
  if (col(56368) >= 0) EXPECT_EQ(tip(1, col(56368)), path);
  // The mouse over such a cell hands the text to the utilities' tooltip window.
  move(1, col(56443));
  bool made = false;
  for (QWidget* w : QApplication::topLevelWidgets())
    made = made || QString::fromLatin1(w->metaObject()->className()).endsWith(u"frmTooltip");
  EXPECT_TRUE(made);
}

TEST_F(HistoryCommandsTest, SelectionAndChangeRequestNotificationsReloadOnlyInTheirContext) {
  ASSERT_NE(openPane({version(3, 95, "A", 1)}), nullptr);
  HistoryFilter& filter = pane->GetHistoryFilter();
  // In this context the list depends on neither the selected item nor the active change request,
  // so both notifications must leave the counter alone.
  filter.ContextSet(HistoryFilter::enuContextAll);
  int asked = services->asked;
  pane->SelectedItemChanged(95);
  pane->ActiveCRChanged(QStringLiteral("CR-1"));
  EXPECT_EQ(services->asked, asked);
  filter.ContextSet(HistoryFilter::enuContextSelectedItem);
  // Now the selected item counts: its notification asks once, while the change request after it
  // adds nothing.
  pane->SelectedItemChanged(95);
  EXPECT_EQ(services->asked, asked + 1);
  pane->ActiveCRChanged(QStringLiteral("CR-1"));
  EXPECT_EQ(services->asked, asked + 1);
  filter.ContextSet(HistoryFilter::enuContextActiveCR);
  pane->SelectedItemChanged(95);
  EXPECT_EQ(services->asked, asked + 1);
  // The new request must reach the query and also the search pane's field, which is checked below.
  pane->ActiveCRChanged(QStringLiteral("CR-7"));
  EXPECT_EQ(services->asked, asked + 2);
  EXPECT_EQ(pane->searchPane()->findChild<QLineEdit*>(QStringLiteral("txtWhy"))->text(), QStringLiteral("CR-7"));
}

TEST_F(HistoryCommandsTest, ThemesFollowTheSettingsAboveEightBitsAndChangeKindsReadAsWords) {
  ASSERT_NE(openPane({}), nullptr);
  const QString ui = QStringLiteral("User Interface");
  struct Case {
    qint32 depth;
    QString dock, bars, luna;
    qint32 dockTheme, barTheme;
    bool lunaOn;
  };
  const Case cases[] = {
      {24, "3", "1", "F", 3, 1, false}, {24, "4", "2", "f", 4, 2, true}, {32, "0", "0", "T", 0, 0, true},
      {8, "3", "1", "F", 1, 0, true},   {4, "3", "1", "F", 1, 0, true},
  };
  for (const Case& c : cases) {
    setScreenColourDepthOverride(c.depth);
    WriteIni(ui, QStringLiteral("DockTheme"), c.dock);
    WriteIni(ui, QStringLiteral("ToolbarTheme"), c.bars);
    WriteIni(ui, QStringLiteral("UseLuna"), c.luna);
    // Both colour options start as on, so the case that expects them off shows that
    // ApplyPaneThemes wrote them.
    pane->dockingPaneManager()->options()->setLunaColors(true);
    pane->commandBars()->Options()->setLunaColors(true);
    pane->ApplyPaneThemes();
    EXPECT_EQ(pane->dockingPaneManager()->Theme(), c.dockTheme) << c.depth;
    EXPECT_EQ(pane->commandBars()->VisualTheme(), c.barTheme) << c.depth;
    EXPECT_EQ(pane->dockingPaneManager()->options()->LunaColors(), c.lunaOn) << c.depth;
    EXPECT_EQ(pane->commandBars()->Options()->LunaColors(), c.lunaOn) << c.depth;
  }
  // Blanks around the letter are ignored but its case is not: " D " reads as deleted, while "c",
  // an empty text and an unknown letter give nothing.
  const QList<QPair<QString, QString>> kinds = {{"C", LocalString(496)}, {" D ", LocalString(497)},
                                                {"A", LocalString(498)}, {"c", QString()},
                                                {"", QString()},         {"X", QString()}};
  for (const auto& [kind, expected] : kinds) EXPECT_EQ(frmObjectHistory::ChangeKindText(kind), expected) << kind.toStdString();
  EXPECT_EQ(pane->grid()->HelpMessage(), LocalString(798));
}

TEST_F(HistoryCommandsTest, BadRecordsOpenNoWindowAndShowOnlyTheirMessage) {
  // This record has a name but no version, so reading its facts raises an error that ends the row
  // without a message.
  const QString noVersion = recordXml({{56363, QString(), QStringLiteral("3")},
                                       {56358, QStringLiteral("96"), QStringLiteral("96")},
                                       {56337, QStringLiteral("Lost"), QString()}});
  ASSERT_NE(openPane({noVersion, version(3, 97, "B", 1)}), nullptr);
  const qint32 number = col(56346);
  grid->put_TextMatrix(2, number, QString());  // a row without a record: text 524
  select({1, 2});
  MessageBoxService::reset();
  // The number of windows is taken first, because neither command may add one.
  const int windows = QApplication::topLevelWidgets().size();
  pane->CommandBars_Execute(10047);
  const QList<qx::win::MessageBoxRecord> shown = MessageBoxService::recorded();
  // The one message belongs to row 2; the failing row 1 stays silent.
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].request.style & 0xF0, qx::win::vbExclamation);
  EXPECT_TRUE(shown[0].request.text.contains(u"\"B\"")) << shown[0].request.text.toStdString();
  // Row 1 supplies the first record, and its missing version makes the comparison answer false
  // before a window is made.
  pane->CommandBars_Execute(378);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  // Failing filter commands show their error in a plain box and go on.
  MessageBoxService::reset();
  pane->CommandBars_Execute(10053);
  pane->CommandBars_Execute(10055);
  SUCCEED();
}

TEST_F(HistoryCommandsTest, VersionsOfARealDefinitionOpenTheirPropertiesAndComparisonWindows) {
  // A definition saved, renamed and saved again through the IMF members: two history rows.
  const qx::com::Ptr<IQXImf> imf = CreateIQXImf();
  QString typeName;
  qint32 typeId = 0, handle = 0, id = 0;
  // These members return 0 on success, and the test stops at the first failure because the later
  // steps need the handle and the id.
  ASSERT_EQ(imf->QXGetSupportedTypeName(3, 1, typeName, 200), 0);
  ASSERT_EQ(imf->QXGetTypeId2(3, typeName, 65535, typeId), 0);
  ASSERT_EQ(imf->QXCreateDefinition(QStringLiteral("Compared"), typeId, handle), 0);
  ASSERT_EQ(imf->QXSaveDefinition(handle, id), 0);
  // The handle is closed before the rename, which works on the id.
  ASSERT_EQ(imf->QXCloseDefinition(handle), 0);
  ASSERT_EQ(imf->QXRenameDefinition(id, QStringLiteral("Compared 2")), 0);
  ASSERT_NE(openPane({}), nullptr);
  // The history must come from the sample itself this time, so the fake engine is taken out again.
  state().gServicesEngine = realServices;
  // The pattern matches the old name and the new one, so both versions are found.
  pane->searchPane()->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Compared*"));
  pane->searchPane()->UpdateFilter();
  // The header and at least the two versions.
  ASSERT_GE(grid->rows(), 3);
  const auto windows = [] {
    QList<frmPropCompare*> found;
    // The search covers child widgets too, because the comparison form may sit inside another
    // window.
    for (QWidget* w : QApplication::allWidgets())
      if (auto* f = qobject_cast<frmPropCompare*>(w)) found << f;
    return found;
  };
  const qsizetype before = windows().size();
  select({1, 2});
  pane->resize(1000, 400);
  pane->show();
  ASSERT_TRUE(control(378)->Enabled());
  // The popup over the two rows.
  qx::ui::CommandBars::onNextPopupMenu([](QMenu* menu) {
    menu->adjustSize();
    shoot(menu, QStringLiteral("history_popup"));
    menu->close();
  });
  // The handler above is in place, so the right click shows the popup, takes its picture and
  // closes it.
  grid->grid()->setMouseCell(1, 2);
  pane->VSFlexGrid1_MouseUp(2, 0, 0, 0);
  shoot(pane, QStringLiteral("history_pane"));
  frmObjectHistory::VersionComparison c;
  // The arguments are kept to check the window against them once it is open.
  ASSERT_TRUE(pane->SelectedVersionComparison(378, c));
  pane->CommandBars_Execute(378);
  QList<frmPropCompare*> now = windows();
  ASSERT_EQ(now.size(), before + 1);
  frmPropCompare* compare = now.last();
  // The window shows the two versions (the older on the left, as it orders them).
  EXPECT_EQ(QSet<qint32>({compare->leftVersion(), compare->rightVersion()}), QSet<qint32>({c.compareVersion, c.withVersion}));
  EXPECT_NE(c.compareVersion, c.withVersion);
  // A rename makes a new version of the same object, so both sides carry one GUID.
  EXPECT_EQ(c.compareGuid, c.withGuid);
  EXPECT_FALSE(c.compareGuid.isEmpty());
  // More than the header row: the comparison has properties to show.
  EXPECT_GT(compare->fgGrid()->Rows(), 1);
  compare->window()->resize(900, 500);
  shoot(compare->window(), QStringLiteral("history_compare"));
  // Properties: one window per selected version.
  pane->CommandBars_Execute(10047);
  // The comparison window and one properties window for each of the two selected versions.
  // Properties use the same form, so all three are found by the search.
  EXPECT_EQ(windows().size(), before + 3);
}

}  // namespace
}  // namespace test
}  // namespace qx::main

#include "test_history_commands.moc"
