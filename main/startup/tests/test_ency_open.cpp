// Opening an encyclopedia: the location's parts, the dialog flags, the workspace choice,
// the parameter text, the passes and the permission backup; the connection files; the reopen;
// and the whole road against the sample encyclopedia.
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/shell/EncyOpenCalls.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/EncyOpen.h"
#include "main/startup/ProgramEngineCalls.h"
#include "main/startup/tests/EncyTestSupport.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "main/infrastructure/AppObjects.h"

#include "platform/engine/imf/Login.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/win/MessageBox.h"
#include "platform/engine/params/ParamText.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qx::main;
using namespace qx::main::test;
using Open = ScriptedDialogs::OpenAnswer;

namespace {

// The open with a login that always succeeds and an Application exchange that answers
// openResults in turn (the last one again).
class OpenTest : public EncyTest {
 protected:
  // The lambda installed below captures this and reads openResults at call time, so a test may
  // change the list after set-up and the next open follows it.
  void SetUp() override {
    EncyTest::SetUp();
    auto services = qx::com::makePtr<FakeLoginServices>();
    services->params = paramText({{"bPasswordRequired", "FALSE"}, {"AuditID", "ALICE"}});
    state().gServicesEngine = services;
    commandLineOptions().gWorkspacesOn = true;
    WriteIni(MainSection(), LocalString(54485), "ALICE");  // the last audit id, offered to the login
    // Answers are used up while more than one is left: {false, true} gives false, leaves {true},
    // and then gives true for every later call. An empty list yields false through value(0).
    engine->browseOpenInner = [this](BrowseOpenEncyInnerArgs&) {
      return QVariant(openResults.size() > 1 ? openResults.takeFirst() : openResults.value(0));
    };
  }
  // The two forcing arguments swap places on the way: this helper takes forceKind before
  // forceCreate, BrowseOpenEncyclopedia the other way round. With forceKind at -1 the location
  // comes from the dialog.
  bool open(bool keepOverrideFlags = false, qint32 forceKind = -1, bool forceCreate = false) {
    return BrowseOpenEncyclopedia(QStringLiteral("/initial"), true, keepOverrideFlags, forceCreate, forceKind, 0);
  }
  // Keeps the order of the recorded calls and drops the other engine calls, so one comparison
  // checks both which permission steps ran and their sequence. The record grows with each open: a
  // test that opens several times must clear engine->calls in between.
  QStringList permissionCalls() const {
    QStringList list;
    for (const QString& c : engine->calls)
      if (c.startsWith(QLatin1String("RBACL_"))) list << c;
    return list;
  }
  QList<bool> openResults{true};
};

// A location the open accepts: kind, data-link path, bar, connection string. Neither file is
// created here, since the scripted engine exchange answers in place of a real open.
const QString kUdlSpec = QStringLiteral("UDL=/c/x.udl|Provider=SQLite;Data Source=/c/x.qxe");

}  // namespace

