// The login: when the dialog is shown, what is submitted, what is shown, what is returned; and
// the reading of engine replies.
#include "main/infrastructure/EncyLogin.h"
#include "main/startup/tests/EncyTestSupport.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ComError.h"
#include "platform/win/MessageBox.h"

using namespace qx::main;
using namespace qx::main::test;

namespace {

// Puts a scripted FakeLoginServices in place of the services engine, so a test sets the login
// parameters and the replies to submissions, then reads back what was submitted. The scripted
// dialogs supply the user's side.
class LoginTest : public EncyTest {
 protected:
  void SetUp() override {
    EncyTest::SetUp();
    fake = qx::com::makePtr<FakeLoginServices>();
    state().gServicesEngine = fake;
  }
  qx::com::Ptr<FakeLoginServices> fake;
};

// The engine names ALICE and wants no password, so a login that is not forced can go through
// without a dialog.
const QList<QPair<QString, QString>> kNoPasswordAsked = {
    {"bAuditIDRequired", "TRUE"}, {"bPasswordRequired", "FALSE"}, {"AuditID", "ALICE"}, {"ErrorNumber", "0"}};
// The same reply with a password wanted. It leads to the dialog when one is forced or when the
// credentials passed in are refused.
const QList<QPair<QString, QString>> kPasswordAsked = {
    {"bAuditIDRequired", "TRUE"}, {"bPasswordRequired", "TRUE"}, {"AuditID", "ALICE"}, {"ErrorNumber", "0"}};

}  // namespace

