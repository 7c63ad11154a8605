// Application's encyclopedia opens against the engine's own services and IMF engines over a
// fresh copy of the sample encyclopedia: the five simple opens and the pending automatic open,
// the workspace opens under -WSOff, and the open dialog's exchange (bBrowseOpenEncyInner): the
// request documents, the create step, the replies' errors, the LibNet preparation and the
// record of the last encyclopedia, which never keeps a password.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/tests/ByNameMetaModelCalls.h"
#include "platform/com/ClassRegistry.h"
#include "main/tests/MainTestSupport.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EceptionHandling.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/imf/Login.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/engine/params/ParamText.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace qx::main::test {
namespace {

using qx::com::Ptr;
using qx::engine::EngineState;

// Negative as a qint32. The tests add 1, 4096 and 8193 to it; with 8193 (0x2001) the number is
// 0x80042001.
constexpr qint32 kObjectErrorBase = qint32(0x80040000u);

// The services engine as the program sees it, with a hook on each reply (to hand back what
// the engine itself never answers) and the metamodel question answered by the test.
class ServicesBetween : public qx::com::Object {
  Q_OBJECT
 public:
  // The engine that does the work. The three Xml members go through pass() to it, while the two
  // metamodel members are answered here and never reach it.
  Ptr<qx::com::Object> real = NewServicesEngine();
  // May rewrite the request before the engine sees it. An empty hook leaves the text as it is, and
  // the same holds for onReply.
  std::function<void(const QString& member, QString& request)> onRequest;
  std::function<void(const QString& member, QString& reply)> onReply;
  qint32 metaModelRequired = 0;
  QStringList metaModelFiles;

  Q_INVOKABLE qint32 BrowseEncyclopediaXml(const QString& r, QString& reply) { return pass("BrowseEncyclopediaXml", r, reply); }
  Q_INVOKABLE qint32 CreateEncyclopediaXml(const QString& r, QString& reply) { return pass("CreateEncyclopediaXml", r, reply); }
  Q_INVOKABLE qint32 OpenEncyclopediaXml(const QString& r, QString& reply) { return pass("OpenEncyclopediaXml", r, reply); }
  // The answer goes into the by-reference flag; the return value 0 is the call's own result code.
  Q_INVOKABLE qint32 IsMetaModelXmlRequired(qint32& flag) {
    flag = metaModelRequired;
    return 0;
  }
  Q_INVOKABLE qint32 LoadMetaModelXml(const QString& path, qint32& rc) {
    metaModelFiles << path;
    rc = 0;
    return 0;
  }

 private:
  // Works on a copy of the request, so the caller's text is not changed by the hook. The reply
  // starts from what the caller passed in, goes to the engine by reference, and is copied back
  // before onReply runs, so that the program sees the hook's version. The engine's result code is
  // returned unchanged in any case.
  qint32 pass(const char* member, const QString& requestIn, QString& reply) {
    QString request = requestIn;
    if (onRequest) onRequest(QLatin1String(member), request);
    QVariant answer = reply;
    const qint32 rc = qx::com::call(real, member, {request, qx::com::byRef(answer)}).toInt();
    reply = answer.toString();
    if (onReply) onReply(QLatin1String(member), reply);
    return rc;
  }
};

// The LibNet status and the catalog registration, as the test sets them.
class FakeStatus : public EncyStatusChecks {
 public:
  // The cases below use this bit for the LibNet format and bit1 for LibNet through the enterprise
  // manager. The second has no effect without the first, as the "not LibNet" case shows.
  bool bit4 = false;
  bool bit1 = false;
  QStringList registered;
  bool IsEncyStatusBit4Set() override { return bit4; }
  bool IsEncyStatusBit1Set() override { return bit1; }
  void RegisterWithEnterpriseManager(const QString& conn) override { registered << conn; }
};

// The open encyclopedia's metamodel as far as the cache file goes.
class FakeMetaModel : public qx::com::Object {
  Q_OBJECT
 public:
  // An empty name stands for a cache file that could not be written.
  QString file;
  Q_INVOKABLE QString WriteMetaModelCacheFile() { return file; }
};
class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  // The model is declared below the constructor, but its initializer still runs before the
  // constructor's body, so SetMetaModel receives a finished object.
  FakeEncyclopedia() { SetMetaModel(model); }
  Ptr<FakeMetaModel> model = qx::com::makePtr<FakeMetaModel>();
};

