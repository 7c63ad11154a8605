// Workspaces cloned, merged and replaced through the engine library: where each workspace came
// from, what each side of a merge changed since the sides parted, the merge of chosen items
// (all or none) and the exchange of a working copy for the workspace it stands for.
#include "platform/engine/EncySchema.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/HistoryQuery.h"
#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/libs/qxdesign.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/tests/StoreTestSupport.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"
#include "platform/xml/NodeList.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// Tests what the history tells about two workspaces and how their changes are brought together.
// buildScenario() gives a parent and its child separate and overlapping changes; the tests then
// read the merge query, merge by list files, merge through the component's dialogs, replace a
// workspace by its working copy, or reopen a store set back to an older schema. The store helpers
// act on the current workspace, so use() has to come before change(), remove() and byName().
// Outcomes are read by SQL with an explicit workspace id, which leaves the current one alone.
class WorkspaceMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every reading of the clock a second later: the dates of rows and workspaces differ.
    setClockForTesting([] {
      // The time is static and runs on from test to test. The first reading gives 09:00:01, and no
      // later one repeats it.
      static QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
      at = at.addSecs(1);
      return at;
    });
    name_ = QString("merge-%1.qxe").arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
    auto ency = newEncyclopedia(name_);
    ASSERT_TRUE(ency);
    ASSERT_TRUE(state().adoptEncyclopedia(std::move(ency)));
  }
  void TearDown() override {
    FaultInjector::instance().clear();
    state().reset();
    // The clock is process-wide too, so it is taken back here for the tests that follow.
    setClockForTesting({});
  }

  static EngineState& state() { return EngineState::instance(); }
  static Encyclopedia& ency() { return *state().encyclopedia(); }
  static ModelStore& store() { return ency().store(); }

  static void use(qint32 wid) {
    Error err;
    ASSERT_TRUE(state().setWorkspace(wid, &err)) << text(err);
  }
  static qint32 child(qint32 parent, const char* name) {
    // The call wants a writable buffer, so the literal is copied and 16 zero bytes are added
    // behind it as spare room.
    QByteArray buf(name);
    buf.append(QByteArray(16, '\0'));
    int32_t id = 0;
    EXPECT_EQ(CreateWorkspace(parent, buf.data(), "ALICE", "", &id), 0);
    return id;
  }
  // Searches the current workspace and gives 0 when the name is not there, as for a definition
  // deleted in it. An item keeps its id across workspaces, so an id found in one can be used to
  // look into another.
  static qint32 byName(const QString& name) { return store().findByName(kDefinitionClass, kEntityDef, name); }
  static void change(const QString& name, const QString& description) {
    ItemRecord rec;
    Error err;
    ASSERT_TRUE(store().read(byName(name), &rec, &err)) << name.toStdString() << ": " << text(err);
    rec.properties.set("Description", description);
    ASSERT_TRUE(store().save(rec, &err)) << text(err);
  }
  static void remove(const QString& name) {
    Error err;
    ASSERT_TRUE(store().deleteDeep(byName(name), &err)) << text(err);
  }
  // Gives an empty string for a missing row as well as for an empty value, so the tests count
  // Entity rows where they must know that an item is gone.
  static QString description(qint32 wid, qint32 ddId) {
    return ency()
        .connection()
        .value("SELECT Value FROM Properties WHERE WID = ? AND ddId = ? AND Name = 'Description'", {wid, ddId})
        .toString();
  }

  // The merge query's rows as "name side kind count", in order.
  static QStringList mergeRows(qint32 side0, qint32 side1) {
    // side0 goes in as ToWorkspace and comes back as MergeSide 0, side1 goes in as ToWorkspace2
    // and comes back as 1. Swapping the arguments swaps the side in each row.
    const QString filter = QString("<Filters><Filter Name='Where' FromWorkspace='1' ToWorkspace='%1' ToWorkspace2='%2'/>"
                                   "<Filter Name='DataSet' Value='1'/></Filters>")
                               .arg(side0)
                               .arg(side1);
    QString xml;
    Error err;
    EXPECT_TRUE(historyXml(ency(), filter, &xml, &err)) << text(err);
    qx::xml::Document doc = qx::xml::Document::create();
    EXPECT_TRUE(doc.loadXML(xml));
    QStringList out;
    for (const qx::xml::Node& r : doc.documentElement().getElementsByTagName("Record")) {
      QHash<QString, QString> col;
      // Columns are collected by name, so their order in the answer does not matter.
      for (const qx::xml::Node& c : r.getElementsByTagName("Column")) col[c.getAttribute("Name")] = c.getAttribute("InternalValue");
      // All four texts are put in by one arg() call. A percent sign in an item's name is therefore
      // not mistaken for a placeholder.
      out << QString("%1 %2 %3 %4").arg(col["Name"], col["MergeSide"], col["ChangeKind"], col["MergeCount"]);
    }
    return out;
  }

  // Everything of one workspace, to compare before and after.
  static QString workspaceState(qint32 wid) {
    QString out;
    // The property name is tested in the join and not in the WHERE clause; otherwise items without
    // a description would drop out of the comparison.
    SqlQuery q = ency().connection().query(
        "SELECT e.ddId, e.Name, e.Version, COALESCE(p.Value, '') FROM Entity e LEFT JOIN Properties p ON p.ddId = e.ddId "
        "AND p.WID = e.WID AND p.Name = 'Description' WHERE e.WID = ? ORDER BY e.ddId",
        {wid});
    while (q.next()) out += QString("%1 %2 %3 %4\n").arg(q.integer(0)).arg(q.text(1)).arg(q.integer(2)).arg(q.text(3));
    return out + QString("history %1").arg(count(ency(), "SELECT count(*) FROM History WHERE WID = ?", {wid}));
  }

  QString writeFile(const QString& leaf, const QByteArray& bytes) {
    // The encyclopedia's name, which contains the test's, keeps files of different tests apart.
    // Within a test, writing the same leaf again replaces the content.
    const QString path = qx::test::testRoot() + "/" + name_ + "." + leaf;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  static QString readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be read gives an empty text, so a check for a message in it fails in the
    // ordinary way.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  static QByteArray entry(qint32 ddId, const QByteArray& name) {
    // The name goes in exactly as given. A name with a comma or quotes has to be quoted by the
    // caller, which lets a test write a wrong line on purpose. The 30 is kEntityDef.
    return QByteArray("3, 30, ") + QByteArray::number(ddId) + ", " + name + ", N\r\n";
  }
  static constexpr char kHeader[] = "Class, Type, Identity, Name, Flag\r\n";

  // B (the top workspace) holds four definitions; A, its child, changes, deletes and adds,
  // while B changes two of them; then working copies of each (wcA under A, wcB under B).
  void buildScenario() {
    // The order carries the scenario: the four definitions exist before the child is made, so both
    // sides start from the same state, and the changes made afterwards count as changes of one
    // side. It ends with workspace 1 current. Working copies are left to the tests that need them.
    for (const char* n : {"Both", "OnlyA", "Gone", "OnlyB"}) define(store(), kEntityDef, n, {{"Description", "start"}});
    a_ = child(1, "A");
    use(a_);
    change("Both", "a");
    change("OnlyA", "a");
    remove("Gone");
    // The comma and the quotes in this name are there to test the quoting in the list files.
    define(store(), kEntityDef, "New, \"big\"", {{"Description", "a"}});
    use(1);
    change("Both", "b");
    change("OnlyB", "b");
  }

  QString name_;
  qint32 a_ = 0;
};

