// Message boxes (caption, logging, quiet mode) and the status line (panel ranges, callbacks).
#include "main/infrastructure/TextHelpers.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Statline.h"

#include "platform/com/ComError.h"
#include "platform/win/EventLog.h"
#include "platform/win/MessageBox.h"

#include <QFile>

using namespace qx::main;
using namespace qx::main::test;
using namespace qx::win;

namespace {

class MainMessageTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    state().gVersionText = VersionText();
    // Logging to the file is switched on through the settings, so the tests can read each message
    // back with log().
    WriteIni(MainSection(), "Log", "Y");
  }
  QString log() const { return readFile(logFileIn(installFolder())); }
};

using MainStatusLineTest = MainTest;

}  // namespace

TEST_F(MainMessageTest, CaptionIsTheProductTitleAndEveryMessageIsLogged) {
  const struct {
    const char* title;
    const char* helpFile;
    const char* caption;
  } cases[] = {
      {"", "", "Modelhall"},
      {"Open", "", "Modelhall - Open"},
      {"", "qx.chm", "Modelhall"},  // a help file with an empty title still gets the caption
  };
  for (const auto& c : cases) {
    // Clearing the recorded boxes for each row lets shown[0] be this row's box.
    MessageBoxService::reset();
    EXPECT_EQ(ShowMessage("The file is locked.", vbCritical, c.title, c.helpFile, 17), vbOK);
    const QList<MessageBoxRecord> shown = MessageBoxService::recorded();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].request.title, c.caption);
    EXPECT_EQ(shown[0].request.text, "The file is locked.");
    EXPECT_EQ(shown[0].request.style, vbCritical);
    EXPECT_EQ(shown[0].request.helpFile, c.helpFile);
    // The help context is passed on only along with a help file: 17 arrives with "qx.chm", and 0
    // without one.
    EXPECT_EQ(shown[0].request.helpContext, *c.helpFile ? 17 : 0);
    EXPECT_TRUE(log().contains(QString(c.caption) + " - The file is locked.\r\n"));
  }
  // A queued answer is what the next box returns; without one, the boxes in the loop above
  // returned vbOK.
  MessageBoxService::queueAnswer(vbNo);
  EXPECT_EQ(ShowMessage("Save?", vbYesNo + vbQuestion), vbNo);
}

TEST_F(MainMessageTest, QuietModeShowsOnlyForcedMessages) {
  RecordingEventLog events;
  state().gQuietMode = true;
  // A suppressed question returns 0, which is no button's value, so a caller can tell it from a
  // real answer.
  EXPECT_EQ(ShowMessage("Quiet one", vbYesNo), 0);
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  MessageBoxService::queueAnswer(vbYes);
  // The forced variant shows its box despite the quiet mode, and returns the queued answer.
  EXPECT_EQ(ShowMessageForced("Forced one", vbYesNo, "Check"), vbYes);
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(MessageBoxService::recorded()[0].request.title, "Modelhall - Check");
  // Both go to the event log (WriteLog in the quiet mode) and, without forced logging, to the
  // file with the quiet-mode lead-in.
  ASSERT_EQ(events.entries().size(), 2);
  EXPECT_TRUE(events.entries()[0].message.endsWith("Modelhall - Quiet one"));
  EXPECT_TRUE(log().contains(LocalString(350) + "Modelhall - Quiet one\r\n"));
  EXPECT_TRUE(log().contains(LocalString(350) + "Modelhall - Check - Forced one\r\n"));

  // The file is removed so that the check below sees only what the next message writes. That
  // message must still reach the event log, as its third entry.
  QFile::remove(logFileIn(installFolder()));
  state().gAppLogging = true;
  EXPECT_EQ(ShowMessage("Logged anyway"), 0);
  EXPECT_EQ(events.entries().size(), 3);
  EXPECT_FALSE(log().contains("Logged anyway"));  // no second line with forced logging
}