// Runs the real engines against a writable copy of the sample, with the login and the globals that
// the Application needs. Results are read from three places: EngineState for the open
// encyclopedia, the journal for the requests sent, and the message box record for what the user
// would have seen.
class ApplicationOpenTest : public MainTest {
 protected:
  // The stand-in metamodel is reached through the object model's metamodel seam.
  MetaModelCallsForTest metaModelSeam;
  // The order matters: the engine objects are reset before new engines are made, the globals are
  // filled before the Application exists, and the login comes last, ready for the first open.
  void SetUp() override {
    MainTest::SetUp();
    qx::engine::resetEngineObjects();
    sample = copyOfSample(QStringLiteral("Sample.qxe"));
    ProgramState& s = state();
    s.gAppRunning = true;  // IQXImf members work once the program runs
    s.gServicesEngine = NewServicesEngine();
    s.gImfEngine = NewImfEngine();
    setEncyStatusChecks(status);
    // True just while the Application is being made, which marks this instance as the main one.
    // Any later instance is then created with the flag off.
    objectModelState().gCreatingMainApplication = true;
    app = qx::com::makePtr<Application>();
    objectModelState().gCreatingMainApplication = false;
    objectModelState().gApplication = app;
    login();
  }
  void TearDown() override {
    // Faults and the journal belong to the engine's shared state, not to the fixture, so they
    // would carry over into the next test if they were not cleared here.
    qx::engine::FaultInjector::instance().clear();
    EngineState::instance().journal().setEnabled(false);
    // Closed while the engines still exist; their references are dropped further down.
    EngineState::instance().closeEncyclopedia();
    ProgramState& s = state();
    objectModelState().gApplication = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    app = nullptr;
    RemoveExceptionHandling();
    setEncyStatusChecks(nullptr);
    s.gServicesEngine = nullptr;
    s.gImfEngine = nullptr;
    qx::engine::resetEngineObjects();
    MainTest::TearDown();
  }