TEST_F(WorkspaceMergeTest, TheMergeQueryMarksWhatEachSideChangedSinceTheyParted) {
  buildScenario();
  const Workspace a = *ency().workspace(a_);
  EXPECT_EQ(a.originId, 1);
  EXPECT_GT(a.originMark, 0);
  // Each row ends in a count. It is 0 for the item made after the sides parted and 1 for those
  // saved once before. In the clone case further down, Both was saved twice before the clone was
  // made and shows 2.
  const QStringList direct{"New, \"big\" 0 A 0", "Gone 0 D 1", "OnlyA 0 C 1", "Both 0 C 1", "OnlyB 1 C 1", "Both 1 C 1"};
  // Items in the order of their newest row; Both shows side 0 first.
  const QStringList got = mergeRows(a_, 1);
  // The six expected rows all differ, so the equal size together with finding each of them means
  // that there are no others.
  EXPECT_EQ(got.size(), direct.size()) << got.join(" | ").toStdString();
  for (const QString& row : direct) EXPECT_TRUE(got.contains(row)) << row.toStdString() << " in " << got.join(" | ").toStdString();
  EXPECT_LT(got.indexOf("Both 0 C 1"), got.indexOf("Both 1 C 1"));

  // A second level: working copies under A and under B carry their workspaces' changes.
  const qint32 wcA = child(a_, "wcA"), wcB = child(1, "wcB");
  use(wcA);
  change("OnlyA", "wcA");
  const QStringList second = mergeRows(wcA, wcB);
  EXPECT_TRUE(second.contains("OnlyA 0 C 1")) << second.join(" | ").toStdString();
  EXPECT_EQ(second.count("OnlyA 0 C 1"), 2) << "the rows of wcA and of A";
  EXPECT_TRUE(second.contains("OnlyB 1 C 1")) << "B's change after A left, inherited by wcB";
  // One row more than before: the change of OnlyA in wcA comes on top of the one made in A, and
  // wcB adds none of its own.
  EXPECT_EQ(second.size(), direct.size() + 1);

  // Clone mode: a clone counts from its original.
  int32_t clone = 0;
  ASSERT_EQ(CloneWorkspace(a_, "A (merge)", "ALICE", "", &clone), 0);
  EXPECT_EQ(ency().workspace(clone)->workingCopyOf, a_);
  // The clone sits beside its original, under the same parent, and not below it. What ties it to A
  // is workingCopyOf.
  EXPECT_EQ(ency().workspace(clone)->parentId, 1);
  use(clone);
  change("Both", "clone");
  // Exactly one row: changes A made before the cloning are common to both sides, and A has made
  // none since.
  EXPECT_EQ(mergeRows(clone, a_), QStringList{"Both 0 C 2"});
}

