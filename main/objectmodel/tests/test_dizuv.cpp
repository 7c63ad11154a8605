// Dizuv: creation and its log lines, no client registry and no events, the release that ends
// the program (at once, or when start-up finishes), the members shared with Application and
// their differences, the enterprise-manager catalog against a fake catalog, the server list's
// failure text; and over a private bus: a companion program's Dizuv, whose release names the
// peer, and peers of another user, who can neither call nor release it.
#include "main/infrastructure/CommandLineOptions.h"
#include "main/objectmodel/Dizuv.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/AutomationServer.h"
#include "main/objectmodel/ClientRegistry.h"
#include "main/objectmodel/tests/ApplicationFixture.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/com/remote/Marshal.h"
#include "platform/com/remote/tests/PrivateBus.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>

#include <unistd.h>

namespace qx::main::test {

// A catalog's server entry, its server list and the catalog itself, as the enterprise manager
// offers them.
class FakeCatalogEntry : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString AuditId MEMBER auditId)
  Q_PROPERTY(QVariant Encyclopedias READ encyclopedias)
 public:
  QString auditId = QStringLiteral("EM-AUDIT");
  QStringList encys{QStringLiteral("Sales"), QStringLiteral("Plant & Works")};
  // Every write is kept here, so a document set through one Dizuv member can be read back through
  // another.
  QMap<QString, QString> documents;  // by "user|ency"
  // A new collection is built on every read, so a change a test makes to encys shows at the next
  // read.
  QVariant encyclopedias() const {
    auto list = qx::com::makePtr<qx::com::Collection>();
    for (const QString& e : encys) list->Add(e);
    return qx::com::toVariant(qx::com::ObjectRef(list));
  }
  // An unknown pair gives an empty string rather than an error, because QMap::value falls back to
  // a default QString.
  Q_INVOKABLE QString GetUserEncyXML(const QVariant& user, const QVariant& ency) {
    return documents.value(user.toString() + u'|' + ency.toString());
  }
  // A second write for the same user and encyclopedia replaces the first.
  Q_INVOKABLE void SetUserEncyXML(const QVariant& user, const QVariant& ency, const QString& xml) {
    documents.insert(user.toString() + u'|' + ency.toString(), xml);
  }
};

class FakeServerList : public qx::com::Object {
  Q_OBJECT
 public:
  QStringList lookups;  // "server kind"
  qx::com::Ptr<FakeCatalogEntry> entry = qx::com::makePtr<FakeCatalogEntry>();
  bool fail = false;
  // The lookup is noted before the failure is raised, so a refused call still leaves its trace.
  // The name must match EMHOST exactly, case included; any other server yields an empty reference,
  // which stands for "no such entry".
  Q_INVOKABLE qx::com::ObjectRef FindServer(const QString& server, qint32 kind) {
    lookups << QStringLiteral("%1 %2").arg(server).arg(kind);
    if (fail) qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("catalog unreachable"));
    return server == u"EMHOST" ? qx::com::ObjectRef(entry) : qx::com::ObjectRef();
  }
};

class FakeCatalog : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Servers READ servers)
 public:
  qx::com::Ptr<FakeServerList> list = qx::com::makePtr<FakeServerList>();
  // False makes the Servers property answer an empty reference: the catalog is there, but without
  // a server list.
  bool hasList = true;
  qx::com::ObjectRef servers() { return hasList ? qx::com::ObjectRef(list) : qx::com::ObjectRef(); }
};

// The data tools with a server list that fails, and a server that refuses the connection.
class FailingAdoUtilities : public qx::com::Object {
  Q_OBJECT
 public:
  // The output is filled before the failure number is returned. A caller that looked only at the
  // list would show "partial", so the test can tell that the number wins.
  Q_INVOKABLE qint32 QX_ADO_GetSQLServerList(QVariant& names) {
    auto list = qx::com::makePtr<qx::com::Collection>();
    list->Add(QStringLiteral("partial"));
    names = qx::com::toVariant(qx::com::ObjectRef(list));
    return -7;
  }
  Q_INVOKABLE bool QX_ADO_IsConnectionToServerValid(const QString&) { return false; }
};