  static QString copyOfSample(const QString& name) {
    const QString copy = qx::test::testRoot() + u'/' + name;
    // QFile::copy does not overwrite, so a copy left by an earlier test has to go first.
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), copy));
    // The copy takes over the permissions of its source. Setting them makes it writable even when
    // the sample itself is read-only.
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return copy;
  }
  // The user SAMPLE logs in; the next open admits the login.
  static void login() {
    // An open uses the login up, so tests that open again after closing call this again before the
    // next round.
    ASSERT_TRUE(qx::engine::Login::instance().submit(QStringLiteral("SAMPLE"), QStringLiteral("sample-password"), {}).ok());
  }
  // Answers an empty text when nothing is open. The canonical form resolves links in the path, so
  // it can be compared with samplePath() even if the test directory is reached through a link.
  static QString openPath() {
    const qx::engine::Encyclopedia* ency = EngineState::instance().encyclopedia();
    return ency ? QFileInfo(ency->path()).canonicalFilePath() : QString();
  }
  QString samplePath() const { return QFileInfo(sample).canonicalFilePath(); }
  static QStringList messages() {
    QStringList texts;
    for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
    return texts;
  }

  // The arguments of the open dialog's exchange for the sample, as the open road builds them.
  struct Inner {
    // Kept apart from ConnectString: the registration with the enterprise manager uses this one,
    // and its test gives the two different values.
    QString EncyConnString;
    bool bForceAutoCreate = false;
    Ptr<qx::com::Object> qxxml = qx::com::makePtr<qx::engine::ParamBag>();
    bool bXmlFail = false;
    QString TempXml, RetXml;
    // This switch and sCreate are texts, not bools, and their spelling counts: "true" in lower
    // case does not ask for a create.
    QString retSaveTxt = QStringLiteral("FALSE");
    QString EncyType = QStringLiteral("QXDB3");
    bool bADO = false;
    QString sCreate = QStringLiteral("FALSE");
    QString ConnectString, ConnectStringSrc, OutputPath;
    QString strConnectionName;
    qint32 lngWID = 1;
  };
  // Sets the four connection texts to the same path, the situation of a plain file. Tests then
  // change the one they are about.
  Inner innerFor(const QString& path) const {
    Inner a;
    a.EncyConnString = a.ConnectString = a.ConnectStringSrc = a.OutputPath = path;
    return a;
  }
  // The member called late-bound, as the program's engine calls call it.
  bool runInner(Inner& a) {
    // The first request, as the open road writes it.
    if (a.TempXml.isEmpty())
      for (const auto& [k, v] : {qMakePair(QStringLiteral("ConnectSource"), a.ConnectStringSrc),
                                 qMakePair(QStringLiteral("ConnectString"), a.ConnectString),
                                 qMakePair(QStringLiteral("OutputPath"), a.OutputPath)})
        qx::engine::ParamText::set(k, v, &a.TempXml);
    // Fourteen of the fifteen arguments are passed by reference and need a variable of their own
    // to point at; the parameter bag is handed over as an object.
    QVariant conn = a.EncyConnString, force = a.bForceAutoCreate, fail = a.bXmlFail, temp = a.TempXml, ret = a.RetXml,
             save = a.retSaveTxt, type = a.EncyType, ado = a.bADO, create = a.sCreate, cs = a.ConnectString,
             src = a.ConnectStringSrc, out = a.OutputPath, name = a.strConnectionName, wid = a.lngWID;
    using qx::com::byRef;
    // The arguments are matched by position, so this list has to keep the member's parameter
    // order.
    const QVariant result = qx::com::call(
        app, "bBrowseOpenEncyInner",
        {byRef(conn), byRef(force), a.qxxml, byRef(fail), byRef(temp), byRef(ret), byRef(save), byRef(type),
         byRef(ado), byRef(create), byRef(cs), byRef(src), byRef(out), byRef(name), byRef(wid)});
    // Four of the by-reference values are copied back, the ones the tests look at. A change the
    // member makes to any other argument is not visible in Inner.
    a.bXmlFail = fail.toBool();
    a.TempXml = temp.toString();
    a.RetXml = ret.toString();
    a.ConnectString = cs.toString();
    return result.toBool();
  }
  // The requests the engine received, by call, from the journal.
  static QStringList requestsTo(const QString& call) {
    // Journal entries marked hostCall are skipped. An entry without arguments yields an empty
    // text, because value(0) does not fail on an empty list.
    QStringList texts;
    for (const qx::engine::JournalEntry& e : EngineState::instance().journal().entries())
      if (e.call == call && !e.hostCall) texts << e.arguments.value(0).toString();
    return texts;
  }
  // A request document's keys in order, and each value read back through the bag.
  static QList<QPair<QString, QString>> keysOf(const QString& request) {
    // The regular expression supplies the keys in document order, which the bag's lookup by name
    // would not show. The values are read through the bag, so the comparison does not depend on
    // how a value is written in the document.
    QList<QPair<QString, QString>> keys;
    auto bag = qx::com::makePtr<qx::engine::ParamBag>();
    static const QRegularExpression key(QStringLiteral("Key=\"([^\"]*)\""));
    for (auto it = key.globalMatch(request); it.hasNext();) {
      const QString k = it.next().captured(1);
      QString value;
      EXPECT_TRUE(bag->GetParamValue(request, k, value)) << k.toStdString();
      keys << qMakePair(k, value);
    }
    return keys;
  }
  // Clears first, so that requests from an earlier case are not counted with the present one.
  void journalOn() {
    EngineState::instance().journal().clear();
    EngineState::instance().journal().setEnabled(true);
  }

  QString sample;
  Ptr<Application> app;
  std::shared_ptr<FakeStatus> status = std::make_shared<FakeStatus>();
};

// ---- the simple opens -------------------------------------------------------------------------

