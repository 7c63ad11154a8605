// The workspace components the shell creates by class id, over the sample encyclopedia, with
// the user's choices scripted.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/components/ConnectionDialogs.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

#include <functional>
#include <vector>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// Picks the workspace given (or cancels when none), recording what was offered.
class PickingDialogs : public qx::engine::QuietConnectionDialogs {
 public:
  qint32 pick = 0;  // 0: cancel
  // Starts at -1 so that a test can tell "never asked" from any id handed in.
  qint32 offered = -1;
  QList<qint32> choices;
  qint32 openAnswer = qx::engine::kOpenEncyCancel;
  // The id works both ways: it comes in as the workspace to preselect and goes out as the choice.
  // What was offered is recorded before the cancel check, so a cancelled call can be examined too.
  bool chooseWorkspace(const QString&, const QList<qx::engine::Workspace>& workspaces, qint32* id) override {
    offered = *id;
    choices.clear();
    for (const auto& w : workspaces) choices << w.id;
    if (pick == 0) return false;
    *id = pick;
    return true;
  }
  // Fills in the location even when the answer is a cancel, so a caller that took the location
  // without looking at the answer would be caught.
  qint32 openEncyclopedia(qx::engine::OpenEncyDialogRequest& request) override {
    request.location = QStringLiteral("ConnectionName=Team=x|QXDB3=/r.qxe");
    return openAnswer;
  }
  // The merge dialog: what it was offered, and A = pick with the clone mode given.
  qx::engine::MergeDialogRequest mergeOffered;
  bool mergeClones = false;
  // The copy is taken before the request is changed, so it holds what the component proposed.
  // Workspace B is left as it came, which means a confirmed merge keeps the proposed B.
  bool chooseMerge(const QList<qx::engine::Workspace>& workspaces, qx::engine::MergeDialogRequest& request) override {
    mergeOffered = request;
    choices.clear();
    for (const auto& w : workspaces) choices << w.id;
    if (pick == 0) return false;
    request.workspaceA = pick;
    request.mergeName = QStringLiteral("Spring");
    request.cloneMode = mergeClones;
    return true;
  }
};

// Puts the scripted dialogs in place once the base fixture is set up and takes them out before it
// is torn down, so no later test meets them.
class ComponentsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qx::engine::setConnectionDialogs(dialogs);
  }
  void TearDown() override {
    qx::engine::setConnectionDialogs(nullptr);
    EngineTest::TearDown();
  }
  // Shared with the engine, so a test can change the script and read the records between calls.
  // Each test has its own fixture object and so starts with a pick of 0, a cancel.
  std::shared_ptr<PickingDialogs> dialogs = std::make_shared<PickingDialogs>();
};

