// The permission-map run's statements (the retry rule of a statement the server is still busy
// with) and the attach step, which looks at its recorded database file once.
#include "main/startup/tests/EncyTestSupport.h"
#include "main/infrastructure/MainStrings.h"
#include "main/startup/PermMapGen.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "main/infrastructure/AttachDatabase.h"

#include "testsupport/TestEnvironment.h"

#include <QFile>

#include "platform/com/ComError.h"

using namespace qx::main;
using namespace qx::main::test;

namespace {

// An open connection whose executions fail with the errors listed, in turn (0: succeeds).
class FailingConnection : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 State READ State)
 public:
  QList<qint32> failures;
  QString busyText;
  QStringList executed;
  qint32 State() const { return 1; }
  Q_INVOKABLE QVariant Execute(const QString& command, QVariant& records, qint32) {
    executed << command;
    const qint32 failure = failures.value(executed.size() - 1);
    if (failure == 3711) qx::com::raiseError(3711, QStringLiteral("Still executing"), QStringLiteral("ADODB"));
    if (failure == 1) qx::com::raiseError(qx::com::E_FAIL, busyText, QStringLiteral("ADODB"));
    if (failure != 0) qx::com::raiseError(failure, QStringLiteral("Other"), QStringLiteral("ADODB"));
    records = 1;
    return {};
  }
};

}  // namespace

TEST_F(EncyTest, PermMapStatementsRetryWhileTheServerIsBusy) {
  state().gCommandLine = QStringLiteral("-permmapgen ");
  const QString inUse = LocalString(332) + QStringLiteral("PermMapGen");
  const struct {
    const char* name;
    QList<qint32> failures;  // 3711 busy, 1 "in use" text, other: any error
    int executions;
    bool raises;
  } cases[] = {
      {"busy five times, then done", {3711, 3711, 3711, 3711, 3711, 0}, 6, false},
      {"busy six times: gives up", {3711, 3711, 3711, 3711, 3711, 3711, 0}, 6, true},
      {"database in use, then done", {1, 1, 0}, 3, false},
      {"any other error at once", {5, 0}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = qx::com::makePtr<FailingConnection>();
    connection->failures = c.failures;
    connection->busyText = inUse;
    qint32 records = 0;
    bool raised = false;
    try {
      RunPermMapGenSql(connection, QStringLiteral("DROP DATABASE \"PermMapGen\""), records, QStringLiteral("PermMapGen"));
    } catch (const qx::com::ComError& e) {
      raised = true;
      EXPECT_EQ(e.number(), qint32(0x800403E9u));
      EXPECT_EQ(e.source(), QStringLiteral("ConExecute"));
    }
    EXPECT_EQ(raised, c.raises);
    EXPECT_EQ(connection->executed.size(), c.executions);
    if (!c.raises) EXPECT_EQ(records, 1);
  }
}

TEST_F(EncyTest, AttachLooksAtTheRecordedFileOnce) {
  const QString file = qx::test::testRoot() + QStringLiteral("/Encyclopedia.data");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString key = LocalString(55819);
  WriteIni(MainSection(), key, file);
  // No database server is configured on this machine: nothing is attached, and the recorded
  // file is not looked at again.
  EXPECT_TRUE(AttachEncyclopediaDatabase());
  EXPECT_TRUE(GetIni(MainSection(), key, QString()).trimmed().isEmpty());
  EXPECT_TRUE(GetIni(MainSection(), LocalString(55903), QString()).isEmpty());
  EXPECT_TRUE(statusBar.panels.value(1).text.isEmpty());
  // An encyclopedia used before: the attach step leaves the recorded file alone.
  WriteIni(MainSection(), key, file);
  WriteIni(MainSection(), LocalString(55903), QStringLiteral("/used.qxe"));
  EXPECT_TRUE(AttachEncyclopediaDatabase());
  EXPECT_EQ(GetIni(MainSection(), key, QString()), file);
}

#include "test_perm_map.moc"