TEST_F(LoginTest, DialogSubmissionsMessagesAndResult) {
  using Answer = ScriptedDialogs::LoginAnswer;
  const std::optional<Answer> bob = Answer{"BOB", "bob-secret"};
  // The replies answer the submissions in turn: 0 accepts, 43709 refuses, 43708 is the engine's
  // cancel. With {43709, 0}, SAMPLE is refused with one message, the dialog answers BOB, and BOB
  // is accepted, so the result is 0. An empty optional among the dialog's answers is a cancelled
  // dialog. In submitted, "BOB+" stands where the answer held a password; the names without "+"
  // went with an empty one or none.
  const struct {
    const char* name;
    QList<QPair<QString, QString>> params;
    bool force;
    std::optional<QString> auditId, password;
    QList<qint32> replies;
    QList<std::optional<Answer>> dialogAnswers;
    qint32 result;
    int dialogs;
    QStringList submitted;
    int messageCount;
  } cases[] = {
      {"silent login of the engine's audit id", kNoPasswordAsked, false, {}, {}, {0}, {}, 0, 0, {"ALICE"}, 0},
      {"the open's known audit id, accepted", kPasswordAsked, false, "SAMPLE", "", {0}, {}, 0, 0, {"SAMPLE"}, 0},
      {"refused: the error once, then the dialog once", kPasswordAsked, false, "SAMPLE", "", {43709, 0}, {bob}, 0, 1,
       {"SAMPLE", "BOB+"}, 1},
      {"refused again: no third attempt", kPasswordAsked, false, "SAMPLE", "", {43709, 43709}, {bob}, 43709, 1,
       {"SAMPLE", "BOB+"}, 2},
      {"the engine's cancel: no message, no retry", kPasswordAsked, false, "SAMPLE", "", {43708}, {}, 43708, 0,
       {"SAMPLE"}, 0},
      {"forced dialog, cancelled: nothing submitted", kNoPasswordAsked, true, {}, {}, {0}, {std::nullopt}, -1, 1, {}, 0},
      {"no keys: audit id required, password not", {}, true, {}, {}, {0}, {bob}, 0, 1, {"BOB+"}, 0},
      {"an error in the parameters ends at once", {{"ErrorNumber", "5 bad"}, {"UserErrorString", "Broken"}}, true, {},
       {}, {0}, {bob}, -1, 0, {}, 1},
      {"a number beyond 32 bits in the parameters counts as none", {{"ErrorNumber", "99999999999"}}, true, {}, {}, {0},
       {bob}, 0, 1, {"BOB+"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages, dialog requests and submissions pile up in the fixture, so they are emptied before
    // each case to make the counts its own. The settings are not reset, which is why the last
    // audit id can be checked after the loop.
    qx::win::MessageBoxService::reset();
    dialogs->loginRequests.clear();
    dialogs->logins = c.dialogAnswers;
    fake->params = paramText(c.params);
    fake->replies = c.replies;
    fake->submitted.clear();
    EXPECT_EQ(ShowLoginDialog(c.force, c.auditId, c.password), c.result);
    EXPECT_EQ(dialogs->loginRequests.size(), c.dialogs);
    EXPECT_EQ(fake->submitted, c.submitted);
    EXPECT_EQ(messages().size(), c.messageCount) << messages().join('|').toStdString();
  }
  // The dialog's audit id is kept as the last one, whether or not it was confirmed.
  EXPECT_EQ(GetIni(MainSection(), LocalString(54485), QString()), QStringLiteral("BOB"));
}

TEST_F(LoginTest, DialogIsAskedForWhatTheEngineRequires) {
  fake->params = paramText(kPasswordAsked);
  dialogs->logins = {ScriptedDialogs::LoginAnswer{"ALICE", "pw"}};
  ASSERT_EQ(ShowLoginDialog(true), 0);
  // Has to hold before the requests are indexed, so a missing dialog ends the test here instead of
  // reading past the list.
  ASSERT_EQ(dialogs->loginRequests.size(), 1);
  EXPECT_TRUE(dialogs->loginRequests[0].auditIdRequired);
  EXPECT_TRUE(dialogs->loginRequests[0].passwordRequired);
  EXPECT_EQ(dialogs->loginRequests[0].auditId, QStringLiteral("ALICE"));
  // A given audit id is fixed in the dialog.
  fake->replies = {43709, 0};
  // The first reply, 43709, refuses the given SAMPLE and so brings up the dialog; the second, 0,
  // accepts its answer. The requests were not cleared, so this dialog is number 1 in the list.
  dialogs->logins = {ScriptedDialogs::LoginAnswer{"SAMPLE", "pw"}};
  ASSERT_EQ(ShowLoginDialog(false, QStringLiteral("SAMPLE"), QString()), 0);
  EXPECT_FALSE(dialogs->loginRequests[1].auditIdRequired);
}

// An engine that knows no one yet names no audit id (or an empty one): the dialog offers the
// one last used, which the settings keep.
TEST_F(LoginTest, DialogOffersTheLastAuditIdWhenTheEngineNamesNone) {
  WriteIni(MainSection(), LocalString(54485), QStringLiteral("CAROL"));
  const QList<QPair<QString, QString>> withoutId = {
      {"bAuditIDRequired", "TRUE"}, {"bPasswordRequired", "TRUE"}, {"ErrorNumber", "0"}};
  QList<QPair<QString, QString>> emptyId = withoutId;
  emptyId << QPair<QString, QString>{"AuditID", ""};
  // Covers both forms of "no audit id": the key left out, and the key present with an empty value.
  for (const auto& params : {withoutId, emptyId}) {
    dialogs->loginRequests.clear();
    fake->params = paramText(params);
    // The answer has to be CAROL as well: the dialog's audit id is stored as the last one, so
    // another name here would change what the second round is offered.
    dialogs->logins = {ScriptedDialogs::LoginAnswer{"CAROL", "pw"}};
    ASSERT_EQ(ShowLoginDialog(true), 0);
    ASSERT_EQ(dialogs->loginRequests.size(), 1);
    EXPECT_EQ(dialogs->loginRequests[0].auditId, QStringLiteral("CAROL"));
  }
  // The engine's own audit id comes first.
  dialogs->loginRequests.clear();
  // The settings still hold CAROL at this point, so ALICE in the dialog shows that the engine's
  // name wins over the stored one.
  fake->params = paramText(kPasswordAsked);
  dialogs->logins = {ScriptedDialogs::LoginAnswer{"ALICE", "pw"}};
  ASSERT_EQ(ShowLoginDialog(true), 0);
  EXPECT_EQ(dialogs->loginRequests.value(0).auditId, QStringLiteral("ALICE"));
}

TEST_F(LoginTest, QuietModeLogsInAsDefaultAndRecordsIt) {
  // Quiet mode outweighs both the forced dialog and the engine's wish for a password: "Default" is
  // submitted with no dialog shown.
  state().gQuietMode = true;
  fake->params = paramText(kPasswordAsked);
  EXPECT_EQ(ShowLoginDialog(true), 0);
  EXPECT_EQ(fake->submitted, QStringList{"Default"});
  EXPECT_TRUE(dialogs->loginRequests.isEmpty());
  EXPECT_EQ(GetIni(MainSection(), LocalString(54485), QString()), QStringLiteral("Default"));
}

TEST_F(LoginTest, EngineFailuresEndTheLogin) {
  fake->params = paramText(kNoPasswordAsked);
  fake->submitRc = 1;  // SubmitLogin fails: message 23, -1
  EXPECT_EQ(ShowLoginDialog(false), -1);
  EXPECT_EQ(messages(), QStringList{LocalString(23)});
  fake->paramsRc = 1;  // no parameters: the main form is unloaded
  EXPECT_EQ(ShowLoginDialog(false), -1);
  // Counted over both calls: the missing parameters unload the main form once, and the failed
  // submission before them does not.
  EXPECT_EQ(engine->unloads, 1);
}

TEST_F(LoginTest, ParamsErrorReadsTheReply) {
  // The number is read from the leading digits: "7 items" gives 7, "x7" gives 0. One too large for
  // 32 bits gives -1 with message 344 here, whereas the login itself goes on when its parameters
  // hold such a number. 43708 hands back its number and text but shows no message.
  const struct {
    QList<QPair<QString, QString>> reply;
    bool present;
    qint32 number;
    QString text;
    int shown;
  } cases[] = {
      {{}, false, 0, "", 0},
      {{{"ErrorNumber", "0"}}, true, 0, "", 0},
      {{{"ErrorNumber", "7 items"}, {"UserErrorString", "Seven"}}, true, 7, "Seven", 1},
      {{{"ErrorNumber", "x7"}}, true, 0, "", 0},
      {{{"ErrorNumber", "99999999999"}}, true, -1, LocalString(344), 1},
      {{{"ErrorNumber", "43708"}, {"UserErrorString", "Cancelled"}}, true, 43708, "Cancelled", 0},
  };
  for (const auto& c : cases) {
    qx::win::MessageBoxService::reset();
    // Start values that no case expects, so an output left unwritten is noticed. They are compared
    // only when the reply holds an ErrorNumber.
    qint32 number = 12345;
    QString text = QStringLiteral("unset");
    EXPECT_EQ(ShowParamsError(paramText(c.reply), &number, true, &text), c.present);
    if (c.present) {
      EXPECT_EQ(number, c.number);
      EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(messages().size(), c.shown);
  }
}

// Built on EncyTest and not on LoginTest, so the login runs against the fixture's own engine and
// not against scripted replies.
TEST_F(EncyTest, LoginThroughTheEngineSetsThePasswordOnceAndChecksItAfter) {
  // No user waits for an open yet: the empty password of the open is refused, the dialog asks,
  // and no message comes before it (asking is no failure).
  dialogs->logins = {ScriptedDialogs::LoginAnswer{"SAMPLE", "first-password"}};
  EXPECT_EQ(ShowLoginDialog(false, QStringLiteral("SAMPLE"), QString()), 0);
  EXPECT_EQ(dialogs->loginRequests.size(), 1);
  EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
  // The waiting login stands for the open's empty password: no dialog.
  EXPECT_EQ(ShowLoginDialog(false, QStringLiteral("SAMPLE"), QString()), 0);
  // The requests are not cleared between the two logins, so a count still at 1 means the second
  // one opened no dialog.
  EXPECT_EQ(dialogs->loginRequests.size(), 1);
}
