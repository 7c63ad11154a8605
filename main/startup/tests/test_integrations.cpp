// The planning-tool and SAP components (stand-ins registered under their ProgIDs) and the
// reporting portal's address from the encyclopedia's server information.
#include "main/infrastructure/KorvanePortal.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/LodestarIntegration.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/ShellState.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

using namespace qx::main;
using namespace qx::main::test;

namespace {

// The components are created through the class registry, where a test holds no pointer to them, so
// they report into this one shared list. It keeps the order of calls across objects, and SetUp
// empties it because it outlives a single test.
QStringList& journal() {
  static QStringList calls;
  return calls;
}

// The planning-tool component: records what it is asked with the credentials it holds at that
// moment; a login without credentials "asks the user", who logs in as ann.
class FakeLodestar : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString LoginId MEMBER LoginId)
  Q_PROPERTY(QString Password MEMBER Password)
  Q_PROPERTY(bool Silent MEMBER Silent)
  Q_PROPERTY(qint32 ParentHandle MEMBER ParentHandle)

 public:
  // The members are public and also Qt properties, so they can be set and read by name, as a
  // late-bound client does.
  QString LoginId, Password;
  bool Silent = false;
  qint32 ParentHandle = 0;
  // Static because the test cannot reach the instance that will be created. It makes one call fail
  // and then clears itself.
  inline static bool failNext = false;

  // A null consumer is recorded as "none", so handing over nothing would still leave a line in the
  // journal.
  Q_INVOKABLE void putref_QXOSLCConsumer(const qx::com::ObjectRef& consumer) {
    journal() << QString("consumer %1").arg(consumer ? consumer->objectName() : "none");
  }
  Q_INVOKABLE void ImportFromLS(const QString& name) { work("ImportFromLS " + name); }
  Q_INVOKABLE void ExportToLS(const QString& name) { work("ExportToLS " + name); }
  Q_INVOKABLE void ShowDialog() { work("ShowDialog"); }

 private:
  // The journal line is written first, so a call that then fails is still recorded, with the
  // credentials it started with. The flag prints as 0 or 1.
  void work(const QString& what) {
    journal() << QString("%1 as '%2' silent=%3").arg(what, LoginId).arg(Silent);
    if (failNext) {
      // Reset before the error is raised, because raiseError leaves the function and nothing after
      // it would run.
      failNext = false;
      qx::com::raiseError(qx::com::E_FAIL, "The planning tool did not answer.", "QXLS");
    }
    // This login comes after the journal line. A first call without credentials is therefore
    // logged as '' while the object ends up holding ann, which is what a caller reading the
    // properties back will find.
    if (LoginId.isEmpty()) {
      LoginId = "ann";
      Password = "pw-ann";
    }
  }
};

class FakeSapBridge : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void importSapProject() { journal() << "importSapProject"; }
};

// Application.Encyclopedia: definitions by id and stored text files.
class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  QMap<QString, QString> files;
  // Definition id, open under handle id: its name comes from the IMF engine (FakeImf).
  qx::com::ObjectRef GetDefinitionById(qint32& id) override {
    // The id doubles as the handle, so definition 42 gets handle 42 and FakeImf names it "Process
    // 42", the name expected in the journal.
    const auto definition = qx::com::makePtr<qx::main::Definition>();
    definition->SetDdId(id);
    definition->SetEncyclopedia(this);
    definition->SetHandle(id);
    return qx::com::ObjectRef(definition);
  }
  QString ReadTextFile(const QString& name) override {
    // A name that is not in the map raises an error instead of returning empty text; the portal
    // test's "no file" row relies on this.
    if (!files.contains(name)) qx::com::raiseError(qx::com::E_FAIL);
    return files.value(name);
  }
};

class FakeApplication : public qx::main::Application {
  Q_OBJECT
 public:
  FakeApplication() : qx::main::Application(nullptr) {}

