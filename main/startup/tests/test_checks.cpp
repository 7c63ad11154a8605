// The resource check (threshold table over a stand-in meter), the encyclopedia lock-count
// check, and the upkeep after a new installation.
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyLockCheck.h"
#include "main/infrastructure/InstallationChange.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/SystemResources.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

#include "testsupport/TestEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>

using namespace qx::main;
using namespace qx::main::test;
using namespace qx::win;

namespace {

class ResourceCheckTest : public MainTest {
 protected:
  void TearDown() override {
    // A test's meter may hold references to that test's locals, as the threshold table's does, so
    // it must be gone before anything can ask it again.
    setResourceMeter({});
    MainTest::TearDown();
  }
};

// Switches the lock check on and reads the log file back, since a difference has to show up both
// in a message box and in the log.
class LockCheckTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    startupSettings().gCheckEncyLocks = true;
    state().gVersionText = VersionText();
    WriteIni(MainSection(), "Log", "Y");
  }
  QString log() const { return readFile(logFileIn(installFolder())); }
};

// Works out the same settings file and dated copy that the upkeep uses, so the tests can prepare
// both files and inspect them afterwards.
class InstallationChangeTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    localFolder = folder(267);
    installPath = folder(260);
    // The file name is appended directly, so the folder text has to end with its separator.
    source = localFolder + LocalString(55832);
    const QDate today = QDate::currentDate();
    // Month and day are not padded: 5 March 2024 gives "qxmodeler 2024-3-5.ini". The date is read
    // once, so the name fits an upkeep that runs on the same day.
    datedCopy = localFolder + QString("qxmodeler %1-%2-%3.ini").arg(today.year()).arg(today.month()).arg(today.day());
  }
  static QString folder(qint32 id) {
    return qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, id, false}).toString();
  }
  void setResetKeys(const QString& value) {
    for (int i = 1; i <= 5; ++i) WriteIni(MainSection(), QString("InstallReset%1").arg(i), value);
  }
  QStringList resetKeys() const {
    QStringList values;
    for (int i = 1; i <= 5; ++i) values << GetIni(MainSection(), QString("InstallReset%1").arg(i), "<none>");
    return values;
  }
  QString localFolder, installPath, source, datedCopy;
};

}  // namespace

// Each limit belongs to its own band. With 1, 5 and 10, a free value of 10 warns but passes, 5
// refuses the command, and 1 refuses it and also unloads. The neighbouring values 11, 6 and 2 fix
// the edges from the other side.
TEST_F(ResourceCheckTest, ThresholdTable) {
  const struct {
    qint16 exit, critical, low;
    qint16 free;
    bool result;
    int style;     // 0: nothing shown
    int firstId;   // first message
    bool unloads;
  } cases[] = {
      {1, 5, 10, 11, true, 0, 0, false},
      {1, 5, 10, 10, true, 48, 35, false},
      {1, 5, 10, 6, true, 48, 35, false},
      {1, 5, 10, 5, false, 16, 33, false},
      {1, 5, 10, 2, false, 16, 33, false},
      {1, 5, 10, 1, false, 16, 33, true},
      {1, 5, 10, 0, false, 16, 33, true},
      {1, 20, 10, 15, false, 16, 33, false},  // Low below Critical: the critical test comes first
      {1, 5, 10, -3, false, 16, 33, true},     // signed comparison
  };
  for (const auto& c : cases) {
    // The boxes and the unload count carry over between rows, so both are cleared before each one.
    MessageBoxService::reset();
    engine->unloads = 0;
    startupSettings().gSystemResourcesExit = c.exit;
    startupSettings().gSystemResourcesCritical = c.critical;
    startupSettings().gSystemResourcesLow = c.low;
    QList<qint16> asked;
    setResourceMeter([&](qint16 kind) {
      asked << kind;
      return c.free;
    });
    EXPECT_EQ(CheckSystemResources(), c.result) << c.free;
    // One check asks the meter exactly once, and for kind 0.
    EXPECT_EQ(asked, QList<qint16>{0});
    EXPECT_EQ(engine->unloads, c.unloads ? 1 : 0) << c.free;
    const QList<MessageBoxRecord> shown = MessageBoxService::recorded();
    // Fatal, because the lines below read shown[0]; it ends the whole test, not just this row.
    ASSERT_EQ(shown.size(), c.style ? 1 : 0) << c.free;
    if (!c.style) continue;
    QStringList lines{LocalString(c.firstId),
                      FormatLocalString(LocalString(34), {QString::number(100 - c.free)})};
    if (c.unloads) lines << FormatLocalString(LocalString(349), {LocalString(55022)});
    EXPECT_EQ(shown[0].request.style, c.style);
    EXPECT_EQ(shown[0].request.text, lines.join("\r\n"));
    // The expected text comes from the same formatting function, so a placeholder left unfilled on
    // both sides would pass the comparison above; this line catches it.
    EXPECT_FALSE(shown[0].request.text.contains("{0}"));
    EXPECT_EQ(shown[0].request.title, ProductTitle());
  }
}

