// The property comparison window against a real docking system, with a small fake
// encyclopedia (workspaces, tree) holding a metamodel made by hand, and a fake property-history
// reader: the entries' results, the pickers, the fill's marks, labels and formats, the sort, the
// failures, and the export through the common dialog.
#include "main/display/frmPropCompare.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/display/tests/DisplayTestSupport.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/metamodel/tests/MetaModelBuilder.h"

#include "platform/com/Collection.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/grid/Grid.h"
#include "platform/win/MessageBox.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"
#include "testsupport/TestEnvironment.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <unistd.h>

namespace qx::main::test {

using qx::com::makePtr;
using qx::com::ObjectRef;
using qx::com::Ptr;

// A property of a metamodel type: its label, edit flags and edit type number, keyed by name.
void addProperty(MetaItem& type, const QString& name, const QString& label, qint32 flags = 0, qint32 editType = 0) {
  // The property is stored under its name while the label is set apart from it, so two types can
  // share a property and still label it differently.
  const Ptr<MetaProperty> p = handMadeProperty(name, flags);
  p->setLabel(label);
  p->setEditTypeNum(editType);
  type.MetaProperties()->add(ObjectRef(p), name);
}

// Stands in for the encyclopedia with plain fields, so that a test can switch workspaces off,
// change the current one or replace the tree between two calls.
class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  bool workspaces = true;
  qint32 current = 2;
  QString tree;
  Q_INVOKABLE bool IsEncyWorkspaceEnabled() override { return workspaces; }
  qint16 GetWorkspaceID() override { return qint16(current); }
  QString GetWorkspaceTree() override { return tree; }
};

// What the fake reader hands out for one stored version. Class 3 is the class whose types the
// fixture equips with properties.
struct Version {
  QString name, text;
  qint32 itemClass = 3, type = 1;
};

// Answers property reads from a table and logs each request, so the tests can check which versions
// were read, in which order, and that a refused call read nothing.
class FakeReader : public qx::com::Object {
  Q_OBJECT
 public:
  QHash<QString, Version> versions;  // "ws/guid/version"
  QStringList* calls = nullptr;
  // Returns 1 and fills the four output arguments when the version is in the table. Otherwise it
  // returns 0 and leaves the outputs as they were.
  Q_INVOKABLE qint32 PropertyHistoryVersion(const QVariant& block, const QString&, qint32& ws, const QVariant&,
                                            const QString& guid, qint32& version, QString& name, QString& text,
                                            qint32& cls, qint32& type) {
    // The request is logged before the lookup, so failed reads appear too. A line reads "77 2 {G}
    // 7": control block, workspace, guid, version.
    if (calls) *calls << QStringLiteral("%1 %2 %3 %4").arg(block.toInt()).arg(ws).arg(guid).arg(version);
    const QString key = QStringLiteral("%1/%2/%3").arg(ws).arg(guid).arg(version);
    if (!versions.contains(key)) return 0;
    const Version& v = versions[key];
    name = v.name, text = v.text, cls = v.itemClass, type = v.type;
    return 1;
  }
};

// Hands the window the same reader each time, so that versions and log stay within the test's
// reach. The control block 77 is a marker that has to turn up at the head of each logged line.
class FakeCalls : public PropCompareCalls {
 public:
  Ptr<FakeReader> reader = makePtr<FakeReader>();
  qx::com::Ptr<qx::com::Object> NewPropertyHistoryReader() override { return reader; }
  qint32 ControlBlock() override { return 77; }
};

// A property text: "[[[name]]]" CR LF value CR LF per entry.
QString props(const QList<QPair<QString, QString>>& entries) {
  // One entry for Owner and ann becomes "[[[Owner]]]", a line break, "ann" and a line break. The
  // two-argument arg() fills both places in one pass, so a percent sign in a name cannot be taken
  // for a place marker.
  QString out;
  for (const auto& [name, value] : entries) out += QStringLiteral("[[[%1]]]\r\n%2\r\n").arg(name, value);
  return out;
}

// Three workspaces nested one inside the other, 1 above 2 above 3, so that the pickers have a
// level of indentation to show for each depth.
const QString kTree = QStringLiteral(
    "<Workspaces><Workspace ID=\"1\" Name=\"Master\" Path=\"\\Master\">"
    "<Workspace ID=\"2\" Name=\"Dev\" Path=\"\\Master\\Dev\"><Workspace ID=\"3\" Name=\"Fix\" "
    "Path=\"\\Master\\Dev\\Fix\"/></Workspace></Workspace></Workspaces>");