// Each row is a location handed back by the dialog. An accepted one is checked through the
// arguments that reach the engine exchange, a refused one through its message and the lack of any
// request.
TEST_F(OpenTest, LocationPartsBecomeTheOpenValues) {
  // Refused rows name only the location and the message. The fields left out become null pointers
  // and false, and the loop moves on before it would read them.
  const struct {
    // The kind prefix is matched by case: UDL= opens where udl= is refused with message 24. A UDL
    // location also needs its provider part, and a path without a folder, as in UDL=x.udl, gets
    // message 25 instead.
    const char* spec;
    qint32 message;  // 0: opened
    const char* name;
    const char* source;
    // For a data link this is the path up to and including its last separator, slash or backslash:
    // /c/x.udl gives /c/. For a QXDB3 location it is the whole file path.
    const char* folder;
    // The location without its ConnectionName part and kind prefix:
    // ConnectionName=Team|UDL=/c/x.udl|Provider=SQLite becomes /c/x.udl|Provider=SQLite. A DSN
    // location leaves it empty.
    const char* connect;
    bool ado;
  } cases[] = {
      {"ConnectionName=Team|UDL=/c/x.udl|Provider=SQLite;Data Source=/c/x.qxe", 0, "Team", "/c/x.udl", "/c/",
       "/c/x.udl|Provider=SQLite;Data Source=/c/x.qxe", true},
      {"UDL=C:\\d\\x.udl|Provider=SQLite", 0, "", "C:\\d\\x.udl", "C:\\d\\", "C:\\d\\x.udl|Provider=SQLite", true},
      {"QXDB3=/c/a.qxe", 0, "", "/c/a.qxe", "/c/a.qxe", "/c/a.qxe", false},
      {"DSN=Repo", 0, "", "", "", "", true},
      {"ConnectionName=Team", 24},
      {"ConnectionName=Team|nothing", 24},
      {"no kind at all", 24},
      {"udl=/c/x.udl|Provider=SQLite", 24},
      {"UDL=/c/x.udl", 24},
      {"UDL=x.udl|Provider=SQLite", 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    // Messages, requests and calls pile up across opens. Each row compares whole lists, so what
    // the row before left must go first.
    qx::win::MessageBoxService::reset();
    engine->browseOpenRequests.clear();
    engine->calls.clear();
    // Result 2 from the dialog asks for a new encyclopedia, which is why sCreate is expected to be
    // TRUE below; result 1 opens an existing one.
    dialogs->opens = {Open{2, c.spec}};
    EXPECT_EQ(open(), c.message == 0);
    EXPECT_EQ(messages(), c.message ? QStringList{LocalString(c.message)} : QStringList());
    // The backup is cleared, not restored, for refused locations as well as opened ones. The
    // restore belongs to the cancelled login.
    EXPECT_EQ(permissionCalls(), (QStringList{"RBACL_BackupPermissions", "RBACL_ClearPermissionsBackup"}));
    EXPECT_FALSE(objectModelState().gOpeningEncyclopedia);
    if (c.message) {
      EXPECT_TRUE(engine->browseOpenRequests.isEmpty());
      continue;
    }
    ASSERT_EQ(engine->browseOpenRequests.size(), 1);
    const BrowseOpenEncyInnerArgs& a = engine->browseOpenRequests[0];
    EXPECT_EQ(a.strConnectionName, c.name);
    EXPECT_EQ(a.ConnectStringSrc, c.source);
    EXPECT_EQ(a.OutputPath, c.folder);
    EXPECT_EQ(a.ConnectString, c.connect);
    // Section -1 is the text after the last bar: /c/x.udl|Provider=SQLite gives Provider=SQLite.
    // Without a bar, as in /c/a.qxe, it is the whole string.
    EXPECT_EQ(a.EncyConnString, QString(c.connect).section('|', -1));
    EXPECT_EQ(a.bADO, c.ado);
    EXPECT_EQ(a.sCreate, QStringLiteral("TRUE"));
    EXPECT_EQ(a.lngWID, 1);  // a new encyclopedia opens in its first workspace
  }
}

TEST_F(OpenTest, ParameterTextHoldsTheKeysInOrder) {
  // The third value of the answer is the version number that comes back below under
  // lIDSEncyVersion.
  dialogs->opens = {Open{1, kUdlSpec, 5}};
  ASSERT_TRUE(open());
  ASSERT_EQ(engine->browseOpenRequests.size(), 1);
  const QString text = engine->browseOpenRequests[0].TempXml;
  const QStringList keys = {"ConnectSource", "ConnectString", "OutputPath", "bUseADO", "bCreate", "Version",
                            "Password", "bUpdateWinINI", "hWnd_DONTUSE", "bAllowUpgrade", "lIDSEncyVersion",
                            "bNewPublicEnterpriseEncy", "ConnectionName", "WorkspaceID"};
  // Starting at -1 lets the first key stand at position 0 and still fails a missing one, because
  // indexOf then gives -1, which is not greater.
  qsizetype last = -1;
  for (const QString& key : keys) {
    // This is a plain text search, not a parse, so a key can also be found inside a longer one.
    // Were Version missing, the search would hit the end of lIDSEncyVersion, and Password, which
    // stands before that, would then fail the order check.
    const qsizetype at = text.indexOf(key);
    EXPECT_GT(at, last) << key.toStdString();
    last = at;
  }
  QString value;
  ASSERT_TRUE(qx::engine::ParamText::get(text, "lIDSEncyVersion", &value));
  // The number is written with a leading space, so a comparison with a bare 5 would fail.
  EXPECT_EQ(value, QStringLiteral(" 5"));
  ASSERT_TRUE(qx::engine::ParamText::get(text, "hWnd_DONTUSE", &value));
  EXPECT_EQ(value, QStringLiteral("4242"));
  ASSERT_TRUE(qx::engine::ParamText::get(text, "bCreate", &value));
  EXPECT_EQ(value, QStringLiteral("FALSE"));
}

// The words are sums: 256 is in each of them, the two command line options together add 144 (256 +
// 144 = 400), and 7 more is added unless the override flags are kept (256 + 7 = 263, 400 + 7 =
// 407). Keeping them holds for the first pass only; the second adds the 7 whatever the caller
// asked.
TEST_F(OpenTest, FlagsWordOfEachPass) {
  const struct {
    bool keep, dbase, oracle2;
    QList<qint32> flags;  // first pass, second pass
  } cases[] = {
      {true, false, false, {256, 263}},
      {false, false, false, {263, 263}},
      {true, true, true, {400, 407}},
  };
  for (const auto& c : cases) {
    commandLineOptions().gAllowDBase = c.dbase;
    commandLineOptions().gOracle2 = c.oracle2;
    dialogs->openRequests.clear();
    dialogs->opens = {Open{1, QStringLiteral("QXDB3=/c/a.qxe")}};  // no workspace: the pass repeats
    // With one scripted answer the second pass finds none left, which ends the open as false
    // instead of looping on.
    EXPECT_FALSE(open(c.keep));
    QList<qint32> seen;
    for (const auto& r : dialogs->openRequests) seen << r.flags;
    // Comparing the whole list also fixes the number of passes at two.
    EXPECT_EQ(seen, c.flags);
    // Every pass starts from the initial location.
    for (const auto& r : dialogs->openRequests) EXPECT_EQ(r.initialLocation, QStringLiteral("/initial"));
  }
}

// The rows show which source wins. With workspaces off the result is 1 even though the option says
// 7; with them on, the option comes first, then a creation takes 1, and otherwise the workspace is
// looked up through the connection.
TEST_F(OpenTest, WorkspaceChoice) {
  const struct {
    const char* name;
    bool workspacesOn;
    qint16 option;
    qint32 result;
    // Empty stands for a data link to the sample encyclopedia, whose path is known only at run
    // time and is put in by the loop.
    QString spec;
    qint32 workspace;  // -1: none chosen (no open)
  } cases[] = {
      {"-WSOff", false, 7, 1, "QXDB3=/c/a.qxe", 1},
      {"-WorkspaceID", true, 7, 1, "QXDB3=/c/a.qxe", 7},
      {"create", true, 0, 2, "QXDB3=/c/a.qxe", 1},
      {"lookup of a connection", true, 0, 1, "", 1},
      {"a file without connection: none", true, 0, 1, "QXDB3=/c/a.qxe", -1},
  };
  // The lookup lists the workspaces to a user logged in to the encyclopedia (the sample's user
  // sets a password at its first login).
  ASSERT_TRUE(qx::engine::Login::instance().submit(QStringLiteral("SAMPLE"), QStringLiteral("pw"), QString()).ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    commandLineOptions().gWorkspacesOn = c.workspacesOn;
    commandLineOptions().gWorkspaceIDOption = c.option;
    engine->browseOpenRequests.clear();
    const QString spec = c.spec.isEmpty() ? QStringLiteral("UDL=/c/s.udl|Provider=SQLite;Data Source=") + sample : c.spec;
    dialogs->opens = {Open{c.result, spec}};
    open();
    // A location without a connection gives the lookup nothing to list, so no workspace is chosen
    // and the engine exchange must not be reached.
    if (c.workspace < 0) {
      EXPECT_TRUE(engine->browseOpenRequests.isEmpty());
    } else {
      ASSERT_EQ(engine->browseOpenRequests.size(), 1);
      EXPECT_EQ(engine->browseOpenRequests[0].lngWID, c.workspace);
    }
  }
  // The -WorkspaceID value counted for one open only.
  EXPECT_EQ(commandLineOptions().gWorkspaceIDOption, 0);
  // The login is held by a shared instance, so it is reset here to keep later tests from starting
  // logged in.
  qx::engine::Login::instance().reset();
}

TEST_F(OpenTest, PassesRepeatUntilOpenedOrCancelled) {
  // A failed open shows the dialog again; the second one opens.
  openResults = {false, true};
  // The same location is answered twice, so the different outcome of the two passes comes from
  // openResults alone.
  dialogs->opens = {Open{1, kUdlSpec}, Open{1, kUdlSpec}};
  EXPECT_TRUE(open());
  EXPECT_EQ(dialogs->openRequests.size(), 2);
  // One backup and one clear for two passes: the pair brackets the whole open, not each pass.
  EXPECT_EQ(permissionCalls(), (QStringList{"RBACL_BackupPermissions", "RBACL_ClearPermissionsBackup"}));

  // A failed creation drops the newest connection file before the next pass.
  const QString folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 269, false}).toString();
  QDir().mkpath(folder);
  // The file numbered 1 is the newest, so it is the one that a failed creation has to remove.
  QFile f(folder + "/1.qxr");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // A single false stays in the list and answers each later pass too, so this open can end only
  // when the scripted answers run out.
  openResults = {false};
  dialogs->opens = {Open{2, kUdlSpec}};
  EXPECT_FALSE(open());
  EXPECT_FALSE(QFile::exists(folder + "/1.qxr"));
}

