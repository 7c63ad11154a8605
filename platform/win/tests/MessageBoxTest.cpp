// The message-box service in its recording mode, and the event log's recording sink.
#include "platform/win/EventLog.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

using namespace qx::win;

TEST(MessageBox, ScriptedAnswersAndTheRecord) {
  // Each box takes the next answer: the first two get vbNo and vbRetry, the other two fall back to
  // their default buttons.
  MessageBoxService::queueAnswers({vbNo, vbRetry});
  EXPECT_EQ(MsgBox("Save changes?", vbYesNo + vbQuestion, "Modelhall - Diagram"), vbNo);
  EXPECT_EQ(MessageBox(0, "Disk full", "Modelhall", vbRetryCancel + vbCritical + MB_TASKMODAL),
            vbRetry);
  // Script used up: the box's default button answers.
  EXPECT_EQ(MsgBox("Continue?", vbYesNoCancel + vbDefaultButton2), vbNo);
  EXPECT_EQ(MsgBox("Help here", vbOKOnly, "T", "help.chm", 77), vbOK);

  const QList<MessageBoxRecord> shown = MessageBoxService::recorded();
  // MsgBox and MessageBox share one record, kept in call order. The size is asserted because the
  // lines below index into it.
  ASSERT_EQ(shown.size(), 4);
  EXPECT_EQ(shown[0].request.text, "Save changes?");
  EXPECT_EQ(shown[0].request.title, "Modelhall - Diagram");
  EXPECT_EQ(shown[0].request.style, vbYesNo + vbQuestion);
  EXPECT_EQ(shown[0].answer, vbNo);
  EXPECT_EQ(shown[1].request.style & MB_TASKMODAL, MB_TASKMODAL);
  // The mask cuts the icon out of the combined style: 5 + 16 + 8192 is 0x2015, and its icon bits
  // are 0x10, vbCritical.
  EXPECT_EQ(shown[1].request.style & MB_ICONMASK, vbCritical);
  EXPECT_EQ(shown[2].answer, vbNo);
  EXPECT_EQ(shown[3].request.helpFile, "help.chm");
  EXPECT_EQ(shown[3].request.helpContext, 77);

  MessageBoxService::reset();
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
  const struct {
    int style;
    int answer;
  } cases[] = {
      {vbOKOnly, vbOK},
      {vbOKCancel, vbOK},
      {vbOKCancel + vbDefaultButton2, vbCancel},
      {vbAbortRetryIgnore, vbAbort},
      {vbAbortRetryIgnore + vbDefaultButton3, vbIgnore},
      {vbYesNoCancel + vbDefaultButton3 + vbExclamation, vbCancel},
      {vbYesNo, vbYes},
      {vbYesNo + vbDefaultButton2, vbNo},
      {vbYesNo + vbDefaultButton3, vbYes},  // no third button: the first
      {vbRetryCancel + vbDefaultButton2 + vbSystemModal, vbCancel},
  };
  for (const auto& c : cases) {
    // Both the rule itself and a box shown under it are checked; the second needs an empty answer
    // script and no presenter. For example, vbYesNo + vbDefaultButton2 is 4 + 256 = 260 and gives
    // vbNo.
    EXPECT_EQ(messageBoxDefaultAnswer(c.style), c.answer) << c.style;
    EXPECT_EQ(MsgBox("x", c.style), c.answer) << c.style;
  }
}

TEST(MessageBox, APresenterTakesOverFromTheRecord) {
  // The boxes of the test above stay in the record, so without this the isEmpty check below would
  // fail when both run in one process.
  MessageBoxService::reset();
  MessageBoxRequest seen;
  MessageBoxService::setPresenter([&](const MessageBoxRequest& r) {
    seen = r;
    return vbIgnore;
  });
  EXPECT_EQ(MsgBox("Shown", vbAbortRetryIgnore, "Title"), vbIgnore);
  EXPECT_EQ(seen.text, "Shown");
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  // The presenter holds a reference to the local seen, so it has to be removed before the test
  // returns.
  MessageBoxService::setPresenter({});
  EXPECT_FALSE(MessageBoxService::hasPresenter());
}

TEST(EventLog, ARecordingSinkSeesEveryEvent) {
  {
    // The sink lives only in this block, so the last event of the test is logged without it.
    RecordingEventLog log;
    LogEvent("started");
    LogEvent("failed", EventType::Error);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].message, "started");
    EXPECT_EQ(entries[0].type, EventType::Information);
    EXPECT_EQ(entries[1].type, EventType::Error);
  }
  // Without a sink the event goes to syslog (nothing to observe here but no failure).
  LogEvent("to the system log", EventType::Warning);
}