TEST_F(ComponentsTest, MergeSetUpAnswersInTheOrderTheMainWindowHandsOn) {
  const auto all = EngineState::instance().encyclopedia()->workspaces();
  // A merge needs two different workspaces, and the choice of A below relies on it.
  ASSERT_GE(all.size(), 2);
  const qint32 current = EngineState::instance().encyclopedia()->currentWorkspace();
  const auto merge = qx::com::createObject(QStringLiteral("{6DBAC344-0B54-4585-95F4-30913ADD7351}"));
  QVariant cancelled = false, ws = current, source, target, unused;
  // A confirmed call overwrites ws with the chosen A, so it is set back to the current workspace
  // before each call.
  auto setUp = [&] {
    ws = current;
    qx::com::call(merge, "SetUpMerge",
                  {qx::com::byRef(cancelled), qx::com::byRef(ws), qx::com::byRef(source), qx::com::byRef(target),
                   QString(), true, qx::com::byRef(unused)});
  };
  setUp();  // the user cancels
  EXPECT_TRUE(cancelled.toBool());
  EXPECT_EQ(dialogs->mergeOffered.workspaceA, current);
  EXPECT_NE(dialogs->mergeOffered.workspaceB, current);
  EXPECT_EQ(dialogs->choices.size(), all.size());

  // A (made current by the caller), B, the name; then the clone mode for the pane.
  const qint32 b = dialogs->mergeOffered.workspaceB;
  // A must differ from the proposed B. With workspaces 1 and 2 and B proposed as 2, the last id
  // equals B, so A becomes 1; were B 1, A would be 2.
  const qint32 a = all.last().id == b ? all.first().id : all.last().id;
  dialogs->pick = a;
  // Both modes run on the same merge object, so the second pass also shows that the earlier mode
  // is replaced.
  for (const bool clones : {false, true}) {
    dialogs->mergeClones = clones;
    setUp();
    EXPECT_FALSE(cancelled.toBool());
    EXPECT_EQ(ws.toInt(), a);
    EXPECT_EQ(source.toInt(), b);
    EXPECT_EQ(target.toString(), QStringLiteral("Spring"));
    QVariant cloneMode;
    qx::com::call(merge, "MergePaneValue", {qx::com::byRef(cloneMode)});
    EXPECT_EQ(cloneMode.toBool(), clones);
    EXPECT_EQ(qx::com::get(merge, "CloneMode").toBool(), clones);
    EXPECT_EQ(qx::com::get(merge, "WorkspaceAID").toInt(), a);
    EXPECT_EQ(qx::com::get(merge, "WorkspaceBID").toInt(), b);
  }

  // The dialog again before the merge: cancelled, then confirmed with the action kept.
  QVariant cancel = false, wa = a, wb = b, name = QStringLiteral("Spring"), switchToB = qint16(-1), action = 4;
  const auto show = [&] {
    qx::com::call(merge, "ShowMergeDialog",
                  {qx::com::byRef(cancel), qx::com::byRef(wa), qx::com::byRef(wb), qx::com::byRef(name),
                   QStringLiteral("3 changes"), qx::com::byRef(switchToB), qx::com::byRef(action)});
  };
  // The last pass of the loop left the mode true; setting it to false here shows that the dialog
  // is offered the property's present value.
  qx::com::put(merge, "CloneMode", false);
  dialogs->pick = 0;
  show();
  EXPECT_TRUE(cancel.toBool());
  EXPECT_EQ(dialogs->mergeOffered.caption, QStringLiteral("3 changes"));
  EXPECT_FALSE(dialogs->mergeOffered.cloneMode);
  dialogs->pick = a;
  show();
  EXPECT_FALSE(cancel.toBool());
  EXPECT_EQ(action.toInt(), 4);
  EXPECT_EQ(wa.toInt(), a);
}

TEST_F(ComponentsTest, SwitchWorkspaceAndRepositorySelection) {
  const auto lookup = qx::com::createObject(QStringLiteral("{534DBECC-BAA2-497B-AB01-5AB9C50E8C8A}"));
  const auto all = EngineState::instance().encyclopedia()->workspaces();
  QVariant ws = all.last().id;
  EXPECT_EQ(qx::com::call(lookup, "SwitchWorkspace", {QStringLiteral("SAMPLE"), ency, 0, qx::com::byRef(ws)}).toInt(), 1);
  EXPECT_EQ(dialogs->offered, all.last().id);
  dialogs->pick = all.first().id;
  EXPECT_EQ(qx::com::call(lookup, "SwitchWorkspace", {QStringLiteral("SAMPLE"), ency, 0, qx::com::byRef(ws)}).toInt(), 0);
  EXPECT_EQ(ws.toInt(), all.first().id);
  QVariant none = 0;
  // The pick is still a valid workspace, so this 1 cannot come from a cancelled dialog; it comes
  // from the path that names no encyclopedia.
  EXPECT_EQ(qx::com::call(lookup, "SwitchWorkspace", {QString(), QStringLiteral("/no/such.qxe"), 0, qx::com::byRef(none)})
                .toInt(),
            1);

  const auto dialogsComponent = qx::com::createObject(QStringLiteral("{B486D752-F711-47E8-9D32-7D8B03D8F063}"));
  QVariant connect = QString(), a, b, c;
  auto select = [&] {
    return qx::com::call(dialogsComponent, "SelectRepository",
                         {594, QString(), qx::com::byRef(connect), qx::com::byRef(a), qx::com::byRef(b), qx::com::byRef(c), 134})
        .toInt();
  };
  // Here 1 means that a repository was chosen, while SwitchWorkspace above answers 0 for a choice
  // and 1 for a cancel.
  EXPECT_NE(select(), 1);
  EXPECT_EQ(connect.toString(), "");
  dialogs->openAnswer = qx::engine::kOpenEncyExisting;
  EXPECT_EQ(select(), 1);
  EXPECT_EQ(connect.toString(), "ConnectionName=Team=x|QXDB3=/r.qxe");
}

}  // namespace