TEST_F(WorkspaceMergeTest, MergeWSCopiesExactlyTheListedItemsOrNothing) {
  buildScenario();
  const qint32 wcA = child(a_, "wcA"), wcB = child(1, "wcB");
  // MergeWS is told the target and not the source. The items come from the current workspace, so
  // wcA has to be current for all the merges below.
  use(wcA);
  const qint32 both = byName("Both");
  // The item is deleted in A and so missing from its working copy, where byName() would give 0.
  // Its id has to come from the history row of the deletion.
  const qint32 goneId = ency().connection().value("SELECT ddId FROM History WHERE Name = 'Gone' AND ChangeKind = 'D'").toInt();
  const qint32 added = byName("New, \"big\"");
  const QString log = writeFile("log", "");
  const QString before = workspaceState(wcB);

  // Refusals: each leaves wcB as it was and says why in the log.
  const struct {
    const char* what;
    QByteArray changes;
    const char* reason;
  } refused[] = {
      {"bad line", QByteArray(kHeader) + entry(both, "Both") + "3, 30, x, Both, N\r\n", "not an entry"},
      {"name written without quotes", QByteArray(kHeader) + entry(added, "New, \"big\""), "not an entry"},
      {"wrong name", QByteArray(kHeader) + entry(both, "Other"), "named"},
      {"no header", entry(both, "Both"), "header"},
  };
  for (const auto& c : refused) {
    const QString file = writeFile("changes", c.changes);
    EXPECT_NE(MergeWS(wcB, file.toUtf8(), "", log.toUtf8(), 0), 0) << c.what;
    EXPECT_EQ(workspaceState(wcB), before) << c.what;
    // The return code alone would not tell one refusal from another; the word in the log shows
    // that the intended check was the one that stopped the merge.
    EXPECT_TRUE(readFile(log).contains(c.reason)) << c.what << ": " << readFile(log).toStdString();
  }
  EXPECT_NE(MergeWS(wcB, (log + ".missing").toUtf8(), "", log.toUtf8(), 0), 0);
  EXPECT_TRUE(readFile(log).contains("Cannot read"));

  // The quoted form puts the whole name in quotes and doubles those inside it: New, "big" becomes
  // "New, ""big""".
  const QString changes = writeFile("changes", QByteArray(kHeader) + entry(both, "Both") + entry(added, "\"New, \"\"big\"\"\""));
  const QString deletions = writeFile("deletions", QByteArray(kHeader) + entry(goneId, "Gone"));
  // A failure half-way leaves both workspaces as they were.
  const QString beforeA = workspaceState(wcA);
  // The lists hold three entries, two changes and one deletion. If the merge breaks off between
  // them, wcB can match its old state only when the entries already done are taken back.
  FaultInjector::instance().failCall("Encyclopedia.mergeEntry", 192, 2);
  EXPECT_NE(MergeWS(wcB, changes.toUtf8(), deletions.toUtf8(), log.toUtf8(), 0), 0);
  FaultInjector::instance().clear();
  EXPECT_EQ(workspaceState(wcB), before);
  EXPECT_EQ(workspaceState(wcA), beforeA);

  // An item locked by another session in wcB refuses the merge.
  {
    OpenOptions options;
    options.auditId = "BOB";
    // The other session must be in wcB, the merge's target, for its lock to stand in the way. It
    // ends with this block, before the merge that has to succeed.
    options.workspaceId = wcB;
    Error err;
    auto bob = Encyclopedia::open(pathIn(name_), options, &err);
    ASSERT_TRUE(bob) << text(err);
    ASSERT_TRUE(bob->store().lock(both, &err)) << text(err);
    EXPECT_NE(MergeWS(wcB, changes.toUtf8(), deletions.toUtf8(), log.toUtf8(), 0), 0);
    EXPECT_TRUE(readFile(log).contains("in use")) << readFile(log).toStdString();
    EXPECT_EQ(workspaceState(wcB), before);
  }

  const qint64 historyBefore = count(ency(), "SELECT count(*) FROM History WHERE WID = ?", {wcB});
  ASSERT_EQ(MergeWS(wcB, changes.toUtf8(), deletions.toUtf8(), log.toUtf8(), -1), 0) << readFile(log).toStdString();
  // wcB had "b" here. A listed item replaces the target's own change without a question; asking
  // about conflicts is left to the component tested further down.
  EXPECT_EQ(description(wcB, both), "a");
  EXPECT_EQ(description(wcB, added), "a");
  EXPECT_EQ(count(ency(), "SELECT count(*) FROM Entity WHERE WID = ? AND ddId = ?", {wcB, goneId}), 0);
  EXPECT_EQ(description(wcB, byName("OnlyA")), "start") << "not listed, not merged";
  // One history row per listed entry: Both changed, the new definition added, Gone deleted.
  EXPECT_EQ(count(ency(), "SELECT count(*) FROM History WHERE WID = ?", {wcB}), historyBefore + 3);
  // The merged item goes on with the target's numbering: "start" was version 1 and "b" version 2,
  // so the merged state is 3.
  EXPECT_EQ(count(ency(), "SELECT count(*) FROM History WHERE WID = ? AND ddId = ? AND ChangeKind = 'C' AND Version = 3",
                  {wcB, both}),
            1);
  // The refused merges wrote to the same file, so this count would not hold if their lines were
  // still in it.
  EXPECT_EQ(readFile(log).count("\r\n"), 4) << readFile(log).toStdString();
  EXPECT_EQ(integrityCheck(ency()), "ok");
}