TEST_F(ResourceCheckTest, WithoutTheMeterEveryCommandPasses) {
  startupSettings().gSystemResourcesExit = 100;  // would end the program if a meter answered
  EXPECT_TRUE(CheckSystemResources());
  EXPECT_EQ(GetFreeSystemResources(0), 0);
  EXPECT_EQ(GetGuiResourceCount(0), 0);
  EXPECT_EQ(GetGuiResourceCount(1), 0);
  // A meter that raises counts as no meter: the command passes and the reading is 0. The return
  // type is written out because a body without a return statement would otherwise be deduced as
  // void.
  setResourceMeter([](qint16) -> qint16 { qx::com::raiseError(qx::com::E_FAIL); });
  EXPECT_TRUE(CheckSystemResources());
  EXPECT_EQ(GetFreeSystemResources(2), 0);
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  EXPECT_EQ(engine->unloads, 0);
  // Shows that the kind reaches the meter and its answer comes back unchanged: 40 + 2 = 42.
  setResourceMeter([](qint16 kind) -> qint16 { return qint16(40 + kind); });
  EXPECT_EQ(GetFreeSystemResources(2), 42);
}

TEST_F(LockCheckTest, AnyDifferenceIsShownAndLogged) {
  const struct {
    qint32 before, after;
    bool warned;
  } cases[] = {{2, 2, false}, {2, 3, true}, {2, 1, true}, {0, 0, false}};
  for (const auto& c : cases) {
    MessageBoxService::reset();
    // The engine gives these in turn: the first to RecordEncyLockCount, the second to the
    // verification.
    engine->lockCounts = {c.before, c.after};
    const qint32 before = RecordEncyLockCount();
    EXPECT_EQ(before, c.before);
    VerifyEncyLockCount("AppEvent EncyOpen", before);
    const QList<MessageBoxRecord> shown = MessageBoxService::recorded();
    ASSERT_EQ(shown.size(), c.warned ? 1 : 0);
    if (!c.warned) continue;
    EXPECT_EQ(shown[0].request.text, LocalString(143));
    EXPECT_EQ(shown[0].request.style, 48);
    EXPECT_EQ(shown[0].request.title, ProductTitle() + " - " + LocalString(229));
    // The caller's label must stay out of the text the user sees.
    EXPECT_FALSE(shown[0].request.text.contains("AppEvent"));
  }
  // The log is not cleared between rows, so it holds the lines of both warned rows, {2, 3} and {2,
  // 1}. Each leaves this text twice, which makes 4.
  EXPECT_EQ(log().count(LocalString(229) + " - " + LocalString(143)), 4);  // two boxes, two log lines
}