TEST_F(OpenTest, CancelledLoginRestoresThePermissions) {
  auto services = qx::com::makePtr<FakeLoginServices>();
  services->replies = {43708};
  // Replaces the always succeeding login that SetUp installed; it must be in place before the open
  // starts.
  state().gServicesEngine = services;
  // Two answers are offered although one is used. A single dialog request then proves that the
  // cancelled login ended the loop, not a lack of answers.
  dialogs->opens = {Open{1, kUdlSpec}, Open{1, kUdlSpec}};
  EXPECT_FALSE(open());
  EXPECT_EQ(dialogs->openRequests.size(), 1);  // no second pass
  EXPECT_TRUE(engine->browseOpenRequests.isEmpty());
  // This is the outcome where the backup is put back instead of being cleared.
  EXPECT_EQ(permissionCalls(), (QStringList{"RBACL_BackupPermissions", "RBACL_RestorePermissions"}));
  // The login tools are made available whatever the login's outcome.
  EXPECT_TRUE(engine->toolRequests.contains("Show QXIDM_124 1"));
  EXPECT_TRUE(engine->toolRequests.contains("Enabled QXIDM_798 1"));
}

// With a forced kind the location comes from the caller, so no dialog is shown. A failed pass must
// therefore end the open: another one would only try the same location again.
TEST_F(OpenTest, ForcedKindEndsAfterAFailedPass) {
  const QString udl = qx::test::testRoot() + "/forced.udl";
  QFile f(udl);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const QString text = QStringLiteral("\uFEFF[oledb]\r\n; comment\r\nProvider=SQLite;Data Source=/none/x.qxe\r\n");
  // QString counts 16-bit units, hence two bytes for each. The mark at the start of the text tells
  // a reader the encoding and byte order.
  f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);  // Unicode text
  f.close();
  openResults = {false};
  EXPECT_FALSE(BrowseOpenEncyclopedia(udl, true, true, true, 2, 0));
  ASSERT_EQ(engine->browseOpenRequests.size(), 1);
  EXPECT_TRUE(dialogs->openRequests.isEmpty());
  const BrowseOpenEncyInnerArgs& a = engine->browseOpenRequests[0];
  // Only the provider line of the file is taken. The section header and the comment line are
  // skipped, and the path goes in front with a bar, in the same form as a location picked in the
  // dialog.
  EXPECT_EQ(a.ConnectString, udl + "|Provider=SQLite;Data Source=/none/x.qxe");
  EXPECT_EQ(a.sCreate, QStringLiteral("TRUE"));
  // A data-link file without a provider line opens nothing.
  EXPECT_FALSE(BrowseOpenEncyclopedia(qx::test::testRoot() + "/missing.udl", true, true, true, 2, 0));
  // Still the one request of the first call: the second stopped before the engine exchange.
  EXPECT_EQ(engine->browseOpenRequests.size(), 1);
}

