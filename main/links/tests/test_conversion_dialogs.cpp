// The conversion dialogs in the real program on a copy of the sample, opened as the object model
// opens them (Encyclopedia.ConvertToLibnet and ConvertToOracleEntityXml), with the real engine
// libraries. The dialog's start timer runs on the manual clock; a cancel is made at a chosen
// point of the run by a binding that passes every call on to the real one.
#include "main/tests/ProgramFixture.h"

#include "main/infrastructure/QxdesignCalls.h"
#include "main/links/LibNet.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/EngineObjects.h"
#include "platform/win/Folders.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/engine/FaultInjection.h"
#include "platform/engine/FileStore.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"

#include <QScreen>

namespace qx::main::test {
namespace {

// Runs f after `depth` turns of the message queue (0: now).
void afterTurns(int depth, std::function<void()> f) {
  if (depth == 0) return f();
  QMetaObject::invokeMethod(qApp, [depth, f] { afterTurns(depth - 1, f); }, Qt::QueuedConnection);
}

// The real calls, with a hook after the named one.
struct Hook {
  QString call;
  std::function<void()> action;
  void after(const QString& name) {
    if (name == call && action) std::exchange(action, nullptr)();
  }
};

class HookedLibNet : public LibNetCalls {
 public:
  explicit HookedLibNet(Hook& h) : hook(h) {}
  Hook& hook;
  qint32 ADO_SetLibNetEncySchema(qint32 cb) override {
    const qint32 rc = LibNetCalls::ADO_SetLibNetEncySchema(cb);
    hook.after(QStringLiteral("ADO_SetLibNetEncySchema"));
    return rc;
  }
};

class HookedDesign : public QxdesignCalls {
 public:
  explicit HookedDesign(Hook& h) : hook(h) {}
  Hook& hook;
  qint32 bZWReaderSaveSVG() override {
    const qint32 rc = QxdesignCalls::bZWReaderSaveSVG();
    hook.after(QStringLiteral("bZWReaderSaveSVG"));
    return rc;
  }
};

// The whole screen, beside the fixture's shots of single windows, when shots are asked for.
void saveScreen(const QString& name) {
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty())
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + u'/' + name);
}

QWidget* dialogWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->property(qx::ui::kWindowClassProperty).toString() == u"FConversion" && w->isVisible()) return w;
  return nullptr;
}

QString row(QWidget* window, const char* kind, int index) {
  QLabel* label = window ? window->findChild<QLabel*>(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(index)) : nullptr;
  return label ? label->text() : QStringLiteral("<none>");
}

QStringList results(QWidget* window) {
  QStringList out;
  for (int i = 0; i < 7; ++i) out << row(window, "lblResults", i);
  return out;
}

QStringList rows(std::initializer_list<qint32> ids) {
  QStringList out;
  for (qint32 id : ids) out << (id ? LocalString(id) : QString());
  while (out.size() < 7) out << QString();
  return out;
}

enum class AfterRun { Button, WindowManager, Destroy, Nothing };

struct Outcome {
  bool ok = false;
  QString message;
  QStringList results, tasks;
  QString stateAtRunEnd;
  qint32 statusBefore = 0, statusAtRunEnd = 0;  // the repository's status word
  bool shownAfterRun = false;
  QString buttonAfterRun;
};

class ConversionDialogsTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_TRUE(startWithSample());
    setLibNetCalls(std::make_shared<HookedLibNet>(hook));
    setQxdesignCalls(std::make_shared<HookedDesign>(hook));
  }
  void TearDown() override {
    setLibNetCalls(nullptr);
    setQxdesignCalls(nullptr);
    qx::engine::FaultInjector::instance().clear();
    ProgramFixture::TearDown();
  }

  engine::Encyclopedia& ency() { return *engine::EngineState::instance().encyclopedia(); }

  // One conversion through the object model: the start timer checked on the manual clock, the
  // rows read when the run has ended, then the dialog closed as `after` says (when it is still
  // shown).
  Outcome convert(bool oracle, AfterRun after) {
    const QString stateName = oracle ? QStringLiteral("EntityXmlConversion") : QStringLiteral("LibNetConversion");
    ency().setProperty(stateName, QString());
    Outcome o;
    o.statusBefore = ency().property(QStringLiteral("StatusWord")).toInt();
    qx::ui::ManualClock clock;
    QTimer driver;
    bool started = false;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* window = dialogWindow();
      if (!window || started) return;
      started = true;
      driver.stop();
      o.tasks.clear();
      for (int i = 0; i < 7; ++i) o.tasks << row(window, "lblTasks", i);
      // Loaded: nothing runs before the timer's 500 ms.
      clock.advance(499);
      EXPECT_EQ(results(window), rows({}));
      EXPECT_EQ(window->findChild<QPushButton*>("btnClose")->text(), QStringLiteral("Close"));
      clock.advance(1);  // the whole run, in here
      o.results = results(window);
      o.stateAtRunEnd = ency().property(stateName);
      o.statusAtRunEnd = ency().property(QStringLiteral("StatusWord")).toInt();
      o.shownAfterRun = window->isVisible();
      o.buttonAfterRun = window->findChild<QPushButton*>("btnClose")->text();
      if (!o.shownAfterRun) return;
      if (after == AfterRun::Button) window->findChild<QPushButton*>("btnClose")->click();
      if (after == AfterRun::WindowManager) window->close();
      if (after == AfterRun::Destroy) delete window;
    });
    driver.start(5);
    Encyclopedia& e = requireApplicationEncyclopedia();
    o.ok = oracle ? e.ConvertToOracleEntityXml(0, o.message) : e.ConvertToLibnet(0, o.message);
    EXPECT_TRUE(started);
    return o;
  }

  Hook hook;
};

TEST_F(ConversionDialogsTest, AllStepsSucceedAndTheRepositoryIsConvertedWhenTheRunEnds) {
  const int dialogsBefore = dialogs.size();
  bool busyWhileRunning = false;
  hook = {QStringLiteral("ADO_SetLibNetEncySchema"), [&] {
            busyWhileRunning = state().gHoldBackUI;
            saveShot(dialogWindow(), QStringLiteral("libnet-conversion-running.png"));
            saveScreen(QStringLiteral("libnet-conversion-screen.png"));
            // A tool clicked while the steps run is answered with a beep and does nothing.
            menuAction(mainWindow(), "File", "Open Encyclopedia...")->trigger();
          }};
  const Outcome o = convert(false, AfterRun::Button);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.message, QString());
  EXPECT_EQ(o.results, rows({579, 579, 579, 579, 579, 579, 579}));
  EXPECT_EQ(o.tasks, rows({570, 571, 572, 573, 574, 575, 576}));
  EXPECT_EQ(o.stateAtRunEnd, QStringLiteral("2")) << "written when the run ends, not at the Close click";
  EXPECT_TRUE(o.shownAfterRun);
  EXPECT_EQ(o.buttonAfterRun, LocalString(569));
  EXPECT_TRUE(busyWhileRunning);
  EXPECT_EQ(dialogs.size(), dialogsBefore) << dialogs.join(u',').toStdString();
  EXPECT_FALSE(state().gHoldBackUI);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

  // The pictures: one SVG a diagram, each a whole document.
  const QList<qint32> diagrams = ency().store().find(engine::ItemFilter{engine::kDiagramClass, 0, {}, 0});
  ASSERT_FALSE(diagrams.isEmpty());
  for (qint32 id : diagrams) {
    SCOPED_TRACE(id);
    QByteArray svg;
    ASSERT_TRUE(ency().files().read(QStringLiteral("ZWReader\\%1.svg").arg(id), &svg));
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  }
}

