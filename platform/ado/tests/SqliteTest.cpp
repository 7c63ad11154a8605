// What only the SQLite provider does: files that are missing, not databases, or read-only.
#include "platform/ado/AdoError.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Parameter.h"
#include "platform/ado/Procedure.h"
#include "platform/ado/Recordset.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sqlite3.h>


using namespace qx::ado;

namespace {

// Runs the SQLite provider against database files in the temp directory and against in-memory
// databases. The file tests create a database with Create=True and then open it again without that
// option, since a plain open accepts only a file that is already there. errorNumber turns the
// outcome of an open into a number: 0 when it succeeded, otherwise the number of the ComError,
// whose description is copied out only on failure. Procedure suppliers are not tied to a
// connection, so the test that adds one removes it again.
int errorNumber(const QString& cs, QString* description = nullptr) {
  try {
    Connection::open(cs);
  } catch (const qx::com::ComError& e) {
    if (description) *description = e.description();
    return e.number();
  }
  return 0;
}

TEST(SqliteProvider, OpensOnlyExistingDatabaseFilesUnlessAskedToCreate) {
  const QString file = QDir::tempPath() + QStringLiteral("/new.db");
  QString why;
  // Relies on new.db not being there yet: an existing database would open and give 0. For the same
  // reason this check has to come before the open with Create=True.
  EXPECT_EQ(errorNumber(QStringLiteral("Data Source=") + file, &why), provider::E_FAIL_);
  EXPECT_TRUE(why.contains(file));
  EXPECT_FALSE(QFile::exists(file)) << "a mistyped path must not leave an empty database behind";
  EXPECT_EQ(errorNumber(QStringLiteral("Provider=SQLite;Data Source=")), provider::E_FAIL_);
  // Closed at once, so the plain open below works from the file alone and not beside a live
  // connection.
  Connection::open(QStringLiteral("Data Source=%1;Create=True").arg(file))->Close();
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(errorNumber(QStringLiteral("Data Source=") + file), 0);

  const QString text = QDir::tempPath() + QStringLiteral("/notes.txt");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Has to be non-empty: SQLite takes a zero-length file for a new, empty database, whereas these
  // bytes lack its header and are rejected.
  f.write(QByteArray(4096, 'x'));
  f.close();
  EXPECT_EQ(errorNumber(QStringLiteral("Data Source=") + text), provider::E_FAIL_);
}

// A database file from outside may carry triggers and views of its own: one that calls a
// function with side effects fails the statement that fired it instead of running.
TEST(SqliteProvider, AHostileSchemaRunsNoUnsafeFunction) {
  const QString file = QDir::tempPath() + QStringLiteral("/hostile.db");
  {
    auto setup = Connection::open(QStringLiteral("Data Source=%1;Create=True").arg(file));
    setup->execute(QStringLiteral("CREATE TABLE T (X INTEGER)"));
    setup->execute(QStringLiteral("CREATE TABLE Marks (X)"));
  }
  {
    // Made as a hostile file would be: by a connection of SQLite's own, outside this layer.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
    // Creating the trigger does not run its body. It is stored in the file's schema, so it fires
    // for whichever connection inserts into T later.
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TRIGGER Hostile AFTER INSERT ON T BEGIN INSERT INTO Marks SELECT fts5_source_id(); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  auto c = Connection::open(QStringLiteral("Data Source=") + file);
  // The insert itself is valid; it fails because the trigger it fires fails.
  EXPECT_THROW(c->execute(QStringLiteral("INSERT INTO T VALUES (1)")), qx::com::ComError);
  // Both counts must be zero. SQLite undoes a failed statement as a whole, so neither the
  // trigger's row nor the inserted one remains.
  EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM Marks"))->value(0).toInt(), 0);
  EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM T"))->value(0).toInt(), 0);
}

TEST(SqliteProvider, ReadModeRefusesWrites) {
  const QString file = QDir::tempPath() + QStringLiteral("/ro.db");
  Connection::open(QStringLiteral("Data Source=%1;Create=True").arg(file))
      ->execute(QStringLiteral("CREATE TABLE T (X INTEGER)"));
  auto ro = Connection::open(QStringLiteral("Data Source=%1;Mode=Read").arg(file));
  // Reading first proves that the open succeeded and the table is visible, so the exception below
  // can only come from the write.
  EXPECT_EQ(ro->execute(QStringLiteral("SELECT COUNT(*) FROM T"))->value(0).toInt(), 0);
  EXPECT_THROW(ro->execute(QStringLiteral("INSERT INTO T VALUES (1)")), qx::com::ComError);
}

TEST(SqliteProvider, TableNamesGoThroughAStrictPattern) {
  auto c = Connection::open(QStringLiteral("Data Source=:memory:"));
  c->execute(QStringLiteral("CREATE TABLE Items (X INTEGER)"));
  c->execute(QStringLiteral("INSERT INTO Items VALUES (7)"));
  // With adCmdTable the text is a table name and not SQL. It may be bare or bracketed, and both
  // forms return the table's rows.
  EXPECT_EQ(c->execute(QStringLiteral("Items"), {}, nullptr, adCmdTable)->value(0).toInt(), 7);
  EXPECT_EQ(c->execute(QStringLiteral("[Items]"), {}, nullptr, adCmdTable)->value(0).toInt(), 7);
  try {
    c->execute(QStringLiteral("Items; DROP TABLE Items"), {}, nullptr, adCmdTable);
    // Reached only if the call returns. EXPECT_THROW would not allow the error number to be
    // checked as well.
    ADD_FAILURE();
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), adErrInvalidArgument);
  }
  // The one row is still there, so nothing after the semicolon was run.
  EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM Items"))->value(0).toInt(), 1);
  auto rs = qx::com::makePtr<Recordset>();
  rs->Open(QStringLiteral("Items"), qx::com::toVariant(c));  // a bare name is taken as a table
  EXPECT_EQ(rs->value(0).toInt(), 7);
}

}  // namespace