// The merge component's dialogs answered as a user would, and the report window recorded.
class MergeUser : public QuietConnectionDialogs {
 public:
  MergeDialogRequest offered;
  qint32 chooseA = 0, chooseB = 0;
  QStringList conflictsShown;      // "name: property A-value B-value", per value
  int conflictAnswer = 0;          // 0 cancel the merge, 1 keep B's side, 2 take A's side
  bool chooseMerge(const QList<Workspace>&, MergeDialogRequest& request) override {
    // Copied before the answers are filled in, so a test can see which workspaces the component
    // proposed by itself.
    offered = request;
    request.workspaceA = chooseA;
    request.workspaceB = chooseB;
    // A chooseA of 0, the starting value, plays the user who cancels the dialog.
    return chooseA != 0;
  }
  bool resolveConflicts(const QString& nameA, const QString& nameB, QList<MergeConflict>& conflicts) override {
    // Holds the conflicts of the latest question alone, so a test can compare the whole list.
    conflictsShown.clear();
    for (MergeConflict& c : conflicts) {
      for (const MergeConflict::Value& v : c.values)
        conflictsShown << QString("%1: %2 %3=%4 %5=%6").arg(c.name, v.property, nameA, v.inA, nameB, v.inB);
      // One answer goes for all conflicts. With 1 the question is accepted but no conflict takes
      // A's side; with 0 the return value cancels the whole merge.
      c.keepA = conflictAnswer == 2;
    }
    return conflictAnswer != 0;
  }
};
class ReportWindow : public EngineDialogs {
 public:
  // The merge commands have no need of this dialog or the next two, so each is answered with
  // Cancel.
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  void showComparison(const QString& title, const QList<ComparisonLine>& lines) override {
    shown = title;
    rows.clear();
    // A line becomes its level, a blank, and its cells joined by bars. The row "2
    // ||Description|b|a" is thus a level 2 line with two empty cells, the property, B's value and
    // then A's.
    for (const ComparisonLine& l : lines) rows << QString::number(l.level) + " " + l.cells.join("|");
  }
  QString shown;
  QStringList rows;
};