// The browser selection collection, created by class id: added items in order, read by position
// and For Each, removed by position; a key already there or a position out of range raises.
TEST(BrowserSelection, KeysPositionsAndRemoval) {
  const qx::com::Ptr<qx::com::Object> sel = qx::com::createObject(QStringLiteral("{4CE0EAE9-BCA9-4264-99AB-9E780ACE8DCF}"));
  // The arguments are name, id, class, type and key. The key is the other four run together with a
  // closing tilde: Order, 1234, 3 and 77 give Order1234377~.
  qx::com::call(sel, "Add", {QStringLiteral("Order"), 1234, 3, 77, QStringLiteral("Order1234377~")});
  qx::com::call(sel, "Add", {QStringLiteral("Lane"), 55, 3, 12, QStringLiteral("Lane55312~")});
  struct Case {
    const char* what;
    std::function<void()> call;
    int error;
  };
  // Positions count from 1, so with two items 0 and 3 are the nearest ones out of range. The
  // repeated key comes with a new name and id, so the key alone causes error 457.
  const std::vector<Case> failures = {
      {"key again", [&] { qx::com::call(sel, "Add", {QStringLiteral("x"), 1, 1, 1, QStringLiteral("Order1234377~")}); }, 457},
      {"item 0", [&] { qx::com::call(sel, "Item", {0}); }, 9},
      {"item 3", [&] { qx::com::call(sel, "Item", {3}); }, 9},
      {"remove 3", [&] { qx::com::call(sel, "Remove", {3}); }, 9},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      // Without this a call that raised nothing would pass unnoticed. It does not end the test, so
      // the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
  }
  // The refused calls changed nothing: the two items added first are still there.
  EXPECT_EQ(qx::com::get(sel, "Count").toInt(), 2);
  QStringList names;
  for (const QVariant& item : qx::com::enumerate(qx::com::toVariant(sel)))
    names << QStringLiteral("%1 %2 %3 %4")
                 .arg(qx::com::get(item, "Name").toString())
                 .arg(qx::com::get(item, "Id").toInt())
                 .arg(qx::com::get(item, "Class").toInt())
                 .arg(qx::com::get(item, "Type").toInt());
  EXPECT_EQ(names, (QStringList{QStringLiteral("Order 1234 3 77"), QStringLiteral("Lane 55 3 12")}));
  // Removing an item frees its key.
  qx::com::call(sel, "Remove", {1});
  // Lane moved up from position 2 to 1 when Order was removed.
  EXPECT_EQ(qx::com::get(qx::com::call(sel, "Item", {1}), "Name").toString(), QStringLiteral("Lane"));
  // The same key that raised 457 above is now accepted, and the count goes from 1 back to 2.
  qx::com::call(sel, "Add", {QStringLiteral("Order"), 1234, 3, 77, QStringLiteral("Order1234377~")});
  EXPECT_EQ(qx::com::get(sel, "Count").toInt(), 2);
}
