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
  qint32 offered = -1;
  QList<qint32> choices;
  qint32 openAnswer = qx::engine::kOpenEncyCancel;
  bool chooseWorkspace(const QString&, const QList<qx::engine::Workspace>& workspaces, qint32* id) override {
    offered = *id;
    choices.clear();
    for (const auto& w : workspaces) choices << w.id;
    if (pick == 0) return false;
    *id = pick;
    return true;
  }
  qint32 openEncyclopedia(qx::engine::OpenEncyDialogRequest& request) override {
    request.location = QStringLiteral("ConnectionName=Team=x|QXDB3=/r.qxe");
    return openAnswer;
  }
};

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
  std::shared_ptr<PickingDialogs> dialogs = std::make_shared<PickingDialogs>();
};

TEST_F(ComponentsTest, MergeSetUpOffersTheOtherWorkspaces) {
  const auto all = EngineState::instance().encyclopedia()->workspaces();
  ASSERT_GE(all.size(), 2);
  const qint32 current = EngineState::instance().encyclopedia()->currentWorkspace();
  const auto merge = qx::com::createObject(QStringLiteral("{6DBAC344-0B54-4585-95F4-30913ADD7351}"));
  QVariant cancelled = false, ws = current, source, target, unused;
  auto setUp = [&] {
    qx::com::call(merge, "SetUpMerge",
                  {qx::com::byRef(cancelled), qx::com::byRef(ws), qx::com::byRef(source), qx::com::byRef(target),
                   QString(), true, qx::com::byRef(unused)});
  };
  setUp();  // the user cancels
  EXPECT_TRUE(cancelled.toBool());
  EXPECT_FALSE(dialogs->choices.contains(current));
  ASSERT_FALSE(dialogs->choices.isEmpty());

  dialogs->pick = dialogs->choices.first();
  setUp();
  EXPECT_FALSE(cancelled.toBool());
  EXPECT_EQ(ws.toInt(), current);
  EXPECT_EQ(source.toInt(), dialogs->pick);
  EXPECT_EQ(target.toInt(), current);
  QVariant name;
  qx::com::call(merge, "MergePaneValue", {qx::com::byRef(name)});
  EXPECT_TRUE(name.toString().contains(QStringLiteral(" -> "))) << name.toString().toStdString();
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
  qx::com::call(sel, "Add", {QStringLiteral("Order"), 1234, 3, 77, QStringLiteral("Order1234377~")});
  qx::com::call(sel, "Add", {QStringLiteral("Lane"), 55, 3, 12, QStringLiteral("Lane55312~")});
  struct Case {
    const char* what;
    std::function<void()> call;
    int error;
  };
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
      ADD_FAILURE() << "no error";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
  }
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
  EXPECT_EQ(qx::com::get(qx::com::call(sel, "Item", {1}), "Name").toString(), QStringLiteral("Lane"));
  qx::com::call(sel, "Add", {QStringLiteral("Order"), 1234, 3, 77, QStringLiteral("Order1234377~")});
  EXPECT_EQ(qx::com::get(sel, "Count").toInt(), 2);
}