class PropCompareTest : public DisplayTest {
 protected:
  // Everything a window reads while it fills must be in place first: the calls with their reader,
  // the tree, the metamodel and the IMF engine. The encyclopedia is published last, when it is
  // complete.
  void SetUp() override {
    DisplayTest::SetUp();
    qx::win::MessageBoxService::reset();
    // The replaced calls are kept for TearDown(), because the setting is shared by the whole
    // process.
    previousCalls = setPropCompareCalls(fake);
    fake->reader->calls = &readerCalls;
    ency->tree = kTree;
    // Classes 1 to 3 at their positions; types 1 ("Entity") and 2 ("Process") of class 3, named
    // by the IMF engine.
    const Ptr<MetaModel> model = handMadeMetaModel(2);
    ency->SetMetaModel(model);
    imf = makePtr<qx::engine::RecordingImfEngine>();
    // The name comes back through the third argument, for class 3 only. Type 1 is answered with
    // Entity and any other number with Process.
    imf->answer("QXGetMinorTypeName2", [](QVariantList& a) {
      if (a[0].toInt() == 3) a[2] = a[1].toInt() == 1 ? QStringLiteral("Entity") : QStringLiteral("Process");
      return 0;
    });
    state().gImfEngine = imf;
    MetaItem& entity = model->classByKey(3).itemByKey(1);
    MetaItem& process = model->classByKey(3).itemByKey(2);
    // Both types share these properties, so a comparison across types still finds common rows. The
    // tests rely on edit type 2 being shown as a date, 7 as a time, and flag 32 keeping a property
    // out of the grid.
    for (MetaItem* t : {&entity, &process}) {
      addProperty(*t, QStringLiteral("Description"), QStringLiteral("Description"));
      addProperty(*t, QStringLiteral("Owner"), QStringLiteral("Owner"));
      addProperty(*t, QStringLiteral("Due"), QStringLiteral("Due date"), 0, 2);
      addProperty(*t, QStringLiteral("At"), QStringLiteral("Start time"), 0, 7);
      addProperty(*t, QStringLiteral("Secret"), QStringLiteral("Secret"), 32);
      addProperty(*t, QStringLiteral("Version"), QStringLiteral("Version"));
    }
    // Alias has the same name but a different label in each type, which is the case where the grid
    // must fall back to the property's name.
    addProperty(entity, QStringLiteral("Alias"), QStringLiteral("Alias"));
    addProperty(process, QStringLiteral("Alias"), QStringLiteral("Other name"));
    objectModelState().gEncyclopedia = ency;
  }
  void TearDown() override {
    // The windows go before the encyclopedia and the calls they use. The guarded pointers are null
    // for a window that is already gone, and deleting null does nothing.
    for (const QPointer<frmPropCompare>& w : std::as_const(windows)) delete w.data();
    objectModelState().gEncyclopedia.reset();
    state().gImfEngine.reset();
    setPropCompareCalls(previousCalls);
    qx::win::MessageBoxService::reset();
    DisplayTest::TearDown();
  }