struct SimpleOpen {
  const char* member;
  bool byName;     // by the display name rather than the path
  bool workspace;  // a workspace member (second argument: the workspace id)
};
// The table serves three tests. Two run all five rows, and the -WSOff test picks the two workspace
// rows.
const SimpleOpen kSimpleOpens[] = {
    {"OpenEncyclopedia", false, false},
    {"OpenEncyclopediaUsingConnectionString", false, false},
    {"OpenEncyclopediaUsingDisplayName", true, false},
    {"OpenEncyclopediaUsingConnectionStringAndWorkspace", false, true},
    {"OpenEncyclopediaUsingDisplayNameAndWorkspace", true, true},
};

// Workspace members get workspace 1 as their second argument; the others take the target alone.
void callOpen(const Ptr<Application>& app, const SimpleOpen& c, const QString& target) {
  if (c.workspace) qx::com::call(app, c.member, {target, 1});
  else qx::com::call(app, c.member, {target});
}

// Opens once by path to learn the display name, then runs all five members against it. A pending
// automatic open has to be dropped, since the explicit open takes its place.
TEST_F(ApplicationOpenTest, SimpleOpensOpenTheSampleAndCancelThePendingAutomaticOpen) {
  // With workspaces off, the two workspace members would raise 532 instead of opening.
  commandLineOptions().gWorkspacesOn = true;
  // The display name the engine knows the sample by.
  qx::com::call(app, "OpenEncyclopedia", {sample});
  ASSERT_EQ(openPath(), samplePath()) << "the path open";
  const QString displayName = EngineState::instance().encyclopedia()->displayName();
  ASSERT_FALSE(displayName.isEmpty());
  for (const SimpleOpen& c : kSimpleOpens) {
    SCOPED_TRACE(c.member);
    // Closed before each round, so that an open encyclopedia afterwards is the work of this member
    // and not of the one before.
    EngineState::instance().closeEncyclopedia();
    // The display name reaches the sample as the engine ships it: the copy is opened by path.
    const QString target = c.byName ? displayName : sample;
    objectModelState().gPendingEncyclopediaOpen = true;
    callOpen(app, c, target);
    EXPECT_FALSE(objectModelState().gPendingEncyclopediaOpen);
    ASSERT_NE(EngineState::instance().encyclopedia(), nullptr);
    EXPECT_EQ(EngineState::instance().encyclopedia()->displayName(), displayName);
    // The path is compared for the path opens alone: a display name may lead to the engine's own
    // sample file rather than to the copy, and both carry the same name.
    if (!c.byName) {
      EXPECT_EQ(openPath(), samplePath());
    }
  }
}

// The pending open is cancelled whether or not the explicit open succeeds. Both kinds of target
// are refused here: a file that does not exist and a name the engine does not know.
TEST_F(ApplicationOpenTest, ARefusedSimpleOpenRaisesTheEngineErrorAndStillCancelsThePendingOpen) {
  commandLineOptions().gWorkspacesOn = true;
  const QString missing = qx::test::testRoot() + QStringLiteral("/Missing.qxe");
  for (const SimpleOpen& c : kSimpleOpens) {
    SCOPED_TRACE(c.member);
    objectModelState().gPendingEncyclopediaOpen = true;
    try {
      callOpen(app, c, c.byName ? QStringLiteral("No Such Encyclopedia") : missing);
      ADD_FAILURE() << "no error";
    } catch (const qx::com::ComError& e) {
      // object-error base + 4096 + the engine's result code
      EXPECT_GT(quint32(e.number()), quint32(kObjectErrorBase + 4096));
      // Together with the check above, this leaves the engine's code room between 0x80041000 and
      // 0x80050000, both ends excluded. A result code of 0 would therefore fail.
      EXPECT_LT(quint32(e.number()), quint32(kObjectErrorBase + 65536));
    }
    EXPECT_FALSE(objectModelState().gPendingEncyclopediaOpen);
    EXPECT_EQ(EngineState::instance().encyclopedia(), nullptr);
  }
}