TEST_F(WorkspaceMergeTest, CompareForMergeAndMergeWorkspacesTakeWhatOnlyAChangedAndAskAboutWhatBothChanged) {
  buildScenario();
  auto user = std::make_shared<MergeUser>();
  auto report = std::make_shared<ReportWindow>();
  setConnectionDialogs(user);
  setEngineDialogs(report);
  const auto merge = qx::com::createObject(QStringLiteral("{6DBAC344-0B54-4585-95F4-30913ADD7351}"));
  ASSERT_TRUE(merge);
  // The component proposes the current workspace as A and its parent as B, which is what the
  // checks on offered look at.
  use(a_);
  const qint32 both = byName("Both"), onlyA = byName("OnlyA"), onlyB = byName("OnlyB");
  const qint32 gone = ency().connection().value("SELECT ddId FROM History WHERE Name = 'Gone' AND ChangeKind = 'D'").toInt();
  const QString before = workspaceState(1);

  // Compare for Merge: A offered as the current workspace, B as its parent; nothing changes.
  user->chooseA = a_;
  user->chooseB = 1;
  QVariant result, first, value;
  // The answers come back through the variants passed by reference: 0 or -1 in result, the number
  // of changes to take in first and the number of conflicts in value. MergeCommand2 has no count
  // and returns a sentence in value instead.
  qx::com::call(merge, "MergeCommand3", {qx::com::byRef(result), qx::com::byRef(first), 0, qx::com::byRef(value), false, 1});
  EXPECT_EQ(result.toInt(), 0);
  EXPECT_EQ(user->offered.workspaceA, a_);
  EXPECT_EQ(user->offered.workspaceB, 1);
  EXPECT_FALSE(user->offered.offerOptions);
  EXPECT_EQ(first.toInt(), 3) << "OnlyA, New and Gone";
  EXPECT_EQ(value.toInt(), 1) << "Both";
  EXPECT_EQ(report->shown, "Compare for Merge");
  for (const char* row : {"1 Changed|Entity|OnlyA", "1 Added|Entity|New, \"big\"", "1 Deleted|Entity|Gone",
                          "1 Changed in both|Entity|Both", "2 ||Description|b|a"})
    EXPECT_TRUE(report->rows.contains(row)) << row << " in " << report->rows.join(" / ").toStdString();
  EXPECT_FALSE(report->rows.join("/").contains("OnlyB")) << "only B changed it: nothing to take";
  EXPECT_EQ(workspaceState(1), before);

  // Merge Workspaces, the conflict shown with both values: cancelled there, nothing changes.
  user->conflictAnswer = 0;
  qx::com::call(merge, "MergeCommand2", {qx::com::byRef(result), 0, qx::com::byRef(value), false, 1});
  EXPECT_EQ(result.toInt(), -1);
  EXPECT_EQ(user->conflictsShown, QStringList{"Both: Description A=a Master=b"});
  // Cancelling at the conflict also holds back the changes nobody disputed, such as OnlyA.
  EXPECT_EQ(workspaceState(1), before);

  // B keeps its side: A's other changes arrive, Both and OnlyB stay as B has them.
  user->conflictAnswer = 1;
  // Answer 1 settles this run alone. The conflict over Both is not recorded as resolved, so the
  // next merge asks about it again.
  qx::com::call(merge, "MergeCommand2", {qx::com::byRef(result), 0, qx::com::byRef(value), false, 1});
  EXPECT_EQ(result.toInt(), 0) << value.toString().toStdString();
  EXPECT_EQ(description(1, onlyA), "a");
  EXPECT_EQ(description(1, byName("New, \"big\"")), "a");
  EXPECT_EQ(count(ency(), "SELECT count(*) FROM Entity WHERE WID = 1 AND ddId = ?", {gone}), 0);
  EXPECT_EQ(description(1, both), "b");
  EXPECT_EQ(description(1, onlyB), "b");
  EXPECT_EQ(ency().currentWorkspace(), a_) << "the current workspace is left as it was";
  EXPECT_EQ(report->shown, "Merge Workspaces");
  EXPECT_TRUE(report->rows.contains("1 Kept as in \"Master\"|Entity|Both")) << report->rows.join(" / ").toStdString();
  EXPECT_TRUE(report->rows.contains("2 ||Description|b|a")) << "the conflict's two values";
  EXPECT_TRUE(value.toString().startsWith("Merged \"A\" into")) << value.toString().toStdString();

  // Again, taking A's side: only the conflict is left, and A's value arrives.
  user->conflictAnswer = 2;
  qx::com::call(merge, "MergeCommand2", {qx::com::byRef(result), 0, qx::com::byRef(value), false, 1});
  EXPECT_EQ(result.toInt(), 0) << value.toString().toStdString();
  EXPECT_EQ(description(1, both), "a");
  // B's own change outlives both merges, since A has nothing to offer for that item.
  EXPECT_EQ(description(1, onlyB), "b");

  // Nothing left: said so; a baseline B refuses, in words, and nothing changes.
  qx::com::call(merge, "MergeCommand2", {qx::com::byRef(result), 0, qx::com::byRef(value), false, 1});
  EXPECT_EQ(result.toInt(), 0);
  EXPECT_TRUE(value.toString().contains("nothing was merged")) << value.toString().toStdString();
  // The earlier merges left nothing to take, so a new difference is made on both sides. It has to
  // come before the baseline, after which workspace 1 accepts no changes.
  use(1);
  change("OnlyA", "b again");
  use(a_);
  change("OnlyA", "a again");
  ASSERT_EQ(BaselineWorkspace(1, -1, "ALICE"), 0);
  // Taken after the baseline was made, so the comparison covers the refused merge and nothing
  // else.
  const QString baselined = workspaceState(1);
  // Answering the conflict lets the merge go on to the point where the baseline refuses it. A
  // cancelled question would end in -1 for another reason.
  user->conflictAnswer = 2;
  qx::com::call(merge, "MergeCommand2", {qx::com::byRef(result), 0, qx::com::byRef(value), false, 1});
  EXPECT_NE(result.toInt(), 0);
  EXPECT_TRUE(value.toString().contains("nothing was changed")) << value.toString().toStdString();
  EXPECT_EQ(workspaceState(1), baselined);

  // The dialog cancelled: -1, nothing shown.
  user->chooseA = 0;
  // The window still holds the title of an earlier report, which would hide whether this call
  // showed one.
  report->shown.clear();
  qx::com::call(merge, "MergeCommand3", {qx::com::byRef(result), qx::com::byRef(first), 0, qx::com::byRef(value), false, 1});
  EXPECT_EQ(result.toInt(), -1);
  EXPECT_TRUE(report->shown.isEmpty());
  // TearDown does not touch the dialogs, so the test takes its own two out again.
  setConnectionDialogs(nullptr);
  setEngineDialogs(nullptr);
}