  // Stores one version under "workspace/guid/version". A second call with the same three values
  // replaces the first, so a test can change what the next fill will read.
  void version(qint32 ws, const QString& guid, qint32 v, const QString& text, qint32 type = 1,
               const QString& name = QStringLiteral("Customer")) {
    fake->reader->versions.insert(QStringLiteral("%1/%2/%3").arg(ws).arg(guid).arg(v), Version{name, text, 3, type});
  }
  // Windows are made without a parent, so each one is noted for TearDown() to delete.
  frmPropCompare* newWindow() {
    auto* f = new frmPropCompare;
    windows << f;
    return f;
  }
  // The grid's rows as "column 0|column 1|column 2" (data rows only).
  static QStringList rows(frmPropCompare* f) {
    // Starts below the fixed heading rows and takes as many cells as the grid has columns, so the
    // same helper serves both the comparison and the list mode.
    QStringList out;
    qx::ui::Grid* g = f->fgGrid();
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < g->Cols(); ++c) cells << g->TextMatrix(r, c);
      out << cells.join(u'|');
    }
    return out;
  }
  // Gives the first row whose label matches exactly, letter case included, and -1 when there is
  // none. The tests use -1 as proof that a property was left out.
  static int rowOf(frmPropCompare* f, const QString& label) {
    for (int r = 1; r < f->fgGrid()->Rows(); ++r)
      if (f->fgGrid()->TextMatrix(r, 0) == label) return r;
    return -1;
  }
  // The fill keeps its difference mark in the row's data, apart from colours and fonts, so the
  // mark can be read without looking at any cell.
  static bool marked(frmPropCompare* f, int row) { return f->fgGrid()->RowData(row).toBool(); }
  // The title is read from the docking system and not from the window. The placeholder keeps a
  // missing pane apart from a pane with an empty title.
  QString paneTitle(frmPropCompare* f) {
    for (qx::ui::DockingPane* p : control->panes())
      if (p->Id() == f->paneId()) return p->Title();
    return QStringLiteral("<no pane>");
  }
  // The combo box counts from 1. Each entry is written as text=data, so an entry without an id
  // ends in a bare equals sign.
  static QStringList comboItems(qx::ui::CommandBarControl* c) {
    QStringList out;
    for (int i = 1; i <= c->ListCount(); ++i) out << c->List(i) + u'=' + c->ItemData(i).toString();
    return out;
  }
  // Gives null when the menu bar has no control with this id, which is how the tests tell that no
  // picker was made.
  static qx::ui::CommandBarControl* barControl(frmPropCompare* f, qint32 id) {
    return f->CommandBars()->ActiveMenuBar()->FindControl(QVariant(), id);
  }
  // The texts of the message boxes since the last reset(). Tests that expect an exact number
  // therefore reset the service just before the call they check.
  static QStringList prompts() {
    QStringList out;
    for (const auto& r : qx::win::MessageBoxService::recorded()) out << r.request.text;
    return out;
  }
  // Writes through the program's own settings object, into the same section from which the window
  // takes its difference colour.
  static void writeCompareSetting(const QString& key, const QString& value) {
    qx::com::call(QXUtilitiesObject(), "QXSetSetting", {key, value, QStringLiteral("PropertyCompare")});
  }

  std::shared_ptr<FakeCalls> fake = std::make_shared<FakeCalls>();
  std::shared_ptr<PropCompareCalls> previousCalls;
  Ptr<FakeEncyclopedia> ency = makePtr<FakeEncyclopedia>();
  Ptr<qx::engine::RecordingImfEngine> imf;
  QStringList readerCalls;
  // Guarded pointers, so a window deleted during a test leaves a null entry and not a dangling
  // one.
  QList<QPointer<frmPropCompare>> windows;
  const QString g = QStringLiteral("{G}");
};