TEST_F(OpenTest, ErrorsReachTheCallerAfterTheCleanUp) {
  // The return type is spelled out because the body only raises and has no return statement to
  // deduce it from.
  engine->browseOpenInner = [](BrowseOpenEncyInnerArgs&) -> QVariant { qx::com::raiseError(5, "boom", "Test"); };
  dialogs->opens = {Open{1, kUdlSpec}};
  try {
    open();
    // Without this line the test would also pass if the open swallowed the error.
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_EQ(e.description(), QStringLiteral("boom"));
  }
  EXPECT_FALSE(objectModelState().gOpeningEncyclopedia);
  // An error clears the backup like a finished open does; it is not treated as a cancelled login.
  EXPECT_EQ(permissionCalls(), (QStringList{"RBACL_BackupPermissions", "RBACL_ClearPermissionsBackup"}));
}

// Dropping removes 1.qxr and moves the others down by one: with a, b, c in files 1 to 3, b ends in
// 1.qxr and c in 2.qxr. An empty folder must pass without an error.
TEST_F(EncyTest, DropNewestConnectionFileRenumbers) {
  const QString folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 269, false}).toString();
  const struct {
    QStringList before;  // contents of 1.qxr, 2.qxr, ...
    QStringList after;
  } cases[] = {
      {{"a", "b", "c"}, {"b", "c"}},
      {{"a"}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    // The first row leaves files 1 and 2 behind, which would otherwise be counted in the rows
    // after it.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 0; i < c.before.size(); ++i) {
      QFile f(QStringLiteral("%1/%2.qxr").arg(folder).arg(i + 1));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.before[i].toUtf8());
    }
    DropNewestConnectionFile();
    QStringList after;
    // Reading stops at the first missing number, so a gap shows up as a list that is too short:
    // files left at 2 and 3 would read as none.
    for (int n = 1; QFile::exists(QStringLiteral("%1/%2.qxr").arg(folder).arg(n)); ++n)
      after << readFile(QStringLiteral("%1/%2.qxr").arg(folder).arg(n));
    EXPECT_EQ(after, c.after);
  }
}