// The contrast to the refused opens: the member gives up before it touches anything, so the
// pending open survives and the engine has nothing open.
TEST_F(ApplicationOpenTest, WorkspaceOpensUnderWSOffRaisePlain532AndLeaveThePendingOpen) {
  commandLineOptions().gWorkspacesOn = false;
  for (const SimpleOpen& c : kSimpleOpens) {
    if (!c.workspace) continue;
    SCOPED_TRACE(c.member);
    objectModelState().gPendingEncyclopediaOpen = true;
    try {
      callOpen(app, c, sample);
      ADD_FAILURE() << "no error";
    } catch (const qx::com::ComError& e) {
      // The bare number, without the object-error base, and the source is a fixed text as well.
      EXPECT_EQ(e.number(), 532);
      EXPECT_EQ(e.source(), "QXModeler.Application");
      EXPECT_EQ(e.description(), LocalString(532));
    }
    EXPECT_TRUE(objectModelState().gPendingEncyclopediaOpen);
    EXPECT_EQ(EngineState::instance().encyclopedia(), nullptr);
  }
}

// ---- the open dialog's exchange ------------------------------------------------------------

TEST_F(ApplicationOpenTest, TheRequestsCarryTheirKeysInOrderAndTheCreateStepFollowsSCreate) {
  // The separate create request goes out when sCreate is exactly "TRUE" and the create is not
  // forced. The open request follows in every case and repeats sCreate as bCreate in the caller's
  // own spelling.
  struct Case {
    const char* name;
    QString sCreate;
    bool force;
    bool newFile;       // the encyclopedia is made at a new place
    bool createRequest; // a create request is sent
  };
  const Case cases[] = {
      {"an existing encyclopedia", "FALSE", false, false, false},
      {"a new one", "TRUE", false, true, true},
      {"TRUE in lower case asks for nothing new", "true", false, false, false},
      {"forced: the open creates it", "TRUE", true, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineState::instance().closeEncyclopedia();
    login();
    // The counter moves on for new files alone, so the two new encyclopedias become New1.qxe and
    // New2.qxe and do not meet an existing file.
    const QString path =
        c.newFile ? qx::test::testRoot() + QStringLiteral("/New%1.qxe").arg(++n) : sample;
    Inner a = innerFor(path);
    a.sCreate = c.sCreate;
    a.bForceAutoCreate = c.force;
    // Overrides the default of 1, so the WorkspaceID "0" expected below is seen to come from this
    // argument.
    a.lngWID = 0;
    journalOn();
    ASSERT_TRUE(runInner(a)) << messages().join('|').toStdString();
    EXPECT_FALSE(a.bXmlFail);
    EXPECT_EQ(openPath(), QFileInfo(path).canonicalFilePath());

    const QStringList creates = requestsTo("CreateEncyclopediaXml");
    if (c.createRequest) {
      ASSERT_EQ(creates.size(), 1);
      // The create request is the first request, with its three keys, plus bNewEncy at the end.
      EXPECT_EQ(keysOf(creates[0]), (QList<QPair<QString, QString>>{{"ConnectSource", path},
                                                                    {"ConnectString", path},
                                                                    {"OutputPath", path},
                                                                    {"bNewEncy", "TRUE"}}));
    } else {
      EXPECT_TRUE(creates.isEmpty());
    }
    const QStringList opens = requestsTo("OpenEncyclopediaXml");
    ASSERT_EQ(opens.size(), 1);
    EXPECT_EQ(a.TempXml, opens[0]) << "the last request comes back";
    // The full open request in its order. The first three keys come from the caller's TempXml and
    // the rest are added by the exchange. Password and ConnectionName are present though empty.
    EXPECT_EQ(keysOf(opens[0]), (QList<QPair<QString, QString>>{{"ConnectSource", path},
                                                               {"ConnectString", path},
                                                               {"OutputPath", path},
                                                               {"bUseADO", "FALSE"},
                                                               {"EncyType", "QXDB3"},
                                                               {"bCreate", c.sCreate},
                                                               {"Version", LocalString(54540)},
                                                               {"Password", ""},
                                                               {"bUpdateWinINI", "FALSE"},
                                                               {"hWnd_DONTUSE", "4242"},
                                                               {"ConnectionName", ""},
                                                               {"WorkspaceID", "0"}}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
  }
}

// The create is made to fail with code 71 on a path where an encyclopedia already exists. The
// failure is shown as text 27 but does not end the exchange: the open request still goes out and
// succeeds on the existing file.
TEST_F(ApplicationOpenTest, AFailedCreateIsFollowedByTheOpen) {
  Inner a = innerFor(sample);
  a.sCreate = QStringLiteral("TRUE");
  qx::engine::FaultInjector::instance().failCall(QStringLiteral("CreateEncyclopediaXml"), 71);
  journalOn();
  EXPECT_TRUE(runInner(a));
  EXPECT_EQ(messages(), QStringList{LocalString(27)});
  EXPECT_EQ(requestsTo("OpenEncyclopediaXml").size(), 1);
  EXPECT_EQ(openPath(), samplePath());
}

TEST_F(ApplicationOpenTest, EngineFailuresAndReplyErrors) {
  struct Case {
    const char* name;
    std::function<void(Inner&)> arrange;
    // The single entry "*" asks for exactly one message of any text, for the case where the
    // wording comes from the engine.
    QStringList shown;
    qint32 raised = 0;  // 0: the call answers False
  };
  // The failures fall into three groups: a failed call shows a fixed text, a reply without
  // ErrorNumber raises an error, and a cancelled browse stays silent. In the cancel case the three
  // connection texts are emptied.
  const Case cases[] = {
      {"the browse fails", [](Inner&) { qx::engine::FaultInjector::instance().failCall("BrowseEncyclopediaXml", 5); },
       {LocalString(26)}},
      {"the open fails", [](Inner&) { qx::engine::FaultInjector::instance().failCall("OpenEncyclopediaXml", 5); },
       {LocalString(28)}},
      {"a reply without ErrorNumber",
       [](Inner&) { qx::engine::FaultInjector::instance().failCall("BrowseEncyclopediaXml", 0); }, {},
       kObjectErrorBase + 1},
      {"the user cancels the browse (43708: no message)",
       [](Inner& a) { a.ConnectString = a.ConnectStringSrc = a.OutputPath = QString(); }, {}},
      {"the engine refuses the open",
       [](Inner& a) { a.ConnectString = qx::test::testRoot() + QStringLiteral("/Missing.qxe"); }, {"*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qx::win::MessageBoxService::reset();
    qx::engine::FaultInjector::instance().clear();
    // Emptied for each case, so that the last check can tell that a failed open wrote nothing.
    WriteIni("Wizard", "LastEncyclopedia", "");
    Inner a = innerFor(sample);
    c.arrange(a);
    try {
      EXPECT_FALSE(runInner(a));
      // Catches the missing error: if a case expects one and the call returns normally, c.raised
      // is not 0 and this fails. In the other direction, an unexpected error fails on its number
      // in the catch block.
      EXPECT_EQ(c.raised, 0);
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), c.raised);
      EXPECT_EQ(e.source(), LocalString(55024));
    }
    if (c.shown == QStringList{"*"}) {
      EXPECT_EQ(messages().size(), 1);
    } else {
      EXPECT_EQ(messages(), c.shown);
    }
    EXPECT_EQ(EngineState::instance().encyclopedia(), nullptr);
    EXPECT_TRUE(GetIni("Wizard", "LastEncyclopedia", "").isEmpty()) << "nothing recorded";
  }
}

// A file is recorded by its path and without a workspace. A database is recorded by its source
// text and with the workspace id, after the password part has been cut out:
// "Provider=QXSQL;Pwd=secret;Data Source=db1" becomes "Provider=QXSQL;Data Source=db1". "Password"
// and "Pwd" are both covered.
TEST_F(ApplicationOpenTest, TheLastEncyclopediaIsRecordedWithoutAPassword) {
  struct Case {
    const char* name;
    bool ado;
    QString src;          // ConnectStringSrc
    bool trailing;        // the engine's reply ends the connect string in a backslash
    QString last;         // expected "LastEncyclopedia" ("<sample>" stands for the copy's path)
    QString workspace;    // expected "LastWorkspace"
  };
  const Case cases[] = {
      {"a file", false, "", false, "<sample>", ""},
      {"a file named with a trailing separator", false, "", true, "<sample>", ""},
      {"a database", true, "C:/links/sample.udl", false, "C:/links/sample.udl", "1"},
      {"a database whose source holds a password", true,
       "Provider=QXSQL;Data Source=db1;User ID=alice;Password=secret", false,
       "Provider=QXSQL;Data Source=db1;User ID=alice", "1"},
      {"the other spelling", true, "Provider=QXSQL;Pwd=secret;Data Source=db1", false,
       "Provider=QXSQL;Data Source=db1", "1"},
  };
  auto between = qx::com::makePtr<ServicesBetween>();
  state().gServicesEngine = between;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineState::instance().closeEncyclopedia();
    login();
    WriteIni("Wizard", "LastEncyclopedia", "");
    WriteIni("Wizard", "LastWorkspace", "");
    // The engine here answers a file's name as it was asked; the trailing separator that a
    // reply may carry is put into its answer, and taken off again before the engine opens.
    between->onReply = [&](const QString& member, QString& reply) {
      // The hook sees the replies of all three calls, but just the browse reply is replaced, and
      // that in one case.
      if (!c.trailing || member != "BrowseEncyclopediaXml") return;
      // Builds a whole new reply from an empty text. It needs ErrorNumber "0", because a reply
      // without that key counts as an error.
      QString text;
      qx::engine::ParamText::set("ErrorNumber", "0", &text);
      qx::engine::ParamText::set("ConnectString", sample + "\\", &text);
      qx::engine::ParamText::set("Version", "2", &text);
      reply = text;
    };
    between->onRequest = [&](const QString&, QString& request) {
      // The engine could not open the path with the backslash, so it is removed from the request
      // on its way there. The program's own texts keep it.
      if (c.trailing) request.replace(sample + "\\", sample);
    };
    Inner a = innerFor(sample);
    a.bADO = c.ado;
    // The source text replaces the path for databases; a file keeps the path that innerFor set.
    if (c.ado) a.ConnectStringSrc = c.src;
    // The same workspace id for all cases, yet "LastWorkspace" is filled for the databases alone
    // and stays empty for the files.
    a.lngWID = 1;
    bool opened = false;
    try {
      opened = runInner(a);
    } catch (const qx::com::ComError& e) {
      ADD_FAILURE() << e.number() << " " << e.description().toStdString();
    }
    if (c.trailing) {
      // The caller gets the backslash back in ConnectString, while the recorded name is expected
      // without it.
      EXPECT_EQ(a.ConnectString, sample + "\\") << "the reply's text as it came";
    }
    ASSERT_TRUE(opened) << messages().join('|').toStdString();
    QString expected = c.last;
    expected.replace("<sample>", sample);
    EXPECT_EQ(GetIni("Wizard", "LastEncyclopedia", "?"), expected);
    EXPECT_EQ(GetIni("Wizard", "LastWorkspace", ""), c.workspace);
    EXPECT_FALSE(GetIni("Wizard", "LastEncyclopedia", "").contains("secret"));
  }
}

// Both steps need the LibNet bit and an encyclopedia created here. The cache is loaded if the
// engine asks for it, and the registration needs bit1 as well. The last case has bit1 set and
// still registers nothing: the cache comes first, and its failure ends the exchange with an error.
TEST_F(ApplicationOpenTest, ANewLibNetRepositoryGetsItsMetamodelCacheAndIsRegistered) {
  auto between = qx::com::makePtr<ServicesBetween>();
  state().gServicesEngine = between;
  auto ency = qx::com::makePtr<FakeEncyclopedia>();
  objectModelState().gEncyclopedia = ency;
  struct Case {
    const char* name;
    bool bit4, bit1;
    QString sCreate;
    qint32 required;
    QString cacheFile;
    // The files expected to reach LoadMetaModelXml. The list is empty when no load is expected.
    QStringList loaded;
    QStringList registered;
    qint32 raised = 0;
  };
  int n = 0;
  const QString cache = qx::test::testRoot() + QStringLiteral("/cache.xml");
  const Case cases[] = {
      {"not LibNet", false, true, "TRUE", 1, cache, {}, {}},
      {"LibNet, no cache asked for", true, false, "TRUE", 0, cache, {}, {}},
      {"LibNet with a cache", true, false, "TRUE", 1, cache, {cache}, {}},
      {"LibNet through the enterprise manager", true, true, "TRUE", 0, cache, {}, {"<conn>"}},
      {"not created here", true, true, "FALSE", 1, cache, {}, {}},
      {"the cache file cannot be written", true, true, "TRUE", 1, "", {}, {}, kObjectErrorBase + 8193},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineState::instance().closeEncyclopedia();
    login();
    status->bit4 = c.bit4;
    status->bit1 = c.bit1;
    status->registered.clear();
    between->metaModelRequired = c.required;
    between->metaModelFiles.clear();
    ency->model->file = c.cacheFile;
    // The five creating cases get Lib1.qxe to Lib5.qxe; the one that creates nothing opens the
    // sample.
    const QString path = c.sCreate == "TRUE" ? qx::test::testRoot() + QStringLiteral("/Lib%1.qxe").arg(++n) : sample;
    Inner a = innerFor(path);
    // Deliberately unlike the path in ConnectString, so the registration check shows which of the
    // two texts was handed on.
    a.EncyConnString = QStringLiteral("Server=em1;Database=lib%1").arg(n);
    a.sCreate = c.sCreate;
    try {
      EXPECT_TRUE(runInner(a));
      EXPECT_EQ(c.raised, 0);
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), c.raised);
      // Reached in the failing case. An error in any other case fails on the number above, where 0
      // is expected.
      EXPECT_EQ(e.description(), LocalString(634));
    }
    EXPECT_EQ(between->metaModelFiles, c.loaded);
    QStringList registered = c.registered;
    registered.replaceInStrings("<conn>", a.EncyConnString);
    EXPECT_EQ(status->registered, registered);
  }
}