TEST_F(WorkspaceMergeTest, ReplacingAndDeletingTheCurrentWorkingCopyLeavesAValidCurrentWorkspace) {
  buildScenario();
  // A is frozen by its baseline, so the work goes on in a clone, which can still be changed and
  // then takes A's place.
  ASSERT_EQ(BaselineWorkspace(a_, -1, "ALICE"), 0);
  int32_t copy = 0;
  ASSERT_EQ(CloneWorkspace(a_, "A (merge)", "ALICE", "", &copy), 0);
  use(copy);
  change("OnlyA", "copy");
  define(store(), kEntityDef, "FromCopy");
  const qint32 onlyA = byName("OnlyA");
  // The failure is tried first, while copy is still current and A still a baseline, so both can be
  // seen to stay that way.
  FaultInjector::instance().failCall("Encyclopedia.replaceWorkspace", 192);
  EXPECT_NE(ReplaceWorkspace(copy, a_), 0);
  EXPECT_EQ(ency().currentWorkspace(), copy);
  EXPECT_EQ(ency().workspace(a_)->baseline, 1) << "a failed exchange changes nothing";
  ASSERT_EQ(ReplaceWorkspace(copy, a_), 0);
  // The session was working in the copy and is moved over to the workspace that received its
  // content. byName() below therefore looks in A.
  EXPECT_EQ(ency().currentWorkspace(), a_);
  const Workspace a = *ency().workspace(a_);
  // A takes over the copy's items and loses its baseline, but keeps its own id and name: "A", not
  // "A (merge)".
  EXPECT_EQ(a.baseline, 0);
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(description(a_, onlyA), "copy");
  EXPECT_NE(byName("FromCopy"), 0);
  // The definition made in the copy must have one row for its adding in A's history, neither lost
  // nor doubled.
  EXPECT_EQ(count(ency(), "SELECT count(*) FROM History WHERE WID = ? AND ChangeKind = 'A' AND Name = 'FromCopy'", {a_}), 1);
  // Replacing does not remove the copy. It remains a workspace of its own until it is deleted
  // here.
  ASSERT_EQ(DeleteWorkspace(copy), 0);
  EXPECT_FALSE(ency().workspace(copy));

  // The current working copy gives way to its parent before it goes.
  const qint32 wc = child(a_, "wc");
  use(wc);
  ASSERT_EQ(DeleteWorkspace(wc), 0);
  EXPECT_EQ(ency().currentWorkspace(), a_);
  EXPECT_FALSE(ency().workspace(wc));
  EXPECT_NE(DeleteWorkspace(1), 0) << "the top workspace stays";
  MergeExtractPreparation();  // prepares nothing and changes nothing
  EXPECT_EQ(integrityCheck(ency()), "ok");
}