TEST_F(LockCheckTest, OffMeansNoEngineCallAndTheQuietModeOnlyLogs) {
  startupSettings().gCheckEncyLocks = false;
  // The counts differ on purpose: a check that ran in spite of the switch would show a box.
  engine->lockCounts = {1, 2};
  EXPECT_EQ(RecordEncyLockCount(), 0);
  VerifyEncyLockCount("Macro1", 0);
  EXPECT_FALSE(engine->calls.contains("GetEncyLockCount"));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());

  startupSettings().gCheckEncyLocks = true;
  state().gQuietMode = true;
  // The list is filled afresh for the second half. RecordEncyLockCount runs first, as an argument,
  // and takes the 1; the verification then meets the 2.
  engine->lockCounts = {1, 2};
  VerifyEncyLockCount("Macro1", RecordEncyLockCount());
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  EXPECT_TRUE(log().contains(LocalString(229) + " - " + LocalString(143)));
}

TEST_F(LockCheckTest, ErrorsAreLoggedNeverRaised) {
  engine->failLockCount = true;
  // A failed reading gives 0, the same value as a check that is switched off.
  EXPECT_EQ(RecordEncyLockCount(), 0);
  EXPECT_NO_THROW(VerifyEncyLockCount("Macro1", 0));
  // One line comes from the recording and one from the verification. The failed second reading is
  // not treated as a difference, so no box follows.
  EXPECT_EQ(log().count("Error getting encyclopedia lock count: 53 - File not found: qxdesign"), 2);
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(InstallationChangeTest, NewFolderKeepsADatedCopyEmptiesFiveKeysAndRecordsIt) {
  // With an empty path the last check on "LastInstallFolder" could pass without anything having
  // been recorded.
  ASSERT_FALSE(installPath.isEmpty());
  WriteIni(MainSection(), "Keep", "yes");
  setResetKeys("old");
  WriteIni(MainSection(), "InstallReset3", "");  // empty: not written
  // A copy left by an earlier run on the same day would make the checks below pass or fail for the
  // wrong reason.
  QFile::remove(datedCopy);
  // Read after the last WriteIni, so it holds exactly what the copy has to contain.
  const QByteArray settings = readFile(source).toUtf8();
  ASSERT_FALSE(settings.isEmpty());

  HandleInstallationChange();
  EXPECT_EQ(readFile(datedCopy).toUtf8(), settings);  // the file as it was before the upkeep
  EXPECT_EQ(resetKeys(), QStringList(5, "<none>"));
  EXPECT_EQ(GetIni(MainSection(), "Keep"), "yes");
  EXPECT_EQ(GetIni(MainSection(), "LastInstallFolder"), installPath);

  // Same folder: nothing written, no copy made.
  QFile::remove(datedCopy);
  // The keys get a new value so that a second, unwanted upkeep would show by emptying them.
  setResetKeys("again");
  HandleInstallationChange();
  EXPECT_FALSE(QFile::exists(datedCopy));
  EXPECT_EQ(resetKeys(), QStringList(5, "again"));
}

TEST_F(InstallationChangeTest, CaseCountsAndAMissingFileIsNoError) {
  // The same path in capitals has to count as another folder, so the upkeep runs and then records
  // the path in its true case.
  WriteIni(MainSection(), "LastInstallFolder", installPath.toUpper());
  setResetKeys("x");
  // An older copy of the same day is replaced.
  qx::test::writeTextFile(datedCopy, "older copy");
  HandleInstallationChange();
  EXPECT_NE(readFile(datedCopy), "older copy");
  EXPECT_EQ(resetKeys(), QStringList(5, "<none>"));
  EXPECT_EQ(GetIni(MainSection(), "LastInstallFolder"), installPath);

  // First run with no settings file to copy: the rest still happens.
  WriteIni(MainSection(), "LastInstallFolder", "/elsewhere/");
  setResetKeys("y");
  ASSERT_TRUE(QFile::remove(source));
  // The first half of the test made this copy; it has to go for its absence below to prove
  // anything.
  QFile::remove(datedCopy);
  EXPECT_NO_THROW(HandleInstallationChange());
  EXPECT_FALSE(QFile::exists(datedCopy));
  EXPECT_EQ(resetKeys(), QStringList(5, "<none>"));
  EXPECT_EQ(GetIni(MainSection(), "LastInstallFolder"), installPath);
}