// The rows fix the order of the sources. Recovery takes the Wizard section and its workspace;
// without it the command line comes first, then the location recorded in the main section. With
// none of them, nothing is opened and the result is false.
TEST_F(OpenTest, ReopenFindsTheEncyclopediaToOpen) {
  const struct {
    const char* name;
    const char* recovery;
    const char* option;
    // A leading # is dropped from #/main.qxe but kept in #a.b, so the length of the recorded text
    // matters and not the mark alone.
    const char* lastMain;
    const char* lastWizard;
    const char* lastWorkspace;  // nullptr: missing
    bool found;
    const char* initial;
    qint16 workspace;
    const char* logged;  // "" for nothing
  } cases[] = {
      {"recovery, the workspace missing", "Y", "", "/main.qxe", "/wizard.qxe", nullptr, true, "/wizard.qxe", 0, ""},
      {"recovery with a workspace", "Y", "", "", "/wizard.qxe", "3", true, "/wizard.qxe", 3, ""},
      {"a lower-case y is no recovery", "y", "", "/main.qxe", "/wizard.qxe", "3", true, "/main.qxe", 0, ""},
      // A file of the command line that is not there is said as the open window says it.
      {"the command line first", "", "/option.qxe", "/main.qxe", "", nullptr, true, "/option.qxe", 0,
       "/option.qxe does not exist."},
      {"a location of the command line", "", "UDL=/o.udl|Provider=SQLite;Data Source=/o.qxe", "", "", nullptr, true,
       "UDL=/o.udl|Provider=SQLite;Data Source=/o.qxe", 0, ""},
      {"a long path loses its #", "", "", "#/main.qxe", "", nullptr, true, "/main.qxe", 0, ""},
      {"a short one keeps it", "", "", "#a.b", "", nullptr, true, "#a.b", 0, ""},
      {"nothing recorded", "", "", "", "", nullptr, false, "", 0, ""},
  };
  WriteIni(MainSection(), "Log", "Y");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is checked by counting, so lines from the row before must not remain.
    QFile::remove(logFileIn(installFolder()));
    WriteIni("Undo", "Attempt Recovery", c.recovery);
    WriteIni("Wizard", "LastEncyclopedia", c.lastWizard);
    WriteIni("Wizard", "LastWorkspace", c.lastWorkspace ? QString(c.lastWorkspace) : QString());
    WriteIni(MainSection(), LocalString(55903), c.lastMain);
    commandLineOptions().gEncyclopediaOption = c.option;
    // The recovery row with a workspace leaves 3 here, and the row after it expects 0.
    commandLineOptions().gWorkspaceIDOption = 0;
    dialogs->openRequests.clear();
    // No dialog answers are scripted in this test, so no row gets as far as opening. The result
    // tells only whether a location was found to try.
    EXPECT_EQ(ReopenLastEncyclopedia(), c.found);
    const QString log = readFile(logFileIn(installFolder()));
    EXPECT_EQ(log.count("does not exist"), *c.logged ? 1 : 0) << log.toStdString();
    // An empty text is contained in any log, so for rows that expect nothing it is the count above
    // that does the checking.
    EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    if (!c.found) {
      EXPECT_TRUE(dialogs->openRequests.isEmpty());
      continue;
    }
    ASSERT_EQ(dialogs->openRequests.size(), 1);
    EXPECT_EQ(dialogs->openRequests[0].initialLocation, QString(c.initial));
    EXPECT_EQ(dialogs->openRequests[0].flags, 256);  // taken without asking
    // The recorded workspace travels to the open through the same option that -WorkspaceID sets.
    EXPECT_EQ(commandLineOptions().gWorkspaceIDOption, c.workspace);
  }
}