TEST_F(PropCompareTest, EntriesOrderTheSidesAndCheckTheWorkspaces) {
  version(2, g, 3, props({{"Description", "three"}}));
  version(2, g, 7, props({{"Description", "seven"}}));
  struct Case {
    const char* what;
    bool workspaces;
    qint32 cWs, cVer, wWs, wVer;
    qint32 result;
    QString readsLeft, readsRight;  // "ws version" of the two reads
  };
  // Versions 7 and 3 are swapped so that 3 is read first; equal versions keep the compare side on
  // the left. With workspaces on, id 0 means the current workspace, here 2. With them off, only 0
  // is accepted: a left id of 5 gives result 1 and a right one gives 2.
  const Case cases[] = {
      {"7 against 3: the lower in column 1", true, 2, 7, 2, 3, 0, "2 {G} 3", "2 {G} 7"},
      {"3 against 7", true, 2, 3, 2, 7, 0, "2 {G} 3", "2 {G} 7"},
      {"equal versions: the compare side left", true, 2, 7, 0, 7, 0, "2 {G} 7", "2 {G} 7"},
      {"disabled, ids 0 and 0", false, 0, 3, 0, 7, 0, "0 {G} 3", "0 {G} 7"},
      {"disabled, left id 5", false, 5, 3, 0, 7, 1, "", ""},
      {"disabled, right id 5", false, 0, 3, 5, 7, 2, "", ""},
  };
  // With workspaces off the id 0 is passed on to the reader unchanged, so the same versions must
  // also exist under workspace 0.
  version(0, g, 3, props({{"Description", "three"}}));
  version(0, g, 7, props({{"Description", "seven"}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ency->workspaces = c.workspaces;
    readerCalls.clear();
    frmPropCompare* f = newWindow();
    EXPECT_EQ(f->ShowPropertyComparisonAcrossWorkspaces(QStringLiteral("Cmp"), c.cWs, g, c.cVer, c.wWs, g, c.wVer, 1),
              c.result);
    // The workspace check comes before any reading, so a refused call must leave the log empty and
    // there is no filled window to look at.
    if (c.result != 0) {
      EXPECT_TRUE(readerCalls.isEmpty());
      continue;
    }
    ASSERT_EQ(readerCalls.size(), 2);
    EXPECT_EQ(readerCalls[0], QStringLiteral("77 ") + c.readsLeft);
    EXPECT_EQ(readerCalls[1], QStringLiteral("77 ") + c.readsRight);
    // Pickers only where workspaces are on, even though option 1 asked for them.
    EXPECT_EQ(barControl(f, frmPropCompare::CmdLeftPicker) != nullptr, c.workspaces);
    EXPECT_EQ(barControl(f, frmPropCompare::CmdRightPicker) != nullptr, c.workspaces);
    // The option to show pickers is dropped from the stored options as well when workspaces are
    // off, so later code cannot find it set without its controls.
    EXPECT_EQ(f->options(), c.workspaces ? 1 : 0);
    EXPECT_EQ(paneTitle(f), QStringLiteral("Cmp"));
  }
  // The equal-version case, enabled: 0 is the current workspace on that side only.
  ency->workspaces = true;
  // Both sides have version 7, and the current workspace is now 3. The left side keeps its
  // explicit 2 while the right side's 0 turns into 3, so swapped or wrongly resolved sides would
  // show in the log.
  ency->current = 3;
  version(3, g, 7, props({}));
  readerCalls.clear();
  frmPropCompare* f = newWindow();
  EXPECT_EQ(f->ShowPropertyComparisonAcrossWorkspaces(QString(), 2, g, 7, 0, g, 7, 0), 0);
  EXPECT_EQ(readerCalls, (QStringList{"77 2 {G} 7", "77 3 {G} 7"}));
  // An empty caption is replaced by a default text; the list mode further down uses a different
  // one.
  EXPECT_EQ(paneTitle(f), LocalString(615));
  EXPECT_EQ(barControl(f, frmPropCompare::CmdLeftPicker), nullptr) << "options 0: no pickers";
}

TEST_F(PropCompareTest, ListModeAndNoEncyclopedia) {
  version(2, g, 4, props({{"Description", "four"}}));
  frmPropCompare* f = newWindow();
  // Workspace 0 resolves to the current workspace 2, where version 4 is stored.
  EXPECT_EQ(f->ShowProperties(QString(), 0, g, 4, 1), 0);
  EXPECT_EQ(paneTitle(f), LocalString(694));
  EXPECT_FALSE(f->comparisonMode());
  EXPECT_EQ(f->fgGrid()->Cols(), 2);
  EXPECT_EQ(f->fgGrid()->TextMatrix(0, 1), LocalString(695));
  EXPECT_FALSE(barControl(f, frmPropCompare::CmdDifferencesOnly)->Visible());
  EXPECT_TRUE(barControl(f, frmPropCompare::CmdLeftPicker));
  EXPECT_FALSE(barControl(f, frmPropCompare::CmdRightPicker));
  // The ids are gathered in menu order, so the comparison covers both which commands are present
  // and how they are arranged.
  qx::ui::CommandBar* popup = f->buildPopup();
  QList<qint32> ids;
  for (int i = 1; i <= popup->Controls()->Count(); ++i) ids << popup->Controls()->Item(i)->Id();
  EXPECT_EQ(ids, (QList<qint32>{157, 72, 15})) << "no 12 and no 16 in list mode";
  // The popup is built anew for the caller, who has to delete it.
  popup->Delete();
  // No marking in list mode, the type rows show the left type only.
  for (int r = 1; r < f->fgGrid()->Rows(); ++r) EXPECT_FALSE(marked(f, r)) << r;
  EXPECT_TRUE(rows(f).contains(LocalString(632) + QStringLiteral("|Entity")));

  ency->workspaces = false;
  // The list entry applies the same rule as the left side of a comparison: an id other than 0 with
  // workspaces off gives 1.
  EXPECT_EQ(newWindow()->ShowProperties(QString(), 5, g, 4, 0), 1);

  // Without an encyclopedia both entries return 7 before reading anything or opening a pane, so
  // the pane id is still 0.
  objectModelState().gEncyclopedia.reset();
  readerCalls.clear();
  QPointer<frmPropCompare> none = newWindow();
  EXPECT_EQ(none->ShowPropertyComparisonAcrossWorkspaces(QString(), 0, g, 1, 0, g, 2, 1), 7);
  EXPECT_EQ(none->ShowProperties(QString(), 0, g, 1, 1), 7);
  EXPECT_TRUE(readerCalls.isEmpty());
  EXPECT_EQ(none->paneId(), 0) << "nothing shown";
}

TEST_F(PropCompareTest, FillMarksDifferencesLabelsAndFormats) {
  // The left side has type 1 and the right side type 2, so besides the values this also tests how
  // labels and the type row behave across types.
  version(2, g, 1,
          props({{"Description", "Line one\r\nline two"},
                 {"Owner", "ann"},
                 {"Alias", "C1"},
                 {"Due", "20241315"},
                 {"At", "25"},
                 {"Secret", "x"},
                 {"Unknown", "y"},
                 {"description", "second spelling is ignored"}}));
  version(2, g, 2,
          props({{"Description", "Line one\r\nline two"},
                 {"Owner", "Ann"},
                 {"Alias", "C2"},
                 {"Due", "20240230"},
                 {"At", "126160"},
                 {"Extra", "new"}}),
          2);
  ency->workspaces = true;
  frmPropCompare* f = newWindow();
  ASSERT_EQ(f->ShowPropertyComparisonAcrossWorkspaces(QString(), 2, g, 1, 2, g, 2, 0), 0);
  qx::ui::Grid* grid = f->fgGrid();
  // Colours are single numbers with red in the lowest byte, so 255 is pure red, the difference
  // colour when no other is configured.
  const qint32 red = 255;

  // CR LF made one space, compared equal: no mark.
  const int description = rowOf(f, QStringLiteral("Description"));
  ASSERT_GT(description, 0);
  EXPECT_EQ(grid->TextMatrix(description, 1), QStringLiteral("Line one line two"));
  EXPECT_FALSE(marked(f, description));
  // Letter case alone is a difference: italic in the difference colour.
  const int owner = rowOf(f, QStringLiteral("Owner"));
  EXPECT_TRUE(marked(f, owner));
  EXPECT_TRUE(grid->cellItalic(owner, 2));
  EXPECT_EQ(grid->cellForeColor(owner, 2), red);
  // Labels that differ between the two types give the property's name.
  EXPECT_GT(rowOf(f, QStringLiteral("Alias")), 0);
  // Dates and times by edit type, rolling over; a text too short stays as it is.
  const int due = rowOf(f, QStringLiteral("Due date"));
  // Month 13 of 2024 runs on into January 2025, and 30 February 2024 becomes 1 March because that
  // year has 29 days in February. The expected text goes through the same Short Date format, so
  // the test does not depend on regional settings.
  EXPECT_EQ(grid->TextMatrix(due, 1), qx::vb::Format(qx::vb::DateSerial(2025, 1, 15), QStringLiteral("Short Date")));
  EXPECT_EQ(grid->TextMatrix(due, 2), qx::vb::Format(qx::vb::DateSerial(2024, 3, 1), QStringLiteral("Short Date")));
  const int at = rowOf(f, QStringLiteral("Start time"));
  EXPECT_EQ(grid->TextMatrix(at, 1), QStringLiteral("25"));
  // The digits 126160 are read as 12 hours, 61 minutes and 60 seconds, which add up to 13:02:00.
  EXPECT_EQ(grid->TextMatrix(at, 2), QStringLiteral("1:02:00 PM")) << "61 minutes and 60 seconds roll over";
  // Left out: invisible, and unknown to the type.
  EXPECT_EQ(rowOf(f, QStringLiteral("Secret")), -1);
  EXPECT_EQ(rowOf(f, QStringLiteral("Unknown")), -1);
  EXPECT_EQ(rowOf(f, QStringLiteral("Extra")), -1);
  // The version and type rows differ; the name row does not; the first spelling's value.
  EXPECT_TRUE(marked(f, rowOf(f, LocalString(701))));
  EXPECT_TRUE(marked(f, rowOf(f, LocalString(632))));
  EXPECT_FALSE(marked(f, rowOf(f, LocalString(611))));
  EXPECT_FALSE(marked(f, rowOf(f, LocalString(631))));
  // The row shows the workspace's name as found in the tree for id 2, not the number.
  EXPECT_EQ(grid->TextMatrix(rowOf(f, LocalString(646)), 2), QStringLiteral("Dev"));
  // Rows sorted by label, header and type rows among them.
  QStringList labels;
  // The labels are compared with a stably sorted copy of themselves, ignoring letter case, so the
  // check needs no fixed list of translated captions.
  for (int r = 1; r < grid->Rows(); ++r) labels << grid->TextMatrix(r, 0);
  QStringList sorted = labels;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(labels, sorted);
  // Five property rows (Description, Owner, Alias, Due date, Start time) and five caption rows
  // make ten. A second row for the other spelling of Description or a hidden property would change
  // the count.
  EXPECT_EQ(labels.size(), 10) << labels.join(u',').toStdString();

  // Differences only hides the unmarked rows and survives a refill through a picker.
  f->ToggleDifferencesOnly();
  // Description is equal on both sides and disappears; Owner differs only in letter case and must
  // stay visible.
  EXPECT_TRUE(grid->RowHidden(description));
  EXPECT_FALSE(grid->RowHidden(owner));
}

TEST_F(PropCompareTest, OneSidedValues) {
  // Two kinds of one-sided value: Description is missing on the right altogether, while Owner
  // exists on the left with an empty value.
  version(2, g, 1, props({{"Description", "only left"}, {"Owner", ""}}));
  version(2, g, 2, props({{"Owner", "only right"}}));
  frmPropCompare* f = newWindow();
  ASSERT_EQ(f->ShowPropertyComparisonAcrossWorkspaces(QString(), 2, g, 1, 2, g, 2, 0), 0);
  qx::ui::Grid* grid = f->fgGrid();
  const int left = rowOf(f, QStringLiteral("Description"));
  EXPECT_EQ(grid->TextMatrix(left, 2), QString());
  // An empty right cell has no text to colour, so the difference shows in its background. Where
  // the right side does have text, as in the Owner row, the text itself is set in italics.
  EXPECT_EQ(grid->cellBackColor(left, 2), 255);
  EXPECT_TRUE(marked(f, left));
  const int right = rowOf(f, QStringLiteral("Owner"));
  EXPECT_EQ(grid->TextMatrix(right, 1), QString());
  EXPECT_TRUE(grid->cellItalic(right, 2));
  EXPECT_TRUE(marked(f, right));
}

TEST_F(PropCompareTest, ReaderFailuresAndBadInput) {
  struct Case {
    const char* what;
    qint32 leftVersion, rightVersion;
    qint32 result;
    qint32 message;
  };
  version(2, g, 1, props({{"Description", "a"}}));
  const Case cases[] = {
      {"left version below 0 not read", -1, 1, 5, 742},
      {"left version not read", 9, 1, 5, 621},
      {"right version not read", 1, 9, 6, 623},
  };
  // Each case uses a fresh window, so the single cell with the message cannot be left over from
  // the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmPropCompare* f = newWindow();
    // The lower version goes left: pass them so that the sides stay as given.
    const qint32 result = c.leftVersion <= c.rightVersion
                              ? f->ShowPropertyComparisonAcrossWorkspaces(QString(), 2, g, c.leftVersion, 2, g, c.rightVersion, 0)
                              : f->FillComparison(2, g, c.leftVersion, 2, g, c.rightVersion);
    EXPECT_EQ(result, c.result);
    // After a failed read the grid shrinks to one cell that holds the message, so no rows of an
    // earlier comparison can be mistaken for the result.
    EXPECT_EQ(f->fgGrid()->Rows(), 1);
    EXPECT_EQ(f->fgGrid()->Cols(), 1);
    EXPECT_EQ(f->fgGrid()->TextMatrix(0, 0), LocalString(c.message));
  }

  // A type number without a metamodel item: the message, and the rows of the fill before.
  frmPropCompare* f = newWindow();
  version(2, g, 2, props({{"Description", "b"}}));
  ASSERT_EQ(f->ShowPropertyComparisonAcrossWorkspaces(QString(), 2, g, 1, 2, g, 2, 0), 0);
  const QStringList before = rows(f);
  // The metamodel knows types 1 and 2 only, so type 9 cannot be resolved. The fill still returns
  // 0, and the message box is the only sign of the problem.
  version(2, g, 3, props({{"Description", "c"}}), 9);
  // Clears the earlier messages so that the count of one belongs to this fill alone.
  qx::win::MessageBoxService::reset();
  EXPECT_EQ(f->FillComparison(2, g, 1, 2, g, 3), 0);
  EXPECT_EQ(prompts().size(), 1);
  EXPECT_EQ(rows(f), before);

  // A right-side property named like the version caption no longer fails the fill: it is
  // skipped as on the left.
  version(2, g, 4, props({{LocalString(701), "42"}, {"Description", "d"}}));
  qx::win::MessageBoxService::reset();
  EXPECT_EQ(f->FillComparison(2, g, 1, 2, g, 4), 0);
  EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u' ').toStdString();
  // The cell must show the real version number 4 and not the 42 from the property text, so the
  // caption row wins over a property of the same name.
  EXPECT_EQ(f->fgGrid()->TextMatrix(rowOf(f, LocalString(701)), 2), QStringLiteral("4"));

  // A property text without "[[[": no property rows, the header and type rows remain.
  version(2, g, 5, QStringLiteral("no entries here"));
  // The same version is passed for both sides, which is allowed: each side is read on its own and
  // the result is a grid without differences.
  EXPECT_EQ(f->FillComparison(2, g, 5, 2, g, 5), 0);
  EXPECT_EQ(rowOf(f, QStringLiteral("Description")), -1);
  EXPECT_GT(rowOf(f, LocalString(631)), 0);
}

