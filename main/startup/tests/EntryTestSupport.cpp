/*
 * Lets the process-entry tests drive start-up against recording objects instead of the real engine
 * and windows. Class factories and the fake window host write to one shared journal, so a test can
 * check the order of object creation and window calls together. Failure numbers set by a test make
 * a chosen step fail.
 */
#include "main/startup/tests/EntryTestSupport.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/objectmodel/Application.h"
#include "main/infrastructure/MainStrings.h"
#include "main/startup/PreviousInstance.h"
#include "main/Registration.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/StartApplication.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/win/MessageBox.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QUuid>

namespace qx::main::test {
namespace {

// The main Application object as start-up sees it: an object of the program's class.
class FakeApplication : public Application {
  Q_OBJECT
 public:
  FakeApplication() : Application(nullptr) {}
};

}  // namespace

// The call is journalled before the error is raised, so a failed creation still shows up.
void FakeMainWindowHost::CreateMainForm() {
  *m_journal << QStringLiteral("CreateMainForm");
  if (failCreate) qx::com::raiseError(failCreate);
}
void FakeMainWindowHost::UnloadMainForm() { *m_journal << QStringLiteral("UnloadMainForm"); }
void FakeMainWindowHost::ShowSplash() { *m_journal << QStringLiteral("ShowSplash"); }
void FakeMainWindowHost::UnloadSplash() { *m_journal << QStringLiteral("UnloadSplash"); }

// Both markers are removed first, so None leaves neither and a copy finds its target free. A
// failed assertion leaves only this function, not the calling test; with Both, a failure for Full
// skips Quiet.
void installMarkers(Markers markers) {
  const QString folder = installFolder();
  QFile::remove(fullMarkerFile(folder));
  QFile::remove(quietMarkerFile(folder));
  const QString built = binFolder() + QStringLiteral("/markers");
  if (markers == Markers::Full || markers == Markers::Both)
    ASSERT_TRUE(installUiMarkers(folder, UiMarkers::Full, built).isEmpty());
  if (markers == Markers::Quiet || markers == Markers::Both)
    ASSERT_TRUE(QFile::copy(built + QStringLiteral("/libqxquiet.so"), quietMarkerFile(folder)));
}

// The factories read the failure numbers when an object is created, so a test can set them after
// this has run. The engine objects are registered by class id with an empty name, the Application
// by name.
void EntryTest::SetUp() {
  MainTest::SetUp();
  events = std::make_unique<qx::win::RecordingEventLog>();
  // The engine objects and the Application class, each creation in the journal.
  qx::com::registerClass(
      QString(),
      [this]() -> qx::com::Ptr<qx::com::Object> {
        journal << QStringLiteral("ImfEngine");
        // A null return stands for a class that cannot be created, while any other nonzero number
        // is raised from inside the factory.
        if (failImf == qx::com::CantCreateObject) return nullptr;
        if (failImf) qx::com::raiseError(failImf);
        // Kept in the fixture so that the test can inspect the same object start-up received; a
        // second creation replaces it.
        imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
        return imf;
      },
      QUuid::fromString(QLatin1String(kImfEngineClassId)));
  qx::com::registerClass(
      QString(),
      [this]() -> qx::com::Ptr<qx::com::Object> {
        journal << QStringLiteral("ServicesEngine");
        if (failServices == qx::com::CantCreateObject) return nullptr;
        if (failServices) qx::com::raiseError(failServices);
        services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
        return services;
      },
      QUuid::fromString(QLatin1String(kServicesEngineClassId)));
  qx::com::registerClass(QStringLiteral("QXModeler.Application"), [this]() -> qx::com::Ptr<qx::com::Object> {
    journal << QStringLiteral("Application");
    if (failApplication) qx::com::raiseError(failApplication);
    return qx::com::makePtr<FakeApplication>();
  });
  setMainWindowHost(host);
}

// The Application factory captures this fixture and the host writes to its journal, so both are
// withdrawn before the fixture goes away.
void EntryTest::TearDown() {
  qx::com::unregisterClass(QStringLiteral("QXModeler.Application"));
  setMainWindowHost(nullptr);
  setLaterStartupPhases({});
  setInstanceBusAddress({});
  events.reset();
  MainTest::TearDown();
}

void EntryTest::logToFolder() {
  logFolder = qx::test::testRoot() + QStringLiteral("/logs");
  QDir().mkpath(logFolder);
  // The setting joins a switch and a folder: a test root of /tmp/t gives "Y,/tmp/t/logs".
  WriteIni(MainSection(), QStringLiteral("Log"), QStringLiteral("Y,") + logFolder);
}

// Needs logToFolder first, since logFolder is empty until then.
QString EntryTest::logText() const { return readFile(logFileIn(logFolder)); }

QStringList EntryTest::eventLines() const {
  QStringList lines;
  for (const qx::win::EventLogEntry& e : events->entries()) lines << e.message;
  return lines;
}

QStringList EntryTest::boxTexts() {
  QStringList texts;
  for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
  return texts;
}

}  // namespace qx::main::test

#include "EntryTestSupport.moc"