namespace {

int synchronousOf(Connection& c) { return c.execute(QStringLiteral("PRAGMA synchronous"))->value(0).toInt(); }

// Only a database kept with a write-ahead log lets a connection's commits skip the disk's sync;
// the setting is that connection's own, and what it commits is there for the next reader.
TEST(SqliteProvider, CommitSyncIsRelaxedOnlyForAWriteAheadLog) {
  struct Case {
    const char* name;
    const char* journal;  // null: the file is left in its default mode
    // Both the expected return value of relaxCommitSync and whether the level should drop to 1.
    bool relaxed;
  };
  const Case cases[] = {{"wal.db", "PRAGMA journal_mode = WAL", true},
                        {"rollback.db", nullptr, false},
                        {"truncate.db", "PRAGMA journal_mode = TRUNCATE", false},
                        {":memory:", nullptr, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const bool memory = QLatin1String(k.name) == QLatin1String(":memory:");
    const QString file = memory ? QString::fromLatin1(k.name) : QDir::tempPath() + QLatin1Char('/') + QLatin1String(k.name);
    // A file left by an earlier run would already hold table T, making CREATE TABLE fail, and
    // could still be in write-ahead mode.
    if (!memory) QFile::remove(file);
    auto setup = Connection::open(QStringLiteral("Data Source=%1;Create=True").arg(file));
    // Write-ahead mode is recorded in the database file, so the second connection opened below
    // finds it without setting it again.
    if (k.journal) setup->execute(QString::fromLatin1(k.journal));
    setup->execute(QStringLiteral("CREATE TABLE T (X INTEGER)"));
    const int before = synchronousOf(*setup);

    // Each open of :memory: gives a separate, empty database, so the in-memory case has to go on
    // using the connection that made the table.
    auto c = memory ? setup : Connection::open(QStringLiteral("Data Source=") + file);
    EXPECT_EQ(c->relaxCommitSync(), k.relaxed);
    // With a write-ahead log, NORMAL syncs at checkpoints and not at each commit. Where the call
    // declines, the level must stay as it was.
    EXPECT_EQ(synchronousOf(*c), k.relaxed ? 1 : before);
    c->execute(QStringLiteral("INSERT INTO T VALUES (5)"));
    // Here c and setup are the same connection, and closing it would discard the database, so the
    // checks below make no sense.
    if (memory) continue;
    EXPECT_EQ(synchronousOf(*setup), before) << "another connection keeps its own setting";
    c->Close();
    // Reads through a new connection after the writer has closed: the sum of 5 shows that the
    // commit reached the file.
    EXPECT_EQ(Connection::open(QStringLiteral("Data Source=") + file)
                  ->execute(QStringLiteral("SELECT SUM(X) FROM T"))->value(0).toInt(), 5);
  }
  // Never opened, so it has no journal mode to judge; the call throws instead of returning false.
  auto closed = qx::com::makePtr<Connection>();
  EXPECT_THROW(closed->relaxCommitSync(), qx::com::ComError);
}

TEST(SqliteProvider, StoredProceduresOnlyAsALayerAboveSuppliesThem) {
  auto c = Connection::open(QStringLiteral("Data Source=:memory:"));
  // "dbo.twice": one input, one output (twice the input).
  const int id = addProcedureSupplier([](Connection&, const QString& name) -> std::optional<ProcedureInfo> {
    // Returning nullopt means the name is not this supplier's. Ignoring case is what lets
    // DBO.TWICE match below.
    if (name.compare(QStringLiteral("dbo.twice"), Qt::CaseInsensitive) != 0) return std::nullopt;
    ProcedureInfo info;
    info.name = QStringLiteral("twice");
    // Lists only the procedure's own arguments; the return value is not declared here, though
    // Refresh puts it first.
    info.arguments = {{QStringLiteral("p_in"), adInteger, adParamInput}, {QStringLiteral("p_out"), adInteger, adParamOutput}};
    info.body = [](Connection&, const ProcedureCall& call) {
      ProcedureResult r;
      // Inputs and outputs are counted separately: p_in is input 0 and p_out is output 0, although
      // p_out is the second argument. An input of 21 gives 42.
      r.outputs << call.inputs.value(0).toInt() * 2;
      return r;
    };
    return info;
  });
  // Captures c by reference, so assigning a new connection to c further down changes the one later
  // runs use.
  const auto run = [&](const QString& name) {
    auto cmd = qx::com::makePtr<Command>();
    cmd->setConnection(c);
    cmd->setCommandText(name);
    cmd->setCommandType(adCmdStoredProc);
    const qx::com::Ptr<Parameters> params = cmd->Parameters().ptr<Parameters>();
    params->Refresh();
    // Described in the SQL Server form: the return value first.
    EXPECT_EQ(params->list().size(), 3);
    // EXPECT does not leave the lambda, and ASSERT cannot be used where a value is returned. This
    // return keeps the indexing below within the list.
    if (params->list().size() != 3) return QVariant();
    EXPECT_EQ(params->list()[0]->Direction(), adParamReturnValue);
    // Index 1 is p_in and index 2 is p_out, because the return value takes index 0.
    params->list()[1]->setValue(21);
    cmd->execute({}, nullptr, adExecuteNoRecords);
    // The body sets no return value, so the parameter reports 0.
    EXPECT_EQ(params->list()[0]->Value().toInt(), 0);
    return params->list()[2]->Value();
  };
  EXPECT_EQ(run(QStringLiteral("DBO.TWICE")).toInt(), 42);
  QString why;
  try {
    run(QStringLiteral("dbo.thrice"));
  } catch (const qx::com::ComError& e) {
    why = e.description();
  }
  // If nothing was thrown, the description is still empty and this check fails, so the catch needs
  // no counterpart.
  EXPECT_TRUE(why.contains(QStringLiteral("Could not find stored procedure"))) << why.toStdString();
  removeProcedureSupplier(id);
  // Removed: a fresh connection no longer finds it.
  c = Connection::open(QStringLiteral("Data Source=:memory:"));
  EXPECT_THROW(run(QStringLiteral("dbo.twice")), qx::com::ComError);
}

}  // namespace