TEST_F(PropCompareTest, PickersFromTheWorkspaceTree) {
  version(1, g, 1, props({{"Description", "master"}}));
  version(2, g, 1, props({{"Description", "dev"}}));
  version(3, g, 1, props({{"Description", "fix"}}));
  version(3, g, 2, props({{"Description", "fix"}}));
  frmPropCompare* f = newWindow();
  ASSERT_EQ(f->ShowPropertyComparisonAcrossWorkspaces(QString(), 2, g, 1, 3, g, 2, 1), 0);
  qx::ui::CommandBarControl* left = barControl(f, frmPropCompare::CmdLeftPicker);
  qx::ui::CommandBarControl* right = barControl(f, frmPropCompare::CmdRightPicker);
  ASSERT_TRUE(left && right);
  // The indentation follows the depth in the tree: none at the top, a dash at the second level,
  // two more spaces at the third. The part after the equals sign is the workspace id kept with the
  // entry.
  EXPECT_EQ(comboItems(left), (QStringList{"Master=1", "- Dev=2", "  - Fix=3"}));
  EXPECT_EQ(left->ListIndex(), 2);
  EXPECT_EQ(right->ListIndex(), 3);
  EXPECT_EQ(f->leftWorkspacePath(), QStringLiteral("\\Master\\Dev"));
  EXPECT_EQ(f->rightWorkspacePath(), QStringLiteral("\\Master\\Dev\\Fix"));

  // Differences only, then the left side picked: refilled, the unchanged rows hidden again.
  f->ToggleDifferencesOnly();
  readerCalls.clear();
  // Changing the index alone starts nothing; the command has to be executed as well, as happens
  // when a user picks an entry.
  left->setListIndex(1);
  f->CommandBars_Execute(left);
  // Only the left workspace changes. Its version 1 and the whole right side stay, and both sides
  // are read again.
  EXPECT_EQ(readerCalls, (QStringList{"77 1 {G} 1", "77 3 {G} 2"}));
  EXPECT_EQ(f->leftWorkspace(), 1);
  EXPECT_TRUE(f->differencesOnly());
  // Both sides are of type Entity, so this row is unmarked and hidden. The descriptions, master
  // and fix, differ and stay visible.
  const int type = rowOf(f, LocalString(632));
  EXPECT_TRUE(f->fgGrid()->RowHidden(type));
  EXPECT_FALSE(f->fgGrid()->RowHidden(rowOf(f, QStringLiteral("Description"))));
  // The workspace already shown refills nothing.
  readerCalls.clear();
  f->CommandBars_Execute(left);
  EXPECT_TRUE(readerCalls.isEmpty());

  // The tooltip over columns 1 and 2 of the workspace row only, set once per cell.
  const int ws = rowOf(f, LocalString(646));
  ASSERT_GT(ws, 0);
  // The counter is compared with its value from here on, so that tooltips set while the window was
  // being filled do not matter.
  const qint32 changes = f->toolTipChanges();
  f->UpdateToolTip(ws, 1);
  EXPECT_EQ(f->fgGrid()->ToolTipText(), QStringLiteral("\\Master"));
  f->UpdateToolTip(ws, 1);
  EXPECT_EQ(f->toolTipChanges(), changes + 1);
  f->UpdateToolTip(ws, 2);
  EXPECT_EQ(f->fgGrid()->ToolTipText(), QStringLiteral("\\Master\\Dev\\Fix"));
  f->UpdateToolTip(ws, 0);
  EXPECT_EQ(f->fgGrid()->ToolTipText(), QString());
  f->UpdateToolTip(type, 1);
  EXPECT_EQ(f->fgGrid()->ToolTipText(), QString());
  // Three changes for five calls: column 1, column 2 and the clearing at column 0 count. The
  // repeated column 1 does not, nor does the type row, where the tooltip was empty already.
  EXPECT_EQ(f->toolTipChanges(), changes + 3);

  // The picker button activates its combo box; nothing runs while a picker is filled.
  f->CommandBars_Execute(barControl(f, frmPropCompare::CmdRightPickerButton));

  // A tree with the workspace as the document element; a malformed tree: no picker at all.
  ency->tree = QStringLiteral("<Workspace ID=\"4\" Name=\"Solo\"><Workspace Name=\"NoId\"/></Workspace>");
  frmPropCompare* solo = newWindow();
  // Storing the version after the window was made is early enough, because reading starts only
  // with ShowProperties().
  version(4, g, 1, props({}));
  ASSERT_EQ(solo->ShowProperties(QString(), 4, g, 1, 1), 0);
  EXPECT_EQ(comboItems(barControl(solo, frmPropCompare::CmdLeftPicker)), (QStringList{"Solo=4", "- NoId="}));
  ency->tree = QStringLiteral("<Workspaces><Workspace ID=");
  frmPropCompare* broken = newWindow();
  // A broken tree costs only the picker and the workspace names. The properties themselves are
  // still shown and the result stays 0.
  EXPECT_EQ(broken->ShowProperties(QString(), 4, g, 1, 1), 0);
  EXPECT_EQ(barControl(broken, frmPropCompare::CmdLeftPicker), nullptr);
  EXPECT_EQ(broken->GetWorkspaceName(4), QString());
}