namespace {

using qx::com::byRef;
using qx::com::call;
using qx::com::ComError;
using qx::com::ObjectRef;
using qx::com::Ptr;
using qx::engine::EngineState;

// The base that the program's own error numbers are joined to with a bitwise or: 0x80040000 | 1024
// gives 0x80040400. It is cast to signed because ComError numbers are compared as qint32.
constexpr qint32 kObjectError = qint32(0x80040000u);
const QString kDizuv = QStringLiteral("QXModeler.Dizuv");

// Runs the event loop until the condition holds or ten seconds have passed. Pumping is needed
// because both ends of the bus live in this process, so a message is handled only while events are
// processed. The condition is asked once more at the end, so a change made by the last pass still
// counts.
bool waitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// The error a call raises; number 0 when it raised none.
ComError errorOf(const std::function<void()>& f) {
  // Only ComError is turned into a result; another exception type passes through and fails the
  // test.
  try {
    f();
  } catch (const ComError& e) {
    return e;
  }
  return ComError(0);
}

// Sets up a program that has finished starting, with a recording services engine and a fake
// encyclopedia. Both stay reachable through the fixture's pointers, so a test can change them or
// read what they were asked while the program state holds the same objects.
class DizuvTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    ProgramState& s = state();
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    s.gServicesEngine = services;
    ency = qx::com::makePtr<FakeEncyclopedia>();
    objectModelState().gEncyclopedia = ency;
    // The release of a Dizuv behaves differently before this flag is set, so a test about start-up
    // has to clear it itself.
    s.gStartupDone = true;
  }
  // The class is unregistered here and not in the one test that registers it, so a failed
  // assertion there cannot leave the failing data tools behind for the next test.
  void TearDown() override {
    qx::com::unregisterClass(QStringLiteral("QXUtils.QX_ADO_Utilities"));
    ApplicationTest::TearDown();
  }
  // Goes by the program id through the class registry, as an outside caller would, instead of
  // constructing the object directly.
  static Ptr<Dizuv> newDizuv() { return qx::com::createObject<Dizuv>(kDizuv); }

  Ptr<qx::engine::RecordingServicesEngine> services;
  Ptr<FakeEncyclopedia> ency;
};

// ---- lifecycle ----------------------------------------------------------------------------------

TEST_F(DizuvTest, CreationIsLoggedByWhetherTheProgramRunsAndIsNeverAClient) {
  ObjectModelState& s = objectModelState();
  // The order matters: this one is made before the main Application exists and is logged as the
  // reference that started the program, while the second, made afterwards, is logged as just
  // another external reference.
  Ptr<Dizuv> first = newDizuv();
  // The line ends with the object's identity, which ties a log entry to one particular object; the
  // release line uses the same number.
  EXPECT_TRUE(log().contains(
      "1 - Extern reference to QX initializing - Dizuv - This ref started our application - " +
      QString::number(first->identity())));
  makeMainApplication();
  Ptr<Dizuv> second = newDizuv();
  EXPECT_TRUE(log().contains("2 - Extern reference to QX initializing - Dizuv - another external reference - " +
                             QString::number(second->identity())));
  // Two Dizuvs are alive at this point, yet neither is counted, although the log says the first
  // one started the application.
  EXPECT_EQ(ClientCount(), 0);
  EXPECT_EQ(s.gInitiatorRef, 0) << "a Dizuv never becomes the starter";
  EXPECT_EQ(imfs.size(), 3) << "each Dizuv has an IQXImf object of its own";

  // The events of the main Application reach no Dizuv.
  int heard = 0;
  // Declared after the counter and therefore destroyed before it, since the handler bound to this
  // context writes to heard.
  QObject context;
  qx::com::connectEventHandler(second.get(), &context, [&](const QString&, QVariantList&) { ++heard; });
  // The cast relies on makeMainApplication having stored an Application in gApplication; the
  // events have to come from that object and not from a new one.
  auto* app = static_cast<Application*>(objectModelState().gApplication.get());
  app->RaiseMainMenuUpdate();
  app->RaiseToolsMenuUpdate();
  EXPECT_EQ(heard, 0);
}

TEST_F(DizuvTest, CreationAfterAFailedStartUpRaises1024) {
  objectModelState().gStartupAborted = true;
  const QLatin1String created("Extern reference to QX initializing - Dizuv");
  // The log may already hold creation lines, so the test compares the number of occurrences before
  // and after instead of asking whether the text is absent.
  const qsizetype before = log().count(created);
  const ComError e = errorOf([] { newDizuv(); });
  EXPECT_EQ(e.number(), kObjectError | 1024);
  EXPECT_EQ(e.source(), ProductName() + QStringLiteral(".Dizuv.Initialize"));
  EXPECT_EQ(e.description(), LocalString(324));
  // Without this check the comparison above would also pass if text 324 were missing and both
  // sides were empty.
  EXPECT_FALSE(e.description().isEmpty());
  EXPECT_EQ(log().count(created), before);
  EXPECT_EQ(engine->unloads, 0) << "a Dizuv that was never made ends nothing";
}