TEST_F(WorkspaceMergeTest, AnEncyclopediaMadeBeforeOriginsIsUpgradedOnceAndAnswersTheMergeQuery) {
  buildScenario();
  // Back to the first schema: no origin columns.
  Error err;
  // This reference belongs to the adopted encyclopedia and must not be used after the reset below.
  EncyConnection& c = ency().connection();
  ASSERT_TRUE(c.run("ALTER TABLE Workspace DROP COLUMN OriginWID", &err)) << text(err);
  ASSERT_TRUE(c.run("ALTER TABLE Workspace DROP COLUMN OriginHistId", &err)) << text(err);
  // The version has to be set back together with the columns, because opening goes by it. A server
  // store keeps it in a table row, a file in SQLite's user_version.
  ASSERT_TRUE(c.run(kServerStore ? "UPDATE StoreInfo SET Value = 1 WHERE Name = 'SchemaVersion'" : "PRAGMA user_version = 1", &err))
      << text(err);
  // Closes the store, since the upgrade takes place while an encyclopedia is being opened.
  state().reset();
  auto reopened = openEncyclopedia(name_);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->schemaVersion(), schema::currentVersion()) << "upgraded through every later step";
  ASSERT_TRUE(state().adoptEncyclopedia(std::move(reopened)));
  // The stored origin went away with its column, so this 1 was worked out afresh during the
  // upgrade.
  EXPECT_EQ(ency().workspace(a_)->originId, 1);
  // The mark where the sides parted was dropped too. Finding the changes of both sides shows that
  // the upgrade put in one that serves the query.
  const QStringList got = mergeRows(a_, 1);
  EXPECT_TRUE(got.contains("OnlyA 0 C 1")) << got.join(" | ").toStdString();
  EXPECT_TRUE(got.contains("OnlyB 1 C 1")) << got.join(" | ").toStdString();
  state().reset();
  // This open finds the current schema version, and the origin filled in by the first open must
  // still be there.
  auto again = openEncyclopedia(name_);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->workspace(a_)->originId, 1);
}

}  // namespace