// The metamodel an encyclopedia makes by ProgID when it starts, as far as its cache file goes.
class StartingMetaModel : public qx::com::Object {
  Q_OBJECT
 public:
  // Static, because the object is made by its ProgID during the start and the test holds no
  // instance on which it could set the name.
  static inline QString file;
  // This and InitMetaModel do nothing; the start gets through them to the cache question without a
  // real metamodel.
  Q_INVOKABLE void SetParentEncyclopedia(const qx::com::ObjectRef&) {}
  Q_INVOKABLE void InitMetaModel() {}
  Q_INVOKABLE QString WriteMetaModelCacheFile() { return file; }
};

// An encyclopedia starting (InitEncyclopedia) hands the services engine its metamodel cache
// when it is of the LibNet format and the engine asks for the file; the status line says so
// meanwhile and is cleared afterwards.
TEST_F(ApplicationOpenTest, AStartingEncyclopediaRegeneratesTheMetamodelCacheWhenAsked) {
  // Covers the same cache step on another road: here the encyclopedia's own start asks the engine,
  // not the open exchange.
  auto between = qx::com::makePtr<ServicesBetween>();
  state().gServicesEngine = between;
  qx::com::registerClass<StartingMetaModel>(QStringLiteral("QXModeler.MetaModel"));
  const QString cache = qx::test::testRoot() + QStringLiteral("/start-cache.xml");
  struct Case {
    const char* name;
    bool bit4;
    qint32 required;
    QString file;
    QStringList loaded;
  };
  // A load needs the LibNet bit, a request from the engine and a file name. Without a name the
  // start goes on quietly, whereas the open exchange raises 8193 above the base in that situation.
  const Case cases[] = {
      {"not LibNet", false, 1, cache, {}},
      {"LibNet, not asked for", true, 0, cache, {}},
      {"LibNet, asked for", true, 1, cache, {cache}},
      {"the file cannot be written", true, 1, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    status->bit4 = c.bit4;
    between->metaModelRequired = c.required;
    between->metaModelFiles.clear();
    StartingMetaModel::file = c.file;
    // The real Encyclopedia class, made anew for each case, so that InitEncyclopedia runs from a
    // fresh object.
    auto ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
    EXPECT_EQ(between->metaModelFiles, c.loaded);
    // The metamodel is in place in every case, including the one where the cache file could not be
    // written.
    EXPECT_FALSE(ency->metaModel().isNothing());
  }
  qx::com::unregisterClass(QStringLiteral("QXModeler.MetaModel"));
}

}  // namespace
}  // namespace qx::main::test

#include "test_application_open.moc"