TEST_F(DizuvTest, ReleasingADizuvEndsTheProgramAtOnceOrOnceStartUpHasFinished) {
  // Both rows release the only reference to a Dizuv; they differ in whether start-up had finished,
  // and so in whether the shutdown is merely recorded for later.
  struct Case {
    const char* name;
    bool startupDone;
    bool shutdownRecorded;
  };
  const Case cases[] = {{"after start-up", true, false}, {"during start-up", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState& s = state();
    s.gStartupDone = c.startupDone;
    // The flag and the counter are cleared for each row, otherwise the second row would see the
    // unload counted by the first.
    objectModelState().gShutdownDuringStartup = false;
    engine->unloads = 0;
    Ptr<Dizuv> dizuv = newDizuv();
    // Taken before the release, because the object is gone by the time the log line naming it is
    // checked.
    const QString id = QString::number(dizuv->identity());
    // This drops the last reference. The release takes effect inside this call, so the checks
    // below need no event loop, unlike the release that comes over the bus.
    dizuv.reset();
    EXPECT_EQ(objectModelState().gShutdownDuringStartup, c.shutdownRecorded);
    // The main window's unload decides: during start-up it only records the close.
    EXPECT_EQ(engine->unloads, 1);
    EXPECT_TRUE(log().contains("Dizuv " + id + " released by the program itself: the program closes"));
  }
}

// ---- members shared with Application ---------------------------------------------------------

TEST_F(DizuvTest, InternalDataDiffersFromApplicationsOnlyWhereTheClassSaysSo) {
  ProgramState& s = state();
  s.gCommandLine = QStringLiteral("-log");
  // Gives item 1000 something to read: with the flag on, the table expects true.
  ency->SetDirectCreate(true);
  Ptr<Dizuv> dizuv = newDizuv();
  Ptr<Application> app = newApplication();
  struct Case {
    qint32 item;
    bool qaReporting;
    qint32 result;
    QVariant value;  // Dizuv's; untouched when invalid
  };
  // Item 500 answers the texts "True" and "False" according to gQAReporting, 1000 the
  // encyclopedia's direct-create flag and 7778 the command line. Items 7779, 7780 and 42 are
  // refused with -1, and their empty value means that the output must not be written.
  const Case cases[] = {
      {500, true, 0, QStringLiteral("True")},  {500, false, 0, QStringLiteral("False")}, {7779, true, -1, {}},
      {7780, true, -1, {}},                    {1000, true, 0, true},                     {7778, true, 0, "-log"},
      {42, true, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    commandLineOptions().gQAReporting = c.qaReporting;
    services->clear();
    // The seed text makes a write by a refused item visible.
    QVariant value = QStringLiteral("untouched");
    EXPECT_EQ(call(dizuv, "Dizuv_GetInternalData", {c.item, byRef(value)}).toInt(), c.result);
    EXPECT_EQ(value, c.value.isValid() ? c.value : QVariant(QStringLiteral("untouched")));
    EXPECT_TRUE(services->calls().isEmpty()) << "7779 and 7780 are not asked of the engine";
    // The same item asked of Application gives 1 or 0 where Dizuv gives a text, so the two members
    // cannot simply share one implementation for it.
    if (c.item == 500) {
      QVariant twin;
      call(app, "GetInternalData", {c.item, byRef(twin)});
      EXPECT_EQ(twin.toInt(), c.qaReporting ? 1 : 0) << "Application's twin answers a number";
    }
  }
  // Only item 1000 is set; Application would hand 7779 to the engine.
  for (const qint32 item : {1000, 7779, 7780, 1}) {
    SCOPED_TRACE(item);
    services->clear();
    // Switched on again in each pass, so that writing false shows: after item 1000 the flag is
    // off, after 7779, 7780 and 1 it is still on.
    ency->SetDirectCreate(true);
    QVariant value = false;
    EXPECT_EQ(call(dizuv, "Dizuv_SetInternalData", {item, byRef(value)}).toInt(), item == 1000 ? 0 : -1);
    EXPECT_EQ(ency->GetDirectCreate(), item != 1000);
    EXPECT_TRUE(services->calls().isEmpty());
  }
}

TEST_F(DizuvTest, TheProgramFolderIsAskedOfTheIQXImfObjectEachTime) {
  state().gAppRunning = true;  // IQXImf's members check it
  Ptr<Dizuv> dizuv = newDizuv();
  programFile = QStringLiteral("/opt/companion/bin/qxmodeler");
  // The folder is the program's file name cut after its last separator, which is kept:
  // "/opt/companion/bin/qxmodeler" gives "/opt/companion/bin/". The name is changed between the
  // two calls, so a remembered first answer would fail the second check.
  EXPECT_EQ(call(dizuv, "Dizuv_GetExePath").toString(), "/opt/companion/bin/");
  programFile = QStringLiteral("C:\\Programs\\Modelhall\\qxmodeler.exe");
  EXPECT_EQ(call(dizuv, "Dizuv_GetExePath").toString(), "C:\\Programs\\Modelhall\\");
  // Each Dizuv brings its own engine object, so the last one in the list belongs to the Dizuv made
  // above. The reference is taken only after the calls, when nothing more is added to the list.
  const qx::engine::RecordingImfEngine& imf = *imfEngines.last();
  EXPECT_EQ(imf.members(), QStringList({"QXGetQXFileName", "QXGetQXFileName"}));
  for (const auto& asked : imf.calls()) EXPECT_EQ(asked.arguments.value(1), 500) << "with room for 500 characters";
}

TEST_F(DizuvTest, ErrorsOfTheSharedMembersNameTheirSources) {
  Ptr<Dizuv> dizuv = newDizuv();
  // The rows run in order and share state. The first needs the program not yet running; the second
  // sets gAppRunning, which then stays set for the rows after it.
  struct Case {
    const char* name;
    // A function and not a member name, so that a row can prepare state right before its call;
    // building the table runs none of them.
    std::function<void()> run;
    qint32 number;
    QString source;
    QString description;
  };
  const Case cases[] = {
      {"Interface before the program runs", [&] { call(dizuv, "Dizuv_Interface", {QStringLiteral("iqximf")}); },
       kObjectError | 1024, ProductName() + ".Application.CheckRunning", LocalString(101)},
      {"another interface", [&] {
         state().gAppRunning = true;
         call(dizuv, "Dizuv_Interface", {QStringLiteral("iqximf2")});
       },
       kObjectError | 1025, ProductName() + ".Dizuv.Dizuv_Interface", LocalString(100)},
      {"a missing tool", [&] { call(dizuv, "Dizuv_ExecuteMenubyName", {QStringLiteral("QXIDM_NONE")}); },
       kObjectError | 8211, ProductName() + ".Dizuv.Dizuv_ExecuteMenubyName", LocalString(365) + "QXIDM_NONE"},
      {"a workspace open while workspaces are off",
       [&] {
         commandLineOptions().gWorkspacesOn = false;
         // This error carries the bare number 532, without the object-error base, and a fixed
         // source text instead of one built from the product name.
         call(dizuv, "Dizuv_OpenEncyclopediaUsingDisplayNameAndWorkspace", {QStringLiteral("Sample"), 2});
       },
       532, "QXModeler.Application", LocalString(532)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComError e = errorOf(c.run);
    EXPECT_EQ(e.number(), c.number);
    EXPECT_EQ(e.source(), c.source);
    EXPECT_EQ(e.description(), c.description);
  }
  state().gAppRunning = true;
  // The interface name is accepted in capitals here, so case does not matter, while "iqximf2"
  // above is refused. The answer is the very object the Dizuv holds, not a new one.
  EXPECT_EQ(qx::com::toObjectRef(call(dizuv, "Dizuv_Interface", {QStringLiteral("IQXIMF")})).get(), imfs.last().data());
}

// ---- repository members against fakes ---------------------------------------------------------

TEST_F(DizuvTest, LocksNeedAnOpenEncyclopedia) {
  // With no encyclopedia the members must raise an error of their own: the plain number 1 and an
  // empty source, unlike the numbered errors with a source above.
  objectModelState().gEncyclopedia = nullptr;
  Ptr<Dizuv> dizuv = newDizuv();
  for (const char* member : {"Dizuv_OpenLock", "Dizuv_CloseUnlock"}) {
    SCOPED_TRACE(member);
    const ComError e = errorOf([&] { call(dizuv, member); });
    EXPECT_EQ(e.number(), 1);
    EXPECT_EQ(e.description(), "Encyclopedia not open");
    EXPECT_EQ(e.source(), QString());
  }
  EXPECT_EQ(errorOf([&] { call(dizuv, "Dizuv_CloseUnlockCommit", {true}); }).number(), 1);
}

TEST_F(DizuvTest, TheCatalogEntryIsFoundByServerAndKind) {
  // The engine hands out the catalog by its number in the engine's table (none when null).
  Ptr<FakeCatalog> catalog = qx::com::makePtr<FakeCatalog>();
  // The number stands in for the object reference in the engine's answer. The table holds the
  // catalog until removeObject at the end of the test.
  const qint32 catalogNumber = EngineState::instance().addObject(catalog);
  Ptr<Dizuv> dizuv = newDizuv();
  qx::engine::RecordingImfEngine& imf = *imfEngines.last();
  // The catalog pointer is captured by reference, so clearing it later in the test changes what
  // the engine answers. The number is captured by value.
  imf.answer("QXGetZWEnterpriseManagerReferenceAsLong", [&catalog, catalogNumber](QVariantList& a) {
    if (!catalog) return 9;  // the engine offers no catalog: the variable stays as it was
    // The third argument is the output variable; the first two are the connection text and the
    // catalog user, as the check on the recorded arguments shows.
    a[2] = catalogNumber;
    return 0;
  });
  FakeServerList& list = *catalog->list;
  struct Case {
    const char* connect;
    const char* lookup;
    const char* auditId;
  };
  // The kind is 2 only when the provider is spelled exactly "OraOLEDB.Oracle.1". The lower-case
  // spelling, another provider and a missing provider all give kind 1.
  const Case cases[] = {
      {"Provider=OraOLEDB.Oracle.1;Server=EMHOST;User ID=a", "EMHOST 2", "EM-AUDIT"},
      {"Provider=SQLOLEDB;Server=EMHOST", "EMHOST 1", "EM-AUDIT"},
      {"Server=EMHOST", "EMHOST 1", "EM-AUDIT"},
      {"Provider=oraoledb.oracle.1;Server=EMHOST", "EMHOST 1", "EM-AUDIT"},
      {"Provider=OraOLEDB.Oracle.1;Server=ELSEWHERE", "ELSEWHERE 2", ""},  // no entry: 0, nothing read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    list.lookups.clear();
    // Because of this seed the last row also proves that the output is emptied when no entry is
    // found, even though the call still returns 0.
    QVariant audit = QStringLiteral("stale");
    EXPECT_EQ(call(dizuv, "Dizuv_GetEMAuditId", {QLatin1String(c.connect), QStringLiteral("cat"), byRef(audit)}).toInt(), 0);
    // Comparing the whole list proves that each call looks the server up exactly once.
    EXPECT_EQ(list.lookups, QStringList{QLatin1String(c.lookup)});
    EXPECT_EQ(audit.toString(), QLatin1String(c.auditId));
  }
  // Stops the test here if nothing was recorded, since last() may not be called on an empty list.
  ASSERT_FALSE(imf.calls().isEmpty());
  EXPECT_EQ(imf.calls().last().member, "QXGetZWEnterpriseManagerReferenceAsLong");
  EXPECT_EQ(imf.calls().last().arguments.mid(0, 2),
            QVariantList({"Provider=OraOLEDB.Oracle.1;Server=ELSEWHERE", "cat"}));

  const QString cs = QStringLiteral("Provider=SQLOLEDB;Server=EMHOST");
  QVariant encys;
  EXPECT_EQ(call(dizuv, "Dizuv_GetEMEncys", {cs, QStringLiteral("cat"), byRef(encys)}).toInt(), 0);
  // The expected text is built by the same SetParamValue member, one name at a time, each pass
  // starting from the previous result. This checks order and the treatment of the ampersand
  // without spelling the format out here.
  QString expected;
  for (const char* name : {"Sales", "Plant & Works"}) {
    QVariant doc = expected;
    call(qx::com::createObject(QStringLiteral("{3E0506E4-4878-11D6-A190-005004618DB2}")), "SetParamValue",
         {QStringLiteral("Ency"), QLatin1String(name), byRef(doc)});
    expected = doc.toString();
  }
  EXPECT_EQ(encys.toString(), expected);

  // The document is stored under "ann|Sales" and must come back under the same pair. User and
  // encyclopedia follow the document or its output variable in the argument list.
  EXPECT_EQ(call(dizuv, "Dizuv_SetEMUserEncyXML", {cs, QStringLiteral("cat"), QStringLiteral("<Doc/>"),
                                                   QStringLiteral("ann"), QStringLiteral("Sales")})
                .toInt(),
            0);
  QVariant xml;
  EXPECT_EQ(call(dizuv, "Dizuv_GetEMUserEncyXML",
                 {cs, QStringLiteral("cat"), byRef(xml), QStringLiteral("ann"), QStringLiteral("Sales")})
                .toInt(),
            0);
  EXPECT_EQ(xml.toString(), "<Doc/>");

  // A failing catalog: -1 with the output emptied; no list or no catalog: 0 with nothing.
  list.fail = true;
  QVariant audit = QStringLiteral("stale");
  // The error raised inside FindServer does not reach the caller; it becomes the result -1.
  EXPECT_EQ(call(dizuv, "Dizuv_GetEMAuditId", {cs, QStringLiteral("cat"), byRef(audit)}).toInt(), -1);
  EXPECT_EQ(audit.toString(), QString());
  // The list is still set to fail, so the result 0 below shows that FindServer is not reached at
  // all once the property answers an empty reference.
  catalog->hasList = false;
  EXPECT_EQ(call(dizuv, "Dizuv_GetEMEncys", {cs, QStringLiteral("cat"), byRef(encys)}).toInt(), 0);
  EXPECT_EQ(encys.toString(), QString());
  // From here on the engine's answer is 9 and the variable is left alone. xml still holds "<Doc/>"
  // from the earlier read, so the empty text proves that it is cleared.
  catalog = nullptr;
  EXPECT_EQ(call(dizuv, "Dizuv_GetEMUserEncyXML", {cs, QStringLiteral("cat"), byRef(xml)}).toInt(), 0);
  EXPECT_EQ(xml.toString(), QString());
  EngineState::instance().removeObject(catalogNumber);
}

TEST_F(DizuvTest, AFailingServerListGivesItsNumberAndARefusedConnectionFalse) {
  // Registered before the Dizuv is made, under the program id by which the data tools are created;
  // TearDown removes it again.
  qx::com::registerClass<FailingAdoUtilities>(QStringLiteral("QXUtils.QX_ADO_Utilities"));
  Ptr<Dizuv> dizuv = newDizuv();
  // The failure number comes back as text in place of the list, although the fake had already
  // filled one in.
  EXPECT_EQ(call(dizuv, "Dizuv_GetSQLServerList").toString(), "-7");
  EXPECT_FALSE(call(dizuv, "Dizuv_VerifyServerConnection", {QStringLiteral("Provider=SQLOLEDB;Server=x")}).toBool());
}

// ---- across processes -----------------------------------------------------------------------------

class DizuvServerTest : public DizuvTest {
 protected:
  void SetUp() override {
    DizuvTest::SetUp();
    // The skip leaves SetUp early, but GoogleTest still runs TearDown, which therefore has to cope
    // with an empty client and a server that was not started.
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no private session bus";
    // Server and client get separate connections to the same private bus, so calls really travel
    // as messages even though both ends are in one process.
    StartAutomationServer(bus.connect());
    clientBus = bus.connect();
    client = std::make_unique<qx::com::remote::Endpoint>(clientBus);
  }
  // The reverse of SetUp: the client endpoint goes while the server can still hear it, then the
  // server, and the program state last.
  void TearDown() override {
    client.reset();
    StopAutomationServer();
    DizuvTest::TearDown();
  }
  // Addresses the server by its unique bus name; what comes back is a proxy for an object that
  // lives on the server's side.
  ObjectRef create(const QString& progId) { return client->createObject(AutomationEndpoint()->uniqueName(), progId); }

  // Declared first so that it is destroyed last, after the endpoint and the connection that use
  // it.
  qx::com::remote::test::PrivateBus bus;
  // QDBusConnection has no default constructor, so this starts as an unconnected placeholder that
  // SetUp replaces.
  QDBusConnection clientBus{QString()};
  std::unique_ptr<qx::com::remote::Endpoint> client;
};

TEST_F(DizuvServerTest, ACompanionsReleaseEndsTheProgramAndNamesThePeer) {
  // The main Application comes first, which is why the Dizuv made over the bus is logged as number
  // 2.
  makeMainApplication();
  ObjectRef dizuv = create(kDizuv);
  ASSERT_FALSE(dizuv.isNothing());
  EXPECT_EQ(qx::com::className(dizuv.get()), "Dizuv");
  EXPECT_EQ(ClientCount(), 0);
  EXPECT_TRUE(log().contains("2 - Extern reference to QX initializing - Dizuv - another external reference - "));
  QVariant item = QString();
  EXPECT_EQ(call(dizuv, "Dizuv_GetInternalData", {500, byRef(item)}).toInt(), 0);
  EXPECT_EQ(item.toString(), "False");
  EXPECT_EQ(engine->unloads, 0);
  dizuv = ObjectRef();  // the proxy gives its reference back
  // The release arrives as a bus message, so the unload is seen only after events have been
  // processed.
  EXPECT_TRUE(waitFor([this] { return engine->unloads == 1; }));
  EXPECT_TRUE(log().contains("released by the automation client " + clientBus.baseService() + " (process " +
                             QString::number(::getpid()) + "): the program closes"))
      << log().toStdString();
}

TEST_F(DizuvServerTest, APeerOfAnotherUserCanNeitherCallNorReleaseIt) {
  makeMainApplication();
  ObjectRef dizuv = create(kDizuv);
  ASSERT_FALSE(dizuv.isNothing());
  // The path is read from the proxy so that another connection can address the same server object
  // directly, bypassing the proxy.
  const QString path = static_cast<qx::com::remote::RemoteObject*>(dizuv.get())->address().path;
  QDBusConnection stranger = bus.connect();
  const QString strangerName = stranger.baseService();
  // All connections here belong to one real user, so the lookup is replaced: the stranger's bus
  // name is given a user id one higher, every other sender the current one.
  AutomationEndpoint()->setUidLookup([strangerName](const QString& sender) -> std::optional<uint> {
    return sender == strangerName ? uint(::getuid()) + 1 : uint(::getuid());
  });
  auto send = [&](const char* member, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(AutomationEndpoint()->uniqueName(), path,
                                                    QString::fromLatin1(qx::com::remote::kObjectInterface),
                                                    QLatin1String(member));
    m.setArguments(args);
    // The server answers on this same thread. BlockWithGui keeps the event loop running during the
    // wait; a plain blocking call would keep the server from replying.
    return stranger.call(m, QDBus::BlockWithGui);
  };
  struct Case {
    const char* member;
    QVariantList args;
  };
  // Both calls and releases are tried, and Release with a count of 1 and of 100, so that a large
  // count gets no further than a small one.
  const Case cases[] = {
      {"Invoke", {QStringLiteral("Dizuv_SetAuthUser"), 0u, QVariantList{QStringLiteral("SAMPLE")}, 1u}},
      {"Invoke", {QStringLiteral("Dizuv_OpenLock"), 0u, QVariantList{}, 0u}},
      {"Release", {1u}},
      {"Release", {100u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const QDBusMessage reply = send(c.member, c.args);
    // The error number is read from the reply next, which makes sense only for an error message.
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(qx::com::remote::errorFromReply(reply).number(), qx::com::E_ACCESSDENIED);
  }
  // Creation goes through the factory on the root path and not through the object, so it is
  // checked separately. The variable hides the fixture's create() for the rest of the test.
  QDBusMessage create = QDBusMessage::createMethodCall(AutomationEndpoint()->uniqueName(),
                                                       QString::fromLatin1(qx::com::remote::kRootPath),
                                                       QString::fromLatin1(qx::com::remote::kFactoryInterface),
                                                       QStringLiteral("CreateObject"));
  create << kDizuv;
  EXPECT_EQ(qx::com::remote::errorFromReply(stranger.call(create, QDBus::BlockWithGui)).number(), qx::com::E_ACCESSDENIED);
  // The object lives on for its own peer; nothing ended the program.
  QCoreApplication::processEvents();
  EXPECT_EQ(engine->unloads, 0);
  QVariant item = QString();
  // The proxy's own connection still reports the current user, so its calls are answered after the
  // stranger's were refused.
  EXPECT_EQ(call(dizuv, "Dizuv_GetInternalData", {500, byRef(item)}).toInt(), 0);
  EXPECT_FALSE(log().contains("SAMPLE")) << "identity texts are never logged";
}

}  // namespace
}  // namespace qx::main::test

#include "test_dizuv.moc"