// The whole road: the open dialog answers the reopen of the sample without asking, the engine
// logs the user in (the dialog sets the first password), opens the encyclopedia and records it;
// the recovery mode opens it again from that record, with the password asked again.
TEST_F(EncyTest, SampleOpensAndReopensThroughTheEngine) {
  qx::engine::setConnectionDialogs(nullptr);  // the quiet dialogs: only what needs no user
  // Only the open dialog is handed to the quiet dialogs, with its results written into the
  // request. Logins are still answered from the script, so they can be counted.
  struct Answering : ScriptedDialogs {
    qint32 openEncyclopedia(qx::engine::OpenEncyDialogRequest& r) override {
      return qx::engine::QuietConnectionDialogs().openEncyclopedia(r);
    }
  };
  auto answering = std::make_shared<Answering>();
  // One login for each of the two opens.
  answering->logins = {ScriptedDialogs::LoginAnswer{"SAMPLE", "sample-password"},
                       ScriptedDialogs::LoginAnswer{"SAMPLE", "sample-password"}};
  qx::engine::setConnectionDialogs(answering);
  commandLineOptions().gWorkspacesOn = true;
  WriteIni(MainSection(), LocalString(54485), "SAMPLE");
  commandLineOptions().gEncyclopediaOption = sample;
  engine->specialPanes = 1;  // the dock system brings the panes back

  ASSERT_TRUE(ReopenLastEncyclopedia());
  qx::engine::Encyclopedia* ency = qx::engine::EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << messages().join('|').toStdString();
  // Canonical paths compare the files themselves, not the way their paths are spelled.
  EXPECT_EQ(QFileInfo(ency->path()).canonicalFilePath(), QFileInfo(sample).canonicalFilePath());
  EXPECT_EQ(answering->loginRequests.size(), 1);
  const QString recorded = GetIni("Wizard", "LastEncyclopedia", QString());
  EXPECT_EQ(QFileInfo(recorded).canonicalFilePath(), QFileInfo(sample).canonicalFilePath());
  // The record is kept in the settings, so the password used for the login must not be part of it.
  EXPECT_FALSE(recorded.contains("Password", Qt::CaseInsensitive));

  // Closed first, so that the encyclopedia found after the second reopen can only come from that
  // reopen.
  qx::engine::EngineState::instance().closeEncyclopedia();
  WriteIni("Undo", "Attempt Recovery", "Y");
  // With the option emptied, the location has to come from the record written by the first open.
  commandLineOptions().gEncyclopediaOption.clear();
  ASSERT_TRUE(ReopenLastEncyclopedia());
  ASSERT_NE(qx::engine::EngineState::instance().encyclopedia(), nullptr) << messages().join('|').toStdString();
  // The open's empty password stands for no login once the last one was used: asked again.
  EXPECT_EQ(answering->loginRequests.size(), 2);
}