TEST_F(ConversionDialogsTest, AFailedStepResetsTheStateAndNamesTheStep) {
  qx::engine::FaultInjector::instance().failCall(QStringLiteral("SetMetaModelCacheFile"), 5);
  const Outcome o = convert(false, AfterRun::Button);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.results, rows({579, 579, 580}));
  EXPECT_EQ(o.stateAtRunEnd, QStringLiteral("0"));
  EXPECT_EQ(o.statusAtRunEnd, o.statusBefore) << "step 2 set the LibNet format; the reset takes it back";
  EXPECT_EQ(o.message, LocalString(572) + LocalString(578));
  EXPECT_TRUE(o.shownAfterRun) << "a failed run waits for the Close click";
}

TEST_F(ConversionDialogsTest, ACancelTakesEffectAtItsCheckAndALateOneStopsNothing) {
  struct Case {
    const char* name;
    const char* call;  // the step work after which the cancel is made
    int turns;         // turns of the message queue after that work
    bool byClose;      // a close request of the window instead of the button
    QStringList results;
    QString state, message;
    bool ok;
  };
  const QString cancelled = LocalString(567);
  const Case cases[] = {
      {"after step 2's work", "ADO_SetLibNetEncySchema", 1, false, rows({579, 579}), "0", cancelled, false},
      {"a close request while running", "ADO_SetLibNetEncySchema", 0, true, rows({579, 579}), "0", cancelled, false},
      {"before step 3's work", "ADO_SetLibNetEncySchema", 3, false, rows({579, 579, 580}), "0",
       LocalString(572) + LocalString(578), false},
      {"in step 3's own turn of the queue", "ADO_SetLibNetEncySchema", 4, false, rows({579, 579, 580}), "0",
       LocalString(572) + LocalString(578), false},
      {"after the last step's work", "bZWReaderSaveSVG", 1, false, rows({579, 579, 579, 579, 579, 579, 579}), "2", "", true},
      {"in the last turn of the queue", "bZWReaderSaveSVG", 2, false, rows({579, 579, 579, 579, 579, 579, 579}), "2", "",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool refused = false;
    hook = {QString::fromLatin1(c.call), [&] {
              afterTurns(c.turns, [&] {
                QWidget* window = dialogWindow();
                if (c.byClose) {
                  refused = !window->close();
                  EXPECT_TRUE(window->isVisible());
                } else {
                  window->findChild<QPushButton*>("btnClose")->click();
                }
                EXPECT_FALSE(window->findChild<QPushButton*>("btnClose")->isEnabled());
                EXPECT_EQ(window->findChild<QPushButton*>("btnClose")->text(), LocalString(566));
              });
            }};
    const Outcome o = convert(false, AfterRun::Nothing);
    EXPECT_EQ(o.results, c.results);
    EXPECT_EQ(o.stateAtRunEnd, c.state);
    // A run that did not finish leaves the repository's format as it was; a finished one is LibNet.
    if (c.ok) EXPECT_EQ(o.statusAtRunEnd, o.statusBefore | 4);
    else EXPECT_EQ(o.statusAtRunEnd, o.statusBefore);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.ok, c.ok);
    EXPECT_FALSE(o.shownAfterRun) << "a cancelled run closes its dialog by itself";
    EXPECT_EQ(refused, c.byClose);
  }
}

TEST_F(ConversionDialogsTest, AWindowManagerCloseAfterTheRunEndsTheOpenersWait) {
  const Outcome o = convert(false, AfterRun::WindowManager);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.message, QString());
  EXPECT_EQ(o.stateAtRunEnd, QStringLiteral("2"));

  // A window destroyed by other means ends the wait with the run's result too.
  const Outcome gone = convert(false, AfterRun::Destroy);
  EXPECT_TRUE(gone.ok);
  EXPECT_EQ(gone.message, QString());

  // The Oracle entity-XML dialog: four steps, three empty rows.
  const Outcome oracle = convert(true, AfterRun::Button);
  EXPECT_TRUE(oracle.ok);
  EXPECT_EQ(oracle.tasks, rows({817, 571, 574, 575}));
  EXPECT_EQ(oracle.results, rows({579, 579, 579, 579}));
  EXPECT_EQ(oracle.stateAtRunEnd, QStringLiteral("2"));
}

