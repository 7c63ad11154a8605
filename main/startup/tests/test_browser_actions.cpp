// The browsers' item actions through the services engine, against a copy of the sample
// encyclopedia: definitions created, opened, copied and deleted, diagram openings timed, and the
// panes tidied after a delete of the item they are about to show.
#include "main/startup/tests/EncyTestSupport.h"
#include "main/startup/tests/PaneTestForms.h"

#include "main/shell/ShellState.h"
#include "main/startup/BrowserActions.h"
#include "main/shell/PendingSelection.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;
using qx::engine::kDefinitionClass;

// Runs the actions against an encyclopedia opened in the process-wide EngineState, with recording
// neighbours in place of the real panes. The helpers read the same store that the actions change,
// so a result can be checked by number and by name.
class BrowserActionsTest : public EncyTest {
 protected:
  void SetUp() override {
    EncyTest::SetUp();
    formJournal().clear();
    setPaneNeighbours(panes);
    qx::engine::OpenOptions options;
    options.auditId = "ALICE";
    qx::engine::Error err;
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
  }
  void TearDown() override {
    // The neighbours are uninstalled first, so closing the encyclopedia can no longer write to
    // them.
    setPaneNeighbours(nullptr);
    EngineState::instance().closeEncyclopedia();
    EncyTest::TearDown();
  }
  // The pointer is not checked, so this is valid only after SetUp has opened the encyclopedia and
  // before TearDown closes it.
  static qx::engine::Encyclopedia& ency() { return *EngineState::instance().encyclopedia(); }
  // Looks the number up by name in the open metamodel; -1 marks an unknown name, which the
  // callers' "greater than 0" checks catch.
  static qint32 type(const char* name) {
    const qx::engine::MetaType* t = ency().metamodel().typeByName(kDefinitionClass, QLatin1String(name));
    return t ? t->number : -1;
  }
  static qint32 find(const char* typeName, const QString& name) {
    return ency().store().findByName(kDefinitionClass, type(typeName), name);
  }

  // Counts the records of the whole store, not of one type. A failed read is reported with EXPECT
  // because ASSERT returns without a value and cannot be used in a function that gives an int.
  static int count() {
    QList<qx::engine::ItemRecord> all;
    EXPECT_TRUE(ency().store().readAll({}, &all));
    return int(all.size());
  }

  std::shared_ptr<TestPaneNeighbours> panes = std::make_shared<TestPaneNeighbours>();
};

TEST_F(BrowserActionsTest, CreateOpenCopyAndDeleteDefinitions) {
  const qint32 process = type("Process");
  // Fatal, since every later step uses this number.
  ASSERT_GT(process, 0);

  const qint32 made = CreateEditDefinition(process, QStringLiteral("Returns Handling"));
  EXPECT_GT(made, 0);
  EXPECT_EQ(find("Process", QStringLiteral("Returns Handling")), made);
  EXPECT_EQ(CreateEditDefinition(99999, QStringLiteral("No Such Type")), 0) << "a refused creation gives 0";

  const qint32 origin = find("Process", QStringLiteral("Order to Cash"));
  ASSERT_GT(origin, 0);
  const qint32 instance = CreateEditDefinitionInstance(process, QStringLiteral("Order to Cash (EU)"), origin);
  EXPECT_GT(instance, 0);
  EXPECT_NE(instance, origin);

  EXPECT_TRUE(OpenItemFromBrowser(kItemKindDefinition, 0, made, false, false, 0));
  EXPECT_FALSE(OpenItemFromBrowser(kItemKindDefinition, 0, 987654, false, false, 0));
  EXPECT_FALSE(OpenItemFromBrowser(7, 0, made, false, false, 0)) << "other kinds open nothing";

  // The copy action hands back no number here, so the copy is proved by the store growing by
  // exactly one record.
  const int before = count();
  BrowserEngineAction1(kDefinitionClass, process, made);  // copy
  EXPECT_EQ(count(), before + 1);

  // Deleting another item leaves the panes; deleting the one they are about to show clears them.
  SetPendingSelection(3, process, made);
  qint32 flags = 0;
  EXPECT_TRUE(DeleteEntity(kDefinitionClass, process, instance, QStringLiteral("Order to Cash (EU)"), flags));
  EXPECT_FALSE(ency().store().exists(instance));
  EXPECT_TRUE(formJournal().isEmpty());
  EXPECT_TRUE(DeleteEntity(kDefinitionClass, process, made, QStringLiteral("Returns Handling"), flags));
  // The -1 comes from NotifyHistoryPaneSelection, which the neighbours record as "History" and the
  // id. Comparing the whole list also shows that nothing else was journaled, such as the "Load" of
  // a new form.
  EXPECT_EQ(formJournal(), QStringList({"History -1"}));
  // The definition went in the step before, so the same arguments now have to be refused.
  EXPECT_FALSE(DeleteEntity(kDefinitionClass, process, made, QStringLiteral("Returns Handling"), flags))
      << "already gone";
}

TEST_F(BrowserActionsTest, RefusedDiagramOpeningsLeaveTheTimingClear) {
  ShellState& s = shellState();
  // The flag is shared program state; it starts false here so that a true value below can only
  // come from the refused openings.
  s.gOpenTiming = false;
  OpenDiagramTimed(kItemKindDiagram, 1, QStringLiteral("New diagram"));
  EXPECT_FALSE(s.gOpenTiming) << "the engine did not create it";
  EXPECT_FALSE(OpenItemFromBrowser(kItemKindDiagram, 0, 1, true, false, 0));
  EXPECT_FALSE(s.gOpenTiming);
  // The two kinds fail with different values: -1 for a diagram that was not created, 0 for a
  // definition of a type that does not exist. A caller that tests for 0 alone would take the first
  // for a success.
  EXPECT_EQ(OpenDiagramFromViewBrowser(kItemKindDiagram, 1, QStringLiteral("x"), false), -1);
  EXPECT_EQ(OpenDiagramFromViewBrowser(kItemKindDefinition, 99999, QStringLiteral("x"), false), 0);
  EXPECT_GT(OpenDiagramFromViewBrowser(kItemKindDefinition, type("Process"), QStringLiteral("Made Here"), false), 0);
}

TEST_F(BrowserActionsTest, AFailureInTheViewsExplorersCreationIsShown) {
  // Without the services engine the creation fails with 91, Visual Basic's error for an object
  // variable that is not set. The result is the same -1 as for a refusal, so the message is what
  // tells the two apart.
  state().gServicesEngine.reset();
  EXPECT_EQ(OpenDiagramFromViewBrowser(kItemKindDiagram, 1, QStringLiteral("x"), false), -1);
  // Fatal, because first() on an empty list is not allowed.
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages().first().endsWith(QStringLiteral("\r\n\r\n91")));
}

}  // namespace
}  // namespace qx::main::test