namespace {

// The program's own engine calls, with the main window's tool and handle requests recorded
// (there is no main window in the test).
class ProgramCallsWithoutWindow : public ProgramEngineCalls {
 public:
  void ShowTool(const QString&, bool) override {}
  void EnableTool(const QString&, bool) override {}
  qint32 MainWindowHandle() override { return 4242; }
  // The only call that leaves a trace: the command test reads this count to see that the tool
  // states were brought up to date after a failure.
  void UpdateEncyclopediaToolStates() override { ++toolStateUpdates; }
  int toolStateUpdates = 0;
};

// The shell's own open calls, without the main window and the automation clients.
class OpenCallsWithoutWindow : public EncyOpenCalls {
 public:
  void SetToolEnabled(const QString&, bool) override {}
  void EncyAboutToChange(qint32&) override {}
};

}  // namespace

TEST_F(OpenTest, TheOpenCommandReportsAFailedOpen) {
  // Whatever stops the open, the user is told and the log keeps it; the tool states follow.
  struct Case {
    const char* name;
    // Run when the row's turn comes, not when the table is built. Both rows replace the same
    // global call objects, so doing it early would leave only the last arrangement in force.
    std::function<void()> arrange;
    QString expectedText;
  };
  auto calls = std::make_shared<ProgramCallsWithoutWindow>();
  auto openCalls = std::make_shared<OpenCallsWithoutWindow>();
  const Case cases[] = {
      {"the Application class is not built (the program's own calls)",
       [&] {
         setEngineCalls(calls);
         setEncyOpenCalls(openCalls);
         // With no Application object the program's own calls cannot carry out the open, which is
         // the failure this row expects to be reported.
         objectModelState().gApplication = nullptr;
       },
       NoApplicationObjectText()},
      {"the engine refuses",
       [&] {
         setEngineCalls(engine);
         setEncyOpenCalls(engine);
         engine->browseOpenInner = [](BrowseOpenEncyInnerArgs&) -> QVariant {
           qx::com::raiseError(70, QStringLiteral("Permission denied by the engine"), QStringLiteral("engine"));
         };
       },
       QStringLiteral("Permission denied by the engine")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages are not reset between the rows; the count taken here separates the new ones from
    // those already shown.
    const qsizetype before = messages().size();
    c.arrange();
    dialogs->opens = {Open{1, kUdlSpec}};
    // The command is where errors stop: BrowseOpenEncyclopedia lets them through to its caller,
    // while the command turns them into one message that holds both the cause and the general
    // text.
    EXPECT_NO_THROW(OpenEncyclopediaCommand());
    const QStringList shown = messages().mid(before);
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown[0].contains(c.expectedText)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("could not be opened")) << shown[0].toStdString();
  }
  // Only the first row installs this object, so one update is expected; the second row's calls go
  // to the scripted engine.
  EXPECT_EQ(calls->toolStateUpdates, 1);
}