TEST_F(PropCompareTest, DifferenceColourFromTheSettings) {
  frmPropCompare* f = newWindow();
  struct Case {
    const char *red, *green, *blue;
    qint32 r, g, b;
  };
  // The settings persist from one case to the next, so the case without a Green key has to come
  // first. A missing or non-numeric part gives the default 255, 0, 0 as a whole, while numbers out
  // of range are limited one by one: 300 becomes 255 and -5 becomes 0.
  const Case cases[] = {
      {"10", nullptr, "40", 255, 0, 0},  // no Green key yet
      {"300", "-5", "40", 255, 0, 40},
      {"10", "abc", "40", 255, 0, 0},
      {"0", "128", "255", 0, 128, 255},
  };
  for (const Case& c : cases) {
    writeCompareSetting(QStringLiteral("Red"), QLatin1String(c.red));
    // A null pointer means the key is not written at all, which is different from writing an empty
    // value.
    if (c.green) writeCompareSetting(QStringLiteral("Green"), QLatin1String(c.green));
    writeCompareSetting(QStringLiteral("Blue"), QLatin1String(c.blue));
    // The start value -1 is no possible colour part, so a component that was not set would be
    // noticed.
    qint32 r = -1, gr = -1, b = -1;
    f->GetCompareColour(r, gr, b);
    EXPECT_EQ(QList<qint32>({r, gr, b}), QList<qint32>({c.r, c.g, c.b})) << c.red << " " << (c.green ? c.green : "-");
  }
}