  // Each application owns its own encyclopedia, reachable by its concrete type so that a test can
  // fill the files.
  qx::com::Ptr<FakeEncyclopedia> ency = qx::com::makePtr<FakeEncyclopedia>();
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency.get()); }
};

// The IMF engine's stored-file check and the names of open definitions ("Process <handle>").
class FakeImf : public qx::com::Object {
  Q_OBJECT
 public:
  QStringList stored;
  // The name goes back through the reference parameter, and the return value 0 reports success, as
  // in the other engine calls here.
  Q_INVOKABLE qint32 QXGetDefinitionName(qint32 handle, QString& name, qint32) {
    name = QString("Process %1").arg(handle);
    return 0;
  }
  Q_INVOKABLE qint32 QXCloseDefinition(qint32) { return 0; }
  Q_INVOKABLE qint32 QXFilexExists(const QString& name, const QString& path, qint32& exists) {
    // A file is found only when it is listed and the path is empty, so code that passed a folder
    // would be told that the file is missing.
    exists = stored.contains(name) && path.isEmpty() ? 1 : 0;
    return 0;
  }
};

class IntegrationTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    journal().clear();
    FakeLodestar::failNext = false;
    // The code under test reaches the fake encyclopedia through this global application, so it is
    // set before each test body runs.
    objectModelState().gApplication = application;
  }
  void TearDown() override {
    // The provider set by a test refers to that test's local consumer, so it is dropped here. The
    // classes are unregistered even for tests that registered none.
    setOSLCConsumerProvider({});
    qx::com::unregisterClass("QXLS.QX_Lodestar");
    qx::com::unregisterClass("QXLS.frmQXLSIntegration");
    qx::com::unregisterClass("QXSAPBridge.QXToSAPIntegration");
    MainTest::TearDown();
  }
  // Called by the tests and not by SetUp, so that one test can run with no component registered.
  // Both planning-tool ProgIDs create the same fake, so the journal does not show which of them
  // was used.
  static void installComponents() {
    qx::com::registerClass<FakeLodestar>("QXLS.QX_Lodestar");
    qx::com::registerClass<FakeLodestar>("QXLS.frmQXLSIntegration");
    qx::com::registerClass<FakeSapBridge>("QXSAPBridge.QXToSAPIntegration");
  }
  qsizetype boxes() const { return qx::win::MessageBoxService::recorded().size(); }

  qx::com::Ptr<FakeApplication> application = qx::com::makePtr<FakeApplication>();
};

TEST_F(IntegrationTest, CredentialsCarryOverFromOneOperationToTheNext) {
  installComponents();
  state().gImfEngine = qx::com::makePtr<FakeImf>();  // names the definition
  // A silent login only; then an export of one definition; then the dialog.
  state().gQuietMode = true;
  // With an empty target nothing is imported or exported, so this call leaves no journal line; its
  // only trace is the credentials kept in the shell state, which the next two calls log in with.
  RunLodestarAutomation("", false, "bob", "pw-bob");
  state().gQuietMode = false;
  // With false first, the second argument is the definition and the third picks the direction:
  // false exports, true imports. With true first, the dialog is shown.
  ShowLodestarIntegration(false, 42, false);
  ShowLodestarIntegration(true, 0, false);
  const QStringList expected{"ExportToLS Process 42 as 'bob' silent=0", "ShowDialog as 'bob' silent=0"};
  EXPECT_EQ(journal(), expected);
  EXPECT_EQ(shellState().gLodestarLoginId, "bob");
  EXPECT_EQ(shellState().gLodestarPassword, "pw-bob");
  EXPECT_EQ(statusBar.panels.value(1).text, "");  // cleared after the item's exchange
}

