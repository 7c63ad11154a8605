// The dialog component's name and list dialogs, called by member name as the command handlers
// call them: the request they show, the answer they hand back by reference, a cancel that
// leaves the caller's variables as they were, and the list kept per instance.
#include "utils/dialogs/XmlCommandDialog.h"

#include "platform/com/Dispatch.h"
#include "platform/ui/PromptDialogs.h"

#include <gtest/gtest.h>

namespace qx::utils::test {
namespace {

using qx::ui::PromptService;

// PromptService keeps its queued answers and its record in static state, so it is reset on both
// sides of a test: before, to start from nothing, and after, to leave no answer for other tests.
class PromptMembersTest : public ::testing::Test {
 protected:
  void SetUp() override { PromptService::reset(); }
  void TearDown() override { PromptService::reset(); }
};

TEST_F(PromptMembersTest, TheInputDialogHandsBackTheTypedTextOnlyWhenConfirmed) {
  const auto dialog = qx::com::makePtr<XmlCommandDialog>();
  // Starts with a text that differs from the typed one, so the check below proves that the call
  // wrote through the reference.
  QVariant entered = QStringLiteral("before");
  // The answer must be queued before the call, which takes it instead of waiting for a user.
  PromptService::queueTyped(QStringLiteral("Note"));
  EXPECT_EQ(qx::com::call(dialog, "ShowInputDialog", {"Caption", "Name:", "", "OK", "Cancel", qx::com::byRef(entered)}).toInt(), 0);
  EXPECT_EQ(entered.toString(), "Note");

  // The return value tells the outcomes apart, 0 for confirmed and anything else for cancelled;
  // after a cancel this text must still be there.
  entered = QStringLiteral("kept");
  PromptService::queueCancel();
  EXPECT_NE(qx::com::call(dialog, "ShowInputDialog", {"Caption", "Name:", "", "OK", "Cancel", qx::com::byRef(entered)}).toInt(), 0);
  EXPECT_EQ(entered.toString(), "kept");

  // Cancelled requests are recorded too, hence two entries. The size is asserted first because the
  // lines below index into the record.
  const auto record = PromptService::recorded();
  ASSERT_EQ(record.size(), 2);
  EXPECT_EQ(record[0].request.kind, qx::ui::PromptRequest::Input);
  EXPECT_EQ(record[0].request.caption, "Caption");
  EXPECT_EQ(record[0].request.prompt, "Name:");
  EXPECT_EQ(record[0].request.okText, "OK");
  EXPECT_EQ(record[0].request.cancelText, "Cancel");
}

TEST_F(PromptMembersTest, TheListDialogOffersTheAddedEntriesAndGivesTheChosenNumber) {
  const auto dialog = qx::com::makePtr<XmlCommandDialog>();
  // This entry is there to be removed: if ClearListItems did nothing, it would come first in the
  // items compared below.
  qx::com::call(dialog, "AddListItem", {"Stale", 9});
  qx::com::call(dialog, "ClearListItems");
  qx::com::call(dialog, "AddListItem", {"Mine", 3});
  qx::com::call(dialog, "AddListItem", {"Note", 4});
  QVariant text = QString(), number = 0;
  // A choice carries both text and number, and each goes back through its own reference.
  PromptService::queueChosen(QStringLiteral("Note"), 4);
  EXPECT_EQ(qx::com::call(dialog, "ShowListDialog",
                          {"Caption", "Choose:", "Mine", -1, "OK", "Cancel", qx::com::byRef(text), qx::com::byRef(number)})
                .toInt(),
            0);
  EXPECT_EQ(text.toString(), "Note");
  EXPECT_EQ(number.toInt(), 4);
  const auto record = PromptService::recorded();
  ASSERT_EQ(record.size(), 1);
  EXPECT_EQ(record[0].request.kind, qx::ui::PromptRequest::List);
  EXPECT_EQ(record[0].request.initial, "Mine");
  EXPECT_EQ(record[0].request.items, (QList<QPair<QString, qint32>>{{"Mine", 3}, {"Note", 4}}));

  // Cancelled: the caller's variables stay; another instance starts with an empty list.
  text = QStringLiteral("kept");
  // No answer is queued for the next call, and the service is expected to treat that as a cancel.
  number = 5;
  EXPECT_NE(qx::com::call(dialog, "ShowListDialog",
                          {"Caption", "Choose:", "", -1, "OK", "Cancel", qx::com::byRef(text), qx::com::byRef(number)})
                .toInt(),
            0);
  EXPECT_EQ(text.toString(), "kept");
  EXPECT_EQ(number.toInt(), 5);
  // The first instance still holds Mine and Note at this point, so an empty request from the
  // second one shows that the entries are not shared.
  const auto other = qx::com::makePtr<XmlCommandDialog>();
  qx::com::call(other, "ShowListDialog", {"Caption", "Choose:", "", -1, "OK", "Cancel", qx::com::byRef(text), qx::com::byRef(number)});
  EXPECT_TRUE(PromptService::recorded().last().request.items.isEmpty());
}

}  // namespace
}  // namespace qx::utils::test