TEST_F(ConversionDialogsTest, TheOpenOfANewRepositoryReadsTheStatusBitsThroughThisModule) {
  // The program installed its checks at start; they read the open repository's status word.
  const std::shared_ptr<EncyStatusChecks> installed = setEncyStatusChecks(nullptr);
  setEncyStatusChecks(installed);
  ASSERT_TRUE(installed);
  struct Case {
    const char* word;
    bool bit4, bit1;
  };
  for (const Case& c : {Case{"5", true, true}, Case{"4", true, false}, Case{"0", false, false}}) {
    SCOPED_TRACE(c.word);
    ASSERT_TRUE(ency().setProperty(QStringLiteral("StatusWord"), QString::fromLatin1(c.word)));
    EXPECT_EQ(installed->IsEncyStatusBit4Set(), c.bit4);
    EXPECT_EQ(installed->IsEncyStatusBit1Set(), c.bit1);
  }
}

// The open of a new repository on a server the machine's enterprise catalogue lists, through
// the main Application's exchange with the real engines: the engine makes it with the status of
// a catalogued repository, and the open registers it in the catalogue.
TEST_F(ConversionDialogsTest, TheOpenOfANewRepositoryOnACataloguedServerRegistersIt) {
  const QString file = qx::test::testRoot() + QStringLiteral("/Made.qxe");
  const QString path = qx::win::machineRoot() + QStringLiteral("/catalogue/enterprise-catalogue.xml");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<EnterpriseCatalogue><Server name=\"" + file.toUtf8() + "\" kind=\"1\" auditId=\"SAMPLE\"/></EnterpriseCatalogue>");
  }
  QString connection = QStringLiteral("Provider=SQLite;Create=True;Data Source=") + file;
  const qx::com::Ptr<qx::com::Object> bag = qx::com::createObject(QLatin1String(kParamBagClass));
  ASSERT_TRUE(bag);
  QVariant request = QString();
  ASSERT_TRUE(qx::com::call(bag, "SetParamValue", {QStringLiteral("ConnectString"), connection, qx::com::byRef(request)}).toBool());
  // The login the open dialog's road asks for before the open.
  QVariant login = QString(), loginReply = QString();
  for (const auto& [key, value] : {std::pair{"AuditID", QStringLiteral("SAMPLE")}, std::pair{"Password", kPassword}})
    ASSERT_TRUE(qx::com::call(bag, "SetParamValue", {QLatin1String(key), value, qx::com::byRef(login)}).toBool());
  ASSERT_EQ(qx::com::call(EnsureServicesEngine(), "SubmitLogin", {login, qx::com::byRef(loginReply)}).toInt(), 0);
  QString temp = request.toString(), reply, saveText = QStringLiteral("FALSE"), type, create = QStringLiteral("TRUE"),
          source = connection, output, name;
  bool force = false, xmlFail = false, ado = true;
  qint32 workspace = 1;
  const qsizetype dialogsBefore = dialogs.size();
  const QVariant opened = requireMainApplication().bBrowseOpenEncyInner(
      connection, force, qx::com::ObjectRef(bag), xmlFail, temp, reply, saveText, type, ado, create, connection, source,
      output, name, workspace);
  EXPECT_TRUE(opened.toBool()) << reply.toStdString();
  EXPECT_EQ(dialogs.size(), dialogsBefore) << dialogs.join(" | ").toStdString();
  EXPECT_EQ(QFileInfo(ency().path()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
  EXPECT_EQ(ency().property(QStringLiteral("StatusWord")), QStringLiteral("5"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString kept = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(kept.contains(u"<Encyclopedia name=\"Made\"")) << kept.toStdString();
}

}  // namespace
}  // namespace qx::main::test