TEST_F(IntegrationTest, AutomationRunsTheTargetAndKeepsWhatTheComponentEndsWith) {
  installComponents();
  state().gQuietMode = true;
  // No credentials go in, so the import is logged as ''. The component then holds ann and pw-ann,
  // and the run must read them back into the shell state. An empty return value means success.
  EXPECT_EQ(RunLodestarAutomation("Weekly", true, "", ""), "");
  EXPECT_EQ(journal(), QStringList{"ImportFromLS Weekly as '' silent=1"});
  EXPECT_EQ(shellState().gLodestarLoginId, "ann");
  EXPECT_EQ(shellState().gLodestarPassword, "pw-ann");
}

TEST_F(IntegrationTest, ItemModeShowsItsDirectionInTheStatusLine) {
  installComponents();
  state().gImfEngine = qx::com::makePtr<FakeImf>();  // names the definition
  FakeLodestar::failNext = true;  // the text stays when the exchange fails
  ShowLodestarIntegration(false, 7, true);
  EXPECT_EQ(journal(), QStringList{"ImportFromLS Process 7 as '' silent=0"});
  EXPECT_EQ(statusBar.panels.value(1).text, LocalString(696));
  // An error in the interactive exchange shows no box, unlike the unattended run, which reports
  // it.
  EXPECT_EQ(boxes(), 0);
}

TEST_F(IntegrationTest, LifecycleConsumerIsHandedOverWhenThereIsOne) {
  installComponents();
  auto consumer = qx::com::makePtr<qx::com::Object>();
  consumer->setObjectName("oslc");
  setOSLCConsumerProvider([&] { return consumer; });
  RunLodestarAutomation("", false, "bob", "pw");
  ShowLodestarIntegration(true, 0, false);
  // Two lines mean that each operation hands the consumer over anew, even the first one, which has
  // no target to exchange. The filter drops the dialog's own line.
  EXPECT_EQ(journal().filter("consumer"), (QStringList{"consumer oslc", "consumer oslc"}));
}

TEST_F(IntegrationTest, MissingComponentsDegradeQuietlyButTheUnattendedRunSaysWhy) {
  // Nothing is registered in this test, so each of these three calls fails to create its component
  // and must return without a box or an error.
  ImportSapProject();
  ShowLodestarIntegration(true, 0, false);
  ShowLodestarIntegration(false, 1, true);
  EXPECT_EQ(boxes(), 0);
  EXPECT_TRUE(journal().isEmpty());

  state().gQuietMode = true;  // shown in the quiet mode too, naming the component
  const QString failure = RunLodestarAutomation("Weekly", false, "bob", "pw");
  ASSERT_EQ(boxes(), 1);
  const qx::win::MessageBoxRequest box = qx::win::MessageBoxService::recorded().first().request;
  EXPECT_EQ(box.style, qx::win::vbOKOnly);
  EXPECT_EQ(box.text, "The planning-tool component QXLS.QX_Lodestar cannot be created: ActiveX component can't create object");
  // The caller gets the same text as the user sees, so an unattended run can pass the reason on.
  EXPECT_EQ(failure, box.text);
}

TEST_F(IntegrationTest, AutomationErrorIsShownWithItsDescription) {
  installComponents();
  FakeLodestar::failNext = true;
  const QString failure = RunLodestarAutomation("Weekly", false, "bob", "pw");
  ASSERT_EQ(boxes(), 1);
  const QString text = qx::win::MessageBoxService::recorded().first().request.text;
  // Only the beginning is compared, as the text goes on with the error code.
  EXPECT_TRUE(text.startsWith("The planning-tool component QXLS.QX_Lodestar failed: The planning tool did not answer. (code "))
      << text.toStdString();
  EXPECT_EQ(failure, text);
}

TEST_F(IntegrationTest, SapImportRunsTheBridge) {
  installComponents();
  ImportSapProject();
  EXPECT_EQ(journal(), QStringList{"importSapProject"});
}

// ---- reporting portal

TEST_F(IntegrationTest, ServerInformationIsFoundThroughTheEngine) {
  auto imf = qx::com::makePtr<FakeImf>();
  // The three steps separate the reasons for an answer: no engine, an engine without the file, and
  // an engine that has it.
  EXPECT_FALSE(HasKorvaneServerInfo());  // no engine
  state().gImfEngine = imf;
  EXPECT_FALSE(HasKorvaneServerInfo());
  imf->stored << "KorvaneServerInfo";
  EXPECT_TRUE(HasKorvaneServerInfo());
}