TEST_F(MainStatusLineTest, PanelRangesAreCheckedBeforeTheStatusBar) {
  // Plain text is accepted for panels 1 to 4 and visibility for 1, 5 and 6, so the two calls have
  // different upper limits. Panel 5 therefore ends up visible but without text, and 0, 7 and -1
  // never reach the status bar.
  for (qint32 panel : {0, 1, 4, 5, -1}) SetStatusPanelText(panel, QStringLiteral("p%1").arg(panel));
  for (qint32 panel : {0, 1, 5, 6, 7}) SetStatusPanelState(panel, 1);
  SetStatusPanelState(4, 0);
  const QMap<qint32, RecordingStatusBar::Panel>& p = statusBar.panels;
  EXPECT_EQ(p.value(1).text, "p1");
  EXPECT_EQ(p.value(4).text, "p4");
  EXPECT_TRUE(p.value(5).text.isEmpty());
  EXPECT_TRUE(p.value(5).visible && p.value(6).visible && p.value(1).visible);
  EXPECT_FALSE(p.contains(0) || p.contains(7) || p.contains(-1));
  EXPECT_TRUE(p.contains(4) && !p.value(4).visible);

  // The call counter shows that a rejected panel causes no call at all, which comparing texts and
  // colours could not prove.
  const int before = statusBar.calls;
  SetStatusPanelTextEx(7, "x", 1, 2);
  qint32 back = 0xFF0000, fore = 0xFFFF;
  SetStatusPanelTextExFromPtr(0, "x", back, fore);
  ResetStatusPanelColours(5);
  EXPECT_EQ(statusBar.calls, before);  // neither text nor colours changed

  // The background colour comes before the text colour in the arguments.
  SetStatusPanelTextEx(2, "Exporting", 0xFF0000, 0xFFFF);
  EXPECT_EQ(p.value(2).text, "Exporting");
  EXPECT_EQ(p.value(2).backColour, 0xFF0000);
  EXPECT_EQ(p.value(2).textColour, 0xFFFF);
  ResetStatusPanelColours(2);
  // The default colours have the top bit set, so they are negative as qint32; the cast from
  // unsigned makes the comparison exact.
  EXPECT_EQ(p.value(2).textColour, qint32(0x80000012u));
  EXPECT_EQ(p.value(2).backColour, qint32(0x8000000Fu));
  SetStatusPanelTextExFromPtr(3, "Ünïcode", back, fore);
  EXPECT_EQ(p.value(3).text, QStringLiteral("Ünïcode"));
  EXPECT_EQ(p.value(3).backColour, 0xFF0000);
}

TEST_F(MainStatusLineTest, TheEngineWritesThroughTheRegisteredCallbacks) {
  RegisterStatusCallback();
  UnregisterStatusCallback();
  // Unregistering goes through the same two engine calls with null pointers, so each list holds
  // the real callback at index 0 and null at index 1.
  EXPECT_EQ(engine->calls, QStringList({"SetStatusTextCallback", "SetStatusPanelCallback", "SetStatusTextCallback",
                                        "SetStatusPanelCallback"}));
  ASSERT_EQ(engine->textCallbacks.size(), 2);
  ASSERT_NE(engine->textCallbacks[0], nullptr);
  ASSERT_NE(engine->panelCallbacks[0], nullptr);
  EXPECT_EQ(engine->textCallbacks[1], nullptr);
  EXPECT_EQ(engine->panelCallbacks[1], nullptr);

  // The test now plays the engine: it calls the stored function pointers directly, and the effect
  // must show on the status bar.
  engine->textCallbacks[0](1, "Opening diagram");
  engine->panelCallbacks[0](5, 1);
  EXPECT_EQ(statusBar.panels.value(1).text, "Opening diagram");
  EXPECT_TRUE(statusBar.panels.value(5).visible);
  engine->textCallbacks[0](1, nullptr);  // address 0 clears the panel
  EXPECT_EQ(statusBar.panels.value(1).text, "");
  engine->panelCallbacks[0](5, 0);
  EXPECT_FALSE(statusBar.panels.value(5).visible);
}

TEST_F(MainStatusLineTest, WithoutAStatusBarOrEngineTheCallsFail) {
  setStatusBar(nullptr);
  // Caught by hand and not with EXPECT_THROW, because the error number matters as well as the
  // type.
  try {
    SetStatusPanelText(1, "x");
    FAIL() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::ObjectVariableNotSet);
  }
  // Panel 9 is turned away by the range check before the missing status bar is touched, so no
  // error is raised.
  EXPECT_NO_THROW(SetStatusPanelText(9, "out of range: nothing is reached"));
  setEngineCalls(nullptr);
  EXPECT_THROW(RegisterStatusCallback(), qx::com::ComError);
}

TEST(LogText, ControlCharactersFromOutsideAreEscaped) {
  const struct {
    // The texts are QString because a plain C string would end at the embedded null character.
    QString text, logged;
  } cases[] = {
      {"plain -WorkspaceID 3", "plain -WorkspaceID 3"},
      {"a\nFORGED", "a\\x0aFORGED"},
      {"a\r\n\tb", "a\\x0d\\x0a\\x09b"},
      {QString("nul") + QChar(0) + "x", "nul\\x00x"},
      {QString("del") + QChar(0x7f) + QChar(0x85), "del\\x7f\\x85"},
      {QString("sep") + QChar(0x2028) + QChar(0x2029), "sep\\u2028\\u2029"},
      {QString::fromUtf8("Zeichen \u00e4\u00f6\u00fc \\path"), QString::fromUtf8("Zeichen \u00e4\u00f6\u00fc \\path")},
  };
  for (const auto& c : cases) EXPECT_EQ(qx::main::EscapeControlCharacters(c.text), c.logged);
}