TEST_F(PropCompareTest, ExportThroughTheCommonDialog) {
  version(2, g, 1, props({{"Description", "a, with comma"}}));
  version(2, g, 2, props({{"Description", "b"}}));
  frmPropCompare* f = newWindow();
  ASSERT_EQ(f->ShowPropertyComparisonAcrossWorkspaces(QString(), 2, g, 1, 2, g, 2, 0), 0);
  const QString folder = qx::test::testRoot();
  auto save = [&](const QString& name, const QString& filter) {
    // The handler must be registered before the export starts, because the modal dialog holds
    // SaveCompareGridAs() until it is closed.
    qx::ui::onNextModalDialog([=](QDialog* d) {
      auto* fd = qobject_cast<QFileDialog*>(d);
      ASSERT_TRUE(fd);
      for (const QString& nf : fd->nameFilters())
        if (nf.contains(filter)) fd->selectNameFilter(nf);
      // These are the object names inside Qt's own file dialog. A native dialog of the platform
      // would have no such child widgets.
      fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder + u'/' + name);
      fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    });
    f->SaveCompareGridAs();
  };
  save(QStringLiteral("out.csv"), QStringLiteral("*.csv"));
  QFile csv(folder + QStringLiteral("/out.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(csv.readAll());
  EXPECT_TRUE(text.startsWith(LocalString(612) + u',' + LocalString(613) + u',' + LocalString(614) + QStringLiteral("\r\n")));
  // Only the value that contains the separator is put in quotes. The line also ends in CR LF,
  // which the comparison includes.
  EXPECT_TRUE(text.contains(QStringLiteral("Description,\"a, with comma\",b\r\n"))) << text.toStdString();
  // "*.*" writes tab-separated text.
  save(QStringLiteral("all.dat"), QStringLiteral("*.*"));
  QFile tab(folder + QStringLiteral("/all.dat"));
  ASSERT_TRUE(tab.open(QIODevice::ReadOnly));
  // With tabs as separators the comma is ordinary text, so the same value appears without quotes.
  EXPECT_TRUE(QString::fromUtf8(tab.readAll()).contains(QStringLiteral("Description\ta, with comma\tb\r\n")));
  EXPECT_TRUE(prompts().isEmpty());

  // A failure other than a file held open says what went wrong; a file held open (no
  // permission to write it) gives 818.
  f->ExportGrid(folder + QStringLiteral("/missing/folder/out.csv"), 1);
  ASSERT_EQ(prompts().size(), 1);
  EXPECT_TRUE(prompts()[0].contains(QStringLiteral("75"))) << prompts()[0].toStdString();
  if (::geteuid() == 0) return;  // the superuser writes any file: no denial to provoke
  // Drops the message of the missing folder, so that the list below holds exactly the two from the
  // locked file.
  qx::win::MessageBoxService::reset();
  const QString locked = folder + QStringLiteral("/locked.csv");
  qx::test::writeTextFile(locked, "held");
  QFile::setPermissions(locked, QFileDevice::ReadOwner);
  // Run for two format numbers, so that both show the same message when the file cannot be opened
  // for writing.
  for (qint32 index : {1, 3}) f->ExportGrid(locked, index);
  EXPECT_EQ(prompts(), (QStringList{LocalString(818), LocalString(818)}));
}

}  // namespace qx::main::test

#include "test_propcompare.moc"
