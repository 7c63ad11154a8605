// The usage report: the decision at load (quiet mode, the machine switch, the user's choice,
// the days since the last report), the document's exact bytes sent to a local listener, the
// date written only once the send completes, the stored date's two forms, and the session's
// seconds added at unload.
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/UsageReport.h"

#include "platform/vb/App.h"
#include "platform/win/Registry.h"
#include "platform/win/VbSettings.h"
#include "platform/win/Winsock.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace qx::main::test {
namespace {

// Sockets make progress only while events are processed, so the wait runs the event loop in slices
// of up to 20 ms. The condition is tested before the clock, so one that already holds returns at
// once; after ten seconds the result is false.
bool waitFor(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class UsageTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The listener takes whatever free port the system gives it, so the route can be added only
    // after listen. It leads the report host's port 187 to this local server.
    qx::win::Winsock::addRoute(LocalString(55901), 187, "127.0.0.1", server.serverPort());
  }
  void TearDown() override {
    // Routes belong to the Winsock class, not to a window, and would otherwise carry over into
    // later tests.
    qx::win::Winsock::clearRoutes();
    MainWindowTest::TearDown();
  }
  static QString today(int daysBack = 0) { return QDate::currentDate().addDays(-daysBack).toString("yyyy-MM-dd"); }
  // A failed ASSERT leaves only this helper, not the test that called it.
  static void setMachineSwitch(quint32 value) {
    qx::win::HKEY key = 0;
    ASSERT_EQ(qx::win::RegCreateKey(qx::win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin", &key), 0);
    qx::win::RegSetValueEx(key, "CEPDisable", qx::win::REG_DWORD, qx::win::regDwordData(value));
    qx::win::RegCloseKey(key);
  }
  // Drops the choice, the date and the counters together, so a case starts as on a first run.
  static void clearUsageSettings() { qx::win::DeleteSetting(LocalString(55898)); }
  // True when the loaded window started a connection to the report host.
  bool connecting() const { return form->Winsock()->State() != qx::win::Winsock::sckClosed; }

  QTcpServer server;
};

}  // namespace

// Sending and counting are separate decisions. Quiet mode or machine switch 1 stops both, while a
// user who declined or was never asked is still counted locally but sends nothing. Only the exact
// "T" is consent, and 14 days is the first day a report is due: 13 is too early.
TEST_F(UsageTest, AReportIsDueOnlyWhenAllowedChosenAndFourteenDaysOld) {
  struct Case {
    const char* what;
    bool quiet;
    int machineSwitch;  // -1: no value
    QString cep;        // empty: absent
    QString date;       // empty: absent
    bool sends;
    bool counts;
  };
  const QList<Case> cases = {
      {"opted in, 14 days", false, -1, "T", today(14), true, true},
      {"quiet mode", true, -1, "T", today(14), false, false},
      {"machine switch 1", false, 1, "T", today(14), false, false},
      {"machine switch 0", false, 0, "T", today(14), true, true},
      {"declined", false, -1, "F", today(30), false, true},
      {"lower-case t", false, -1, "t", today(30), false, true},
      {"never asked", false, -1, "", today(30), false, true},
      {"13 days", false, -1, "T", today(13), false, true},
      {"old short date, 14 days", false, -1, "T", QDate::currentDate().addDays(-14).toString("M/d/yyyy"), true, true},
      {"no date", false, -1, "T", "", false, true},
      {"unreadable date", false, -1, "T", "soon", false, true},
  };
  for (const Case& c : cases) {
    clearUsageSettings();
    // Removes the switch of the previous case, so that -1 really means no value.
    qx::win::RegDeleteTree(qx::win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin");
    if (c.machineSwitch >= 0) setMachineSwitch(quint32(c.machineSwitch));
    if (!c.cep.isEmpty()) SaveUsageSetting("Startup", "CEP", c.cep);
    if (!c.date.isEmpty()) SaveUsageSetting("Startup", "CEPDate", c.date);
    // Must be set before loadWindow, because the load makes the decision.
    state().gQuietMode = c.quiet;
    loadWindow();
    EXPECT_EQ(form->CEPDisabled(), c.quiet || c.machineSwitch == 1) << c.what;
    EXPECT_EQ(connecting(), c.sends) << c.what;
    // The settings were cleared, so the first counted load leaves exactly 1. An absent value shows
    // that a disabled programme does not even create the counter.
    EXPECT_EQ(GetUsageSetting("ToolUsage", "AppUse", "<absent>"), c.counts ? "1" : "<absent>") << c.what;
    if (c.sends) EXPECT_EQ(form->Winsock()->RemotePort(), 187);
    // The next case needs a load of its own, since that is where the decision is made.
    delete form.data();
  }
}

TEST_F(UsageTest, TheDocumentCarriesOnlyCountersAndTheIdAndTheDateMovesOnlyWhenItIsSent) {
  SaveUsageSetting("Startup", "CEP", "T");
  SaveUsageSetting("Startup", "CEPID", "12345678");
  SaveUsageSetting("Startup", "CEPDate", today(20));
  SaveUsageSetting("ToolUsage", "251", "4");
  // A value that is not a number must not reach the document; the expected text below has no
  // "note" feature.
  SaveUsageSetting("ToolUsage", "note", "not a count");
  SaveUsageSetting("ToolUsage", "Exp17", "2");
  loadWindow();
  ASSERT_TRUE(connecting());
  EXPECT_EQ(GetUsageSetting("Startup", "CEPDate", ""), today(20)) << "not before the send completes";

  ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  // Sent before the report is read, to show that incoming data neither disturbs the send nor
  // changes the outcome.
  peer->write("a reply that nobody reads\n");
  QByteArray received;
  // The condition collects bytes each time it is polled and ends when the program closes its side,
  // so received then holds the whole document.
  ASSERT_TRUE(waitFor([&] {
    received += peer->readAll();
    return peer->state() == QAbstractSocket::UnconnectedState;
  }));
  const QString version = QString("%1.%2.%3").arg(qx::vb::App::Major()).arg(qx::vb::App::Minor()).arg(qx::vb::App::Revision());
  // AppUse was not stored above: its count of 1 comes from this very load, so the counter is
  // raised before the document is built.
  EXPECT_EQ(QString::fromUtf8(received),
            "<usagedata><product>qx</product><userid>12345678</userid><version>" + version +
                "</version><features><feature name=\"251\" count=\"4\"/><feature name=\"Exp17\" count=\"2\"/>"
                "<feature name=\"AppUse\" count=\"1\"/></features></usagedata>\n");
  // The peer may see the end of the connection before the program has handled its own completion,
  // so the date has to be waited for.
  ASSERT_TRUE(waitFor([&] { return GetUsageSetting("Startup", "CEPDate", "") == today(); }));
  EXPECT_EQ(form->Winsock()->State(), qx::win::Winsock::sckClosed);

  // The counters are totals: a later report carries them again, grown.
  EXPECT_EQ(GetUsageSetting("ToolUsage", "251", ""), "4");
}

TEST_F(UsageTest, AFailedConnectionWritesNoDateSoTheNextLoadTriesAgain) {
  // The port is noted first because a closed server no longer reports it.
  const quint16 port = server.serverPort();
  server.close();
  qx::win::Winsock::addRoute(LocalString(55901), 187, "127.0.0.1", port);
  SaveUsageSetting("Startup", "CEP", "T");
  SaveUsageSetting("Startup", "CEPDate", today(20));
  loadWindow();
  ASSERT_TRUE(waitFor([&] { return form->Winsock()->State() == qx::win::Winsock::sckError; }));
  EXPECT_EQ(GetUsageSetting("Startup", "CEPDate", ""), today(20));
  // The old date of 20 days ago is untouched, so the report remains due.
  EXPECT_TRUE(UsageReportDue(QDate::currentDate()));
}

TEST_F(UsageTest, TheStoredDateIsIsoAndTheOlderShortFormIsStillRead) {
  EXPECT_EQ(UsageDateText(QDate(2026, 3, 5)), "2026-03-05");
  // In the short form the month comes first: "3/5/2026" is 5 March. Surrounding blanks are
  // ignored, and empty, unreadable or impossible text such as month 13 gives a null date instead
  // of an error.
  const QList<std::pair<QString, QDate>> cases = {
      {"2026-03-05", QDate(2026, 3, 5)}, {"3/5/2026", QDate(2026, 3, 5)}, {" 12/31/2025 ", QDate(2025, 12, 31)},
      {"", QDate()},                     {"soon", QDate()},               {"2026-13-40", QDate()}};
  for (const auto& [stored, date] : cases) EXPECT_EQ(ReadUsageDate(stored), date) << stored.toStdString();
}

TEST_F(UsageTest, TheSessionsSecondsAddUpAndAnOverflowLeavesTheValue) {
  struct Case {
    QString before;  // empty: absent
    qint64 seconds;
    QString after;
  };
  // The total is held to the 32-bit signed range: 2147483640 + 7 just reaches the limit, and one
  // second more leaves the stored value as it was. Text that is not a number is also left alone.
  const QList<Case> cases = {{"", 5, "5"},
                             {"10", 5, "15"},
                             {"2147483640", 7, "2147483647"},
                             {"2147483647", 1, "2147483647"},
                             {"lots", 5, "lots"}};
  for (const Case& c : cases) {
    clearUsageSettings();
    if (!c.before.isEmpty()) SaveUsageSetting("ToolUsage", "AppTime", c.before);
    AddSecondsToAppTime(c.seconds);
    EXPECT_EQ(GetUsageSetting("ToolUsage", "AppTime", ""), c.after) << c.before.toStdString();
  }

  // The unload adds this run's time; with the programme disabled nothing is added.
  clearUsageSettings();
  state().gStartupDone = true;
  loadWindow();
  EXPECT_TRUE(closeWindow());
  bool number = false;
  // "<absent>" would convert to 0 and pass this limit, so the check of number below is what proves
  // that a time was written.
  EXPECT_LT(GetUsageSetting("ToolUsage", "AppTime", "<absent>").toInt(&number), 600);
  EXPECT_TRUE(number);
  clearUsageSettings();
  // Set before the load, like a quiet start, so that neither load nor unload may create the value.
  state().gQuietMode = true;
  loadWindow();
  EXPECT_TRUE(closeWindow());
  EXPECT_EQ(GetUsageSetting("ToolUsage", "AppTime", "<absent>"), "<absent>");
}

}  // namespace qx::main::test