TEST_F(IntegrationTest, PortalAddressFromTheServerInformation) {
  const QString path = "/korvane8/cgi-bin/korvane.cgi?b_action=xts.run&m=portal/welcome/welcome.xts";
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    QString address;
  };
  // The first ServerName and PortNumber count, whatever the root element is called and however
  // deep they lie. Both must be plain values: a port of " 80 " is not trimmed but rejected, and
  // any rejected part leaves the whole address empty.
  const Case cases[] = {
      {"host and port", "<Info><Server><ServerName>reports.local</ServerName></Server><PortNumber>9300</PortNumber></Info>",
       "http://reports.local:9300" + path},
      {"first elements win", "<a><ServerName>10.0.0.5</ServerName><ServerName>x</ServerName><PortNumber>80</PortNumber></a>",
       "http://10.0.0.5:80" + path},
      {"no port", "<Info><ServerName>reports.local</ServerName></Info>", ""},
      {"not XML", "ServerName=reports.local", ""},
      {"no file", nullptr, ""},
      {"blanks around the port", "<i><ServerName>r</ServerName><PortNumber> 80 </PortNumber></i>", ""},
      {"port not a number", "<i><ServerName>r</ServerName><PortNumber>80/evil</PortNumber></i>", ""},
      {"user information in the host", "<i><ServerName>good@evil.example</ServerName><PortNumber>80</PortNumber></i>", ""},
      {"a path in the host", "<i><ServerName>evil.example/x?</ServerName><PortNumber>80</PortNumber></i>", ""},
      {"an outside entity is not fetched",
       "<!DOCTYPE i [<!ENTITY h SYSTEM \"file:///etc/hostname\">]><i><ServerName>&h;</ServerName><PortNumber>80</PortNumber></i>",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    application->ency->files.clear();
    // For a null text the map stays empty, so reading the file raises an error that
    // BuildKorvanePortalAddress must absorb.
    if (c.text) application->ency->files["KorvaneServerInfo"] = c.text;
    // The old value shows that a failure clears the caller's string and does not merely leave it
    // alone.
    QString address = "stale";
    BuildKorvanePortalAddress(address);
    EXPECT_EQ(address, c.address);
  }
  objectModelState().gApplication = nullptr;
  QString address = "stale";
  BuildKorvanePortalAddress(address);
  EXPECT_EQ(address, "");
}

TEST_F(IntegrationTest, OpenUrlOpensOnlyWebAddresses) {
  // A desktop handler that accepts everything it is given.
  const QString bin = qx::test::testRoot() + "/handler";
  QDir().mkpath(bin);
  // The handler reports success for whatever it is given, so a false result from OpenURL can only
  // mean that the address was turned down before.
  qx::test::writeTextFile(bin + "/xdg-open", "#!/bin/sh\nexit 0\n");
  QFile::setPermissions(bin + "/xdg-open", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const QByteArray oldPath = qgetenv("PATH");
  // With this folder as the whole PATH, no real desktop handler can be found. The script still
  // runs because it names its shell by full path and exit is built into the shell.
  qputenv("PATH", QFile::encodeName(bin));
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"www.example.com/page", true},        // "http://" in front
      {"HTTP://example.com", true},          // kept as it is
      {"https://example.com:8443/a", true},
      {"ftp://example.com", false},          // http://ftp://... has no valid port
      {"httpx://example.com", false},
      {"javascript:alert(1)", false},
      {"http://example.com:80x/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenURL(c.address), c.opened) << c.address;
  // The environment belongs to the whole process, so the old PATH must return. The checks above
  // use EXPECT, so a failing row does not skip this line.
  qputenv("PATH", oldPath);
}

}  // namespace

#include "test_integrations.moc"
