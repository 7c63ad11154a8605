#pragma once
// Shared pieces of the process-entry tests: recording engine objects registered under the
// engine's class ids, a stand-in Application class, a main window host that records what
// start-up asks of it, and the marker libraries put into the test's program folder.
#include "main/tests/MainTestSupport.h"
#include "main/startup/MainWindowHost.h"

#include "platform/win/EventLog.h"
#include "platform/com/Object.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <QStringList>

#include <functional>

namespace qx::main::test {

// The main window and splash, as start-up uses them; each call goes into the journal.
class FakeMainWindowHost : public MainWindowHost {
 public:
  explicit FakeMainWindowHost(QStringList* journal) : m_journal(journal) {}
  int failCreate = 0;  // error number CreateMainForm raises; 0: none

  void CreateMainForm() override;
  void UnloadMainForm() override;
  void ShowSplash() override;
  void UnloadSplash() override;

 private:
  QStringList* m_journal;
};

// What the program folder holds of the two marker libraries.
enum class Markers { None, Full, Quiet, Both };
void installMarkers(Markers markers);

class EntryTest : public MainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Logging on, to the folder logFolder.
  void logToFolder();
  QString logText() const;
  // Lines of the event log (quiet runs).
  QStringList eventLines() const;
  // The texts of the message boxes shown, in order.
  static QStringList boxTexts();

  // Error number that creating each object raises (0: none); 429 for the engine objects is
  // made by a factory that gives nothing, as a class that cannot be created.
  int failImf = 0;
  int failApplication = 0;
  int failServices = 0;

  QStringList journal;  // objects created and main-window calls, in order
  qx::com::Ptr<qx::engine::RecordingImfEngine> imf;
  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
  std::shared_ptr<FakeMainWindowHost> host = std::make_shared<FakeMainWindowHost>(&journal);
  QString logFolder;
  std::unique_ptr<qx::win::RecordingEventLog> events;
};

}  // namespace qx::main::test
