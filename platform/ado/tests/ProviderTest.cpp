// Behaviour that both engines share: value round trips, transactions, errors, cursors, updates
// through recordsets, chunks, commands with parameters, late-bound use and the members not
// offered. Built twice: in ado_tests for SQLite and in ado_pg_tests for PostgreSQL.
#include "platform/ado/tests/TestDatabase.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Variant.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Errors.h"
#include "platform/ado/Field.h"
#include "platform/ado/Parameter.h"
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRandomGenerator>

#include <functional>

using namespace qx::ado;
using namespace qx::ado::test;
using qx::com::ComError;
using qx::com::Ptr;

namespace {

// Runs f and returns a copy of the ComError it raises. When nothing is raised the result has
// number 0 and the text "no error", so a comparison with an expected number fails instead of
// passing unnoticed.
template <class F>
ComError errorOf(F&& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e;
  }
  return ComError(0, QStringLiteral("no error"));
}

// Runs each test body against the engine given as parameter, with a database and an open
// connection of its own. conn is declared after db and is therefore released before it.
class ProviderTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // Only the PostgreSQL run needs a server. When the macro skips, it returns from SetUp before a
    // database is made, and the test body does not run.
    if (GetParam() == Engine::PostgreSQL) QX_REQUIRE_PG();
    db = std::make_unique<TestDatabase>(GetParam());
    ASSERT_TRUE(db->ok()) << db->error().toStdString();
    conn = Connection::open(db->connectionString());
  }

  void exec(const QString& sql, const QVariantList& values = {}) { conn->execute(sql, values); }

  // Gives the first column of the first row. It expects a row: on an empty result value() raises
  // adErrNoCurrentRecord, which fails the calling test.
  QVariant scalar(const QString& sql, const QVariantList& values = {}) {
    Ptr<Recordset> rs = conn->execute(sql, values);
    return rs->value(0);
  }

  bool pg() const { return GetParam() == Engine::PostgreSQL; }

  std::unique_ptr<TestDatabase> db;
  Ptr<Connection> conn;
};

// The fixed seed gives the same bytes in every run, so a failure can be repeated and two calls
// with the same length can be compared.
QByteArray randomBytes(int n) {
  QByteArray b(n, '\0');
  QRandomGenerator rng(7);
  for (char& c : b) c = char(rng.bounded(256));
  return b;
}

// ---- values -----------------------------------------------------------------------------------

TEST_P(ProviderTest, EveryFieldTypeRoundTripsWithItsType) {
  // The placeholders take the column types that the engines spell differently; db->type() supplies
  // the name for the current engine.
  exec(QStringLiteral("CREATE TABLE Items (Id INTEGER PRIMARY KEY, Name VARCHAR(50), Memo TEXT, Num INTEGER, "
                      "Big BIGINT, Amount %1, Stamp %2, Flag %3, Data %4)")
           .arg(db->type("double"), db->type("timestamp"), db->type("boolean"), db->type("binary")));
  struct Row {
    QVariantList values;
  };
  const QVariant null = qx::com::null();
  // The values sit at the edges of their types: 5000000000 does not fit into 32 bits, the first
  // blob starts with a zero byte and so needs its explicit length, the time has milliseconds, and
  // 1899-12-30 is day zero of OLE dates. The last row is NULL except for its key.
  const QList<QVariantList> rows = {
      {1, QStringLiteral("plain"), QStringLiteral("memo"), 42, qlonglong(5000000000LL), 1.5,
       QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9, 123)), true, QByteArray("\x00\x01\xff", 3)},
      {2, QStringLiteral("Ünïcödé ‘q’ 'x' \"y\"; --"), QString(20000, QLatin1Char('m')), -7, qlonglong(-1), -2.25e-10,
       QDateTime(QDate(1899, 12, 30), QTime(0, 0)), false, randomBytes(70000)},
      {3, null, null, null, null, null, null, null, null},
  };
  for (const QVariantList& r : rows)
    exec(QStringLiteral("INSERT INTO Items VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"), r);

  // Both lists follow the column order of the table, as the loops below use one index for the
  // declared type, the C++ type and the value.
  const QList<DataType> types = {adInteger, adVarWChar, adLongVarWChar, adInteger, adBigInt,
                                 adDouble,  adDBTimeStamp, adBoolean, adLongVarBinary};
  const QList<QMetaType> metaTypes = {
      QMetaType::fromType<int>(),       QMetaType::fromType<QString>(),   QMetaType::fromType<QString>(),
      QMetaType::fromType<int>(),       QMetaType::fromType<qlonglong>(), QMetaType::fromType<double>(),
      QMetaType::fromType<QDateTime>(), QMetaType::fromType<bool>(),      QMetaType::fromType<QByteArray>()};

  // Read once streaming (forward-only) and once from a snapshot (static cursor).
  for (const qint32 cursor : {adOpenForwardOnly, adOpenStatic}) {
    SCOPED_TRACE(cursor);
    auto rs = qx::com::makePtr<Recordset>();
    // The same rows are expected from both cursors, so a conversion that exists only in the
    // streaming or only in the snapshot path shows up here.
    rs->Open(QStringLiteral("SELECT * FROM Items ORDER BY Id"), qx::com::toVariant(conn), cursor);
    ASSERT_EQ(rs->fieldCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(rs->column(i).type, types[i]) << rs->column(i).name.toStdString();
    EXPECT_EQ(rs->column(1).definedSize, 50);
    for (const QVariantList& expected : rows) {
      ASSERT_FALSE(rs->isEOF());
      for (int i = 0; i < 9; ++i) {
        const QVariant v = rs->value(i);
        // NULL is compared on its own, since the type check below holds only for real values; a
        // NULL has no column type to show.
        if (qx::com::isNull(expected[i])) {
          EXPECT_TRUE(qx::com::isNull(v)) << "column " << i;
          continue;
        }
        // The type is checked separately because QVariant's == converts between number types: 42
        // held as qlonglong would equal 42 held as int.
        EXPECT_EQ(v.metaType(), metaTypes[i]) << "column " << i;
        EXPECT_EQ(v, expected[i]) << "column " << i;
      }
      rs->MoveNext();
    }
    // As many moves as there are expected rows must end exactly at EOF, so surplus rows are
    // noticed too.
    EXPECT_TRUE(rs->isEOF());
  }
}

TEST_P(ProviderTest, ValuesReachTheDatabaseOnlyAsBoundParameters) {
  exec(QStringLiteral("CREATE TABLE Notes (Txt VARCHAR(100))"));
  // Pasted into the statement, this text would close the string literal and drop the table. As a
  // bound value it comes back letter for letter, and the table is still there with its single row.
  const QString hostile = QStringLiteral("x'); DROP TABLE Notes; --");
  auto cmd = qx::com::makePtr<Command>();
  cmd->setConnection(conn);
  cmd->setCommandText(QStringLiteral("INSERT INTO Notes (Txt) VALUES (?)"));
  cmd->execute({hostile});
  EXPECT_EQ(scalar(QStringLiteral("SELECT Txt FROM Notes")).toString(), hostile);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Notes")).toInt(), 1);
}

// ---- transactions and errors ------------------------------------------------------------------

TEST_P(ProviderTest, RolledBackTransactionLeavesNothingAndTransactionsDoNotNest) {
  exec(QStringLiteral("CREATE TABLE T (Id INTEGER)"));
  // BeginTrans returns the nesting level, which is 1 for the outermost transaction.
  EXPECT_EQ(conn->BeginTrans(), 1);
  exec(QStringLiteral("INSERT INTO T VALUES (1)"));
  conn->RollbackTrans();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);

  conn->BeginTrans();
  exec(QStringLiteral("INSERT INTO T VALUES (2)"));
  // Neither the refused second BeginTrans nor the refused Close may end the running transaction:
  // the commit below still succeeds. The count is then 1, because row 1 was rolled back and row 2
  // was kept.
  EXPECT_EQ(errorOf([&] { conn->BeginTrans(); }).number(), provider::XACT_E_XTIONEXISTS);
  EXPECT_EQ(errorOf([&] { conn->Close(); }).number(), adErrInTransaction);
  conn->CommitTrans();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
  EXPECT_EQ(errorOf([&] { conn->CommitTrans(); }).number(), provider::XACT_E_NOTRANSACTION);
  EXPECT_EQ(errorOf([&] { conn->RollbackTrans(); }).number(), provider::XACT_E_NOTRANSACTION);
}

TEST_P(ProviderTest, ReleasedConnectionRollsItsOpenTransactionBack) {
  exec(QStringLiteral("CREATE TABLE T (Id INTEGER)"));
  {
    // This is the only reference to the second connection, so the end of the block releases it
    // with its transaction still open. conn, a separate connection, must then see an empty table.
    Ptr<Connection> other = Connection::open(db->connectionString());
    other->BeginTrans();
    other->execute(QStringLiteral("INSERT INTO T VALUES (1)"));
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
}

TEST_P(ProviderTest, FailedStatementGivesTheProviderErrorWithItsMessage) {
  const ComError e = errorOf([&] { conn->execute(QStringLiteral("SELECT * FROM NoSuchTable")); });
  EXPECT_EQ(e.number(), provider::DB_E_ERRORSINCOMMAND);
  // Compared without case because PostgreSQL folds an unquoted name to lower case in its message,
  // while SQLite repeats it as written.
  EXPECT_TRUE(e.description().contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive)) << e.what();
  EXPECT_EQ(e.source(), pg() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
  Ptr<Errors> errors = qx::com::toPtr<Errors>(qx::com::toVariant(conn->Errors()));
  ASSERT_EQ(errors->Count(), 1);
  // The late-bound way to the collection must show the same single error as the typed call above.
  EXPECT_EQ(qx::com::get(conn.get(), "Errors").value<qx::com::ObjectRef>().ptr<Errors>()->Count(), 1);

  exec(QStringLiteral("CREATE TABLE K (Id INTEGER PRIMARY KEY)"));
  exec(QStringLiteral("INSERT INTO K VALUES (1)"));
  // A duplicate key has a number of its own, so callers can tell it from a statement that is wrong
  // in itself.
  EXPECT_EQ(errorOf([&] { exec(QStringLiteral("INSERT INTO K VALUES (1)")); }).number(),
            provider::DB_E_INTEGRITYVIOLATION);
  // The next statement starts with an empty Errors collection.
  exec(QStringLiteral("INSERT INTO K VALUES (2)"));
  // errors was fetched before these statements ran. That it is now empty shows that it follows the
  // connection and is not a copy of the first failure.
  EXPECT_EQ(errors->Count(), 0);
}

TEST_P(ProviderTest, ClosedObjectsRaiseAdoErrors) {
  auto rs = qx::com::makePtr<Recordset>();
  EXPECT_EQ(errorOf([&] { rs->MoveNext(); }).number(), adErrObjectClosed);
  // Opening without any connection and opening on a closed one both give adErrInvalidConnection,
  // whereas executing directly on a closed connection gives adErrObjectClosed.
  EXPECT_EQ(errorOf([&] { rs->Open(QStringLiteral("SELECT 1")); }).number(), adErrInvalidConnection);
  auto closed = qx::com::makePtr<Connection>();
  EXPECT_EQ(errorOf([&] { closed->execute(QStringLiteral("SELECT 1")); }).number(), adErrObjectClosed);
  EXPECT_EQ(errorOf([&] { rs->Open(QStringLiteral("SELECT 1"), qx::com::toVariant(closed)); }).number(),
            adErrInvalidConnection);
  // SetUp has already opened conn, so a second Open is refused. It stays open, as the Close that
  // follows succeeds, and only the Close after that one fails.
  EXPECT_EQ(errorOf([&] { conn->Open(); }).number(), adErrObjectOpen);
  conn->Close();
  EXPECT_EQ(errorOf([&] { conn->Close(); }).number(), adErrObjectClosed);
}

// ---- cursors ------------------------------------------------------------------------------------

TEST_P(ProviderTest, CursorsKeepAdoPositionRules) {
  exec(QStringLiteral("CREATE TABLE N (Id INTEGER)"));
  for (int i = 1; i <= 3; ++i) exec(QStringLiteral("INSERT INTO N VALUES (?)"), {i});
  const QString sql = QStringLiteral("SELECT Id FROM N ORDER BY Id");

  // Forward-only: unknown count, no way back, MoveFirst runs the query again.
  Ptr<Recordset> fwd = conn->execute(sql);
  // A streaming recordset does not know its length and answers -1. It already stands on its first
  // record, so BOF is false.
  EXPECT_EQ(fwd->RecordCount(), -1);
  EXPECT_FALSE(fwd->isBOF());
  fwd->MoveFirst();  // already there
  fwd->MoveNext();
  EXPECT_EQ(fwd->value(0).toInt(), 2);
  EXPECT_EQ(errorOf([&] { fwd->MovePrevious(); }).number(), provider::DB_E_CANTFETCHBACKWARDS);
  fwd->MoveFirst();
  EXPECT_EQ(fwd->value(0).toInt(), 1);
  // Move counts from the current record: two steps on from record 1 is record 3.
  fwd->Move(2);
  EXPECT_EQ(fwd->value(0).toInt(), 3);
  fwd->MoveNext();
  EXPECT_TRUE(fwd->isEOF());
  // Stepping from the last record to EOF is allowed. Reading there, or moving on once more, raises
  // an error.
  EXPECT_EQ(errorOf([&] { fwd->value(0); }).number(), adErrNoCurrentRecord);
  EXPECT_EQ(errorOf([&] { fwd->MoveNext(); }).number(), adErrNoCurrentRecord);

  // Static: every move, positions and the count.
  auto st = qx::com::makePtr<Recordset>();
  st->Open(sql, qx::com::toVariant(conn), adOpenStatic);
  EXPECT_EQ(st->RecordCount(), 3);
  st->MoveLast();
  EXPECT_EQ(st->value(0).toInt(), 3);
  EXPECT_EQ(st->AbsolutePosition(), 3);
  // From position 3 the moves lead to 2, to 1 and then before the first record, where
  // AbsolutePosition gives the marker adPosBOF. A fourth move back is an error.
  st->MovePrevious();
  st->MovePrevious();
  st->MovePrevious();
  EXPECT_TRUE(st->isBOF());
  EXPECT_EQ(st->AbsolutePosition(), adPosBOF);
  EXPECT_EQ(errorOf([&] { st->MovePrevious(); }).number(), adErrNoCurrentRecord);
  st->setAbsolutePosition(2);
  EXPECT_EQ(st->value(QStringLiteral("ID")).toInt(), 2);  // names without case

  // Empty: BOF and EOF at once; MoveFirst has no record to go to.
  for (const qint32 cursor : {adOpenForwardOnly, adOpenStatic}) {
    auto empty = qx::com::makePtr<Recordset>();
    empty->Open(QStringLiteral("SELECT Id FROM N WHERE Id > 10"), qx::com::toVariant(conn), cursor);
    // With no rows both ends are true at once, which is why callers can test for an empty result
    // without moving.
    EXPECT_TRUE(empty->isBOF() && empty->isEOF());
    EXPECT_EQ(errorOf([&] { empty->MoveFirst(); }).number(), adErrNoCurrentRecord);
  }

  // A statement without rows gives a closed recordset.
  qint64 affected = 0;
  // Only the ids 2 and 3 are above 1, so 2 rows are affected. The count arrives through the
  // pointer, as the returned recordset is closed and cannot be asked.
  Ptr<Recordset> none = conn->execute(QStringLiteral("UPDATE N SET Id = Id + 10 WHERE Id > 1"), {}, &affected);
  EXPECT_EQ(none->State(), adStateClosed);
  EXPECT_EQ(affected, 2);
  EXPECT_EQ(errorOf([&] { none->isEOF(); }).number(), adErrObjectClosed);
}

// ---- updating through a recordset ------------------------------------------------------------------

TEST_P(ProviderTest, AddNewUpdateAndDeleteWriteOneRowEach) {
  // The test does not set Id. PostgreSQL fills it from the SERIAL sequence, SQLite because an
  // INTEGER PRIMARY KEY is its row id.
  exec(QStringLiteral("CREATE TABLE People (Id %1, Name VARCHAR(40), Age INTEGER)")
           .arg(pg() ? QStringLiteral("SERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY")));
  auto rs = qx::com::makePtr<Recordset>();
  // The optimistic lock makes the recordset writable; the one that conn->execute() returns further
  // down refuses changes.
  rs->Open(QStringLiteral("SELECT Id, Name, Age FROM People ORDER BY Id"), qx::com::toVariant(conn), adOpenKeyset,
           adLockOptimistic);
  rs->AddNew();
  EXPECT_EQ(rs->EditMode(), adEditAdd);
  rs->setValue(u"Name", QStringLiteral("Ann"));
  rs->setValue(u"Age", QStringLiteral("31"));  // converted as VB converts
  rs->Update();
  // The key is made by the database during the insert, so Update() has to fetch it back into the
  // current row. A later edit could not address the row without it.
  EXPECT_GT(rs->value(u"Id").toInt(), 0) << "the generated key comes back";
  EXPECT_EQ(rs->value(u"Age"), QVariant(31));
  // With arrays of names and values, AddNew writes the row at once; no Update() follows, and the
  // count is already 2.
  rs->AddNew(QVariant::fromValue(qx::com::SafeArray({QStringLiteral("Name"), QStringLiteral("Age")})),
             QVariant::fromValue(qx::com::SafeArray({QStringLiteral("Bob"), 40})));
  EXPECT_EQ(rs->RecordCount(), 2);

  // An edit is written when the recordset moves on.
  rs->MoveFirst();
  rs->setValue(u"Age", 32);
  EXPECT_EQ(rs->EditMode(), adEditInProgress);
  // Column 2 is Age. While the edit is pending, originalValue() still gives 31 although the new
  // value is 32.
  EXPECT_EQ(rs->originalValue(2), QVariant(31));
  rs->MoveNext();
  EXPECT_EQ(scalar(QStringLiteral("SELECT Age FROM People WHERE Name = ?"), {QStringLiteral("Ann")}).toInt(), 32);

  // A cancelled new row is not written.
  rs->AddNew();
  rs->setValue(u"Name", QStringLiteral("Ghost"));
  rs->CancelUpdate();
  // After the cancel the record that was current before AddNew is current again, which is Bob's.
  EXPECT_EQ(rs->value(u"Name").toString(), QStringLiteral("Bob"));

  rs->MoveFirst();
  // The deleted row stays the current position but can no longer be read, although the count has
  // already dropped to 1. Only a move leads to the next record, Bob's.
  rs->Delete();
  EXPECT_EQ(errorOf([&] { rs->value(0); }).number(), adErrNoCurrentRecord);
  EXPECT_EQ(rs->RecordCount(), 1);
  rs->MoveNext();
  EXPECT_EQ(rs->value(u"Name").toString(), QStringLiteral("Bob"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM People")).toInt(), 1);

  EXPECT_EQ(errorOf([&] { rs->setValue(u"Age", QStringLiteral("old")); }).number(), adErrDataConversion);
  // Moving on writes a pending edit, so the failed one is cleared before MoveFirst.
  rs->CancelUpdate();

  // VB's rs("Age") = 50 and rs.Fields("Name") = "Bo", late-bound.
  rs->MoveFirst();
  // An empty member name reaches the default member. The column name goes along as the index, and
  // the value comes before it in the argument list.
  qx::com::put(rs.get(), {}, 50, {QStringLiteral("Age")});
  qx::com::put(qx::com::get(rs.get(), "Fields"), {}, QStringLiteral("Bo"), {QStringLiteral("Name")});
  qx::com::call(rs.get(), "Update");
  EXPECT_EQ(scalar(QStringLiteral("SELECT Age FROM People WHERE Name = 'Bo'")).toInt(), 50);

  // An expression is not a column of the table, whatever its name.
  auto expr = qx::com::makePtr<Recordset>();
  expr->Open(QStringLiteral("SELECT Name, Age + 1 AS Age FROM People"), qx::com::toVariant(conn), adOpenStatic,
             adLockOptimistic);
  // The refusal belongs to the column and not to the recordset: Name, which comes straight from
  // the table, can still be changed.
  EXPECT_EQ(errorOf([&] { expr->setValue(u"Age", 1); }).number(), adErrFeatureNotAvailable);
  expr->setValue(u"Name", QStringLiteral("Bobby"));
  expr->Update();
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM People")).toString(), QStringLiteral("Bobby"));
  // The recordset showed Age as 51. The stored 50 proves that updating Name did not write the
  // computed value back.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Age FROM People")).toInt(), 50);

  // Read-only recordsets and rows of several tables cannot be changed.
  Ptr<Recordset> ro = conn->execute(QStringLiteral("SELECT Id, Name FROM People"));
  EXPECT_EQ(errorOf([&] { ro->setValue(1, QStringLiteral("x")); }).number(), adErrFeatureNotAvailable);
  auto joined = qx::com::makePtr<Recordset>();
  // Name comes from one of two table references here, so there is no single row to write to, even
  // though both refer to the same table.
  joined->Open(QStringLiteral("SELECT a.Name FROM People a, People b"), qx::com::toVariant(conn), adOpenStatic,
               adLockOptimistic);
  EXPECT_EQ(errorOf([&] { joined->setValue(0, QStringLiteral("x")); }).number(), adErrFeatureNotAvailable);
}

TEST_P(ProviderTest, RowsWithoutKeyAreChangedOnlyWhenExactlyOneMatches) {
  exec(QStringLiteral("CREATE TABLE Loose (Name VARCHAR(20), Qty INTEGER)"));
  // The table has no key, so a row can only be recognised by its values, and the two "a" rows
  // cannot be told apart.
  for (const auto& [name, qty] : {std::pair{"a", 1}, {"a", 1}, {"b", 2}})
    exec(QStringLiteral("INSERT INTO Loose VALUES (?, ?)"), {QString::fromLatin1(name), qty});
  auto rs = qx::com::makePtr<Recordset>();
  rs->Open(QStringLiteral("SELECT Name, Qty FROM Loose ORDER BY Name"), qx::com::toVariant(conn), adOpenStatic,
           adLockOptimistic);

  // Two identical rows: the change would hit both, so it is undone and refused.
  rs->setValue(u"Qty", 5);
  EXPECT_EQ(errorOf([&] { rs->Update(); }).number(), provider::E_FAIL_);
  // Neither of the equal rows may keep the 5: refusing is not enough if the statement has already
  // changed both.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Loose WHERE Qty = 5")).toInt(), 0);
  // The refused edit is still pending. Without the cancel, MoveLast would try to write it again.
  rs->CancelUpdate();

  // A row changed by someone else since it was read is not found.
  Connection::open(db->connectionString())->execute(QStringLiteral("UPDATE Loose SET Qty = 9 WHERE Name = 'b'"));
  // The snapshot still shows b with 2 while the table has 9. Looking for a row with b and 2 finds
  // none, so the update fails and the other connection's 9 is kept.
  rs->MoveLast();
  rs->setValue(u"Qty", 3);
  EXPECT_EQ(errorOf([&] { rs->Update(); }).number(), provider::DB_E_CANTUPDATEROW);
  rs->CancelUpdate();
  EXPECT_EQ(scalar(QStringLiteral("SELECT Qty FROM Loose WHERE Name = 'b'")).toInt(), 9);
}

// ---- chunks ---------------------------------------------------------------------------------------

TEST_P(ProviderTest, LongValuesAreReadAndWrittenInChunks) {
  exec(QStringLiteral("CREATE TABLE Files (Name VARCHAR(40) PRIMARY KEY, Data %1, Txt TEXT)").arg(db->type("binary")));
  const QByteArray blob = randomBytes(40000);
  exec(QStringLiteral("INSERT INTO Files VALUES (?, ?, ?)"), {QStringLiteral("a.bin"), blob, QString(20, 'z')});
  auto rs = qx::com::makePtr<Recordset>();
  rs->Open(QStringLiteral("SELECT * FROM Files"), qx::com::toVariant(conn), adOpenKeyset, adLockOptimistic);
  // The field is asked for as "data" although the column was created as Data: names match without
  // case.
  Ptr<Field> data = qx::com::toPtr<Field>(qx::com::call(rs.get(), "Fields", {QStringLiteral("data")}));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->ActualSize(), 40000);
  EXPECT_TRUE(data->Attributes() & adFldLong);
  QByteArray joined;
  QList<int> sizes;
  // Each call goes on where the previous one stopped, and Null marks the end. 40000 bytes give two
  // pieces of 16384 and a rest of 7232.
  for (QVariant piece = data->GetChunk(16384); !qx::com::isNull(piece); piece = data->GetChunk(16384)) {
    sizes << int(piece.toByteArray().size());
    joined += piece.toByteArray();
  }
  EXPECT_EQ(sizes, (QList<int>{16384, 16384, 7232}));
  EXPECT_EQ(joined, blob);
  Ptr<Field> txt = qx::com::toPtr<Field>(qx::com::call(rs.get(), "Fields", {QStringLiteral("Txt")}));
  // Txt starts at its own beginning although Data has been read to the end, so the position is
  // kept per field. Its 20 characters come as 15 and then 5.
  EXPECT_EQ(txt->GetChunk(15).toString(), QString(15, 'z'));
  EXPECT_EQ(txt->GetChunk(15).toString(), QString(5, 'z'));

  // The first appended piece replaces the value, the next ones add to it.
  data->AppendChunk(QByteArray("abc"));
  data->AppendChunk(QByteArray("def"));
  rs->Update();
  // Nothing of the 40000 old bytes may remain: the two appended pieces are the whole new value,
  // stored by Update().
  EXPECT_EQ(scalar(QStringLiteral("SELECT Data FROM Files")).toByteArray(), QByteArray("abcdef"));
}

// ---- commands ---------------------------------------------------------------------------------------

TEST_P(ProviderTest, CommandParametersAreConvertedToTheirTypes) {
  exec(QStringLiteral("CREATE TABLE P (Id INTEGER, Name VARCHAR(20), At %1)").arg(db->type("timestamp")));
  auto cmd = qx::com::makePtr<Command>();
  qx::com::put(cmd.get(), "ActiveConnection", qx::com::toVariant(conn));
  qx::com::put(cmd.get(), "CommandText", QStringLiteral("INSERT INTO P VALUES (?, ?, ?)"));
  // The values deliberately have other types than their parameters: text with blanks for an
  // integer, a number for a string, and text without seconds for a timestamp. Read back below they
  // are 12, "3.5" and 14:05:00.
  QVariant id = qx::com::call(cmd.get(), "CreateParameter", {QStringLiteral("id"), int(adInteger), int(adParamInput), 0,
                                                             QStringLiteral(" 12 ")});
  QVariant name = qx::com::call(cmd.get(), "CreateParameter", {QStringLiteral("name"), int(adVarWChar),
                                                               int(adParamInput), 20, 3.5});
  QVariant at = qx::com::call(cmd.get(), "CreateParameter", {QStringLiteral("at"), int(adDBTimeStamp),
                                                             int(adParamInput), 0, QStringLiteral("2024-03-05 14:05")});
  QVariant parameters = qx::com::get(cmd.get(), "Parameters");
  // CreateParameter only makes the object; it takes part once it is appended. The order matches
  // the question marks in the statement.
  for (const QVariant& p : {id, name, at}) qx::com::call(parameters, "Append", {p});
  QVariant affected;
  // byRef lets the late-bound call write the number of affected rows into the caller's variable.
  qx::com::call(cmd.get(), "Execute", {qx::com::byRef(affected)});
  EXPECT_EQ(affected.toInt(), 1);
  Ptr<Recordset> rs = conn->execute(QStringLiteral("SELECT Id, Name, At FROM P"));
  EXPECT_EQ(rs->value(0), QVariant(12));
  EXPECT_EQ(rs->value(1), QVariant(QStringLiteral("3.5")));
  EXPECT_EQ(rs->value(2), QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 5))));

  // By name, without case and without the "@".
  qx::com::put(qx::com::call(parameters, "Item", {QStringLiteral("@ID")}), "Value", QStringLiteral("twelve"));
  // Assigning "twelve" to the integer parameter is outside the checked call, so the conversion
  // error is expected when the command runs.
  EXPECT_EQ(errorOf([&] { cmd->execute(); }).number(), adErrDataConversion);

  auto two = qx::com::makePtr<Command>();
  two->setConnection(conn);
  two->setCommandText(QStringLiteral("SELECT Id FROM P WHERE Id = ? AND Name = ?"));
  // The statement has two markers and gets one value. The missing one is reported and not filled
  // in as NULL.
  EXPECT_EQ(errorOf([&] { two->execute({12}); }).number(), provider::DB_E_PARAMNOTOPTIONAL);
  EXPECT_EQ(two->execute({12, QStringLiteral("3.5")})->value(0), QVariant(12));

  // A recordset opened on a command takes the command's connection and parameters.
  auto sel = qx::com::makePtr<Command>();
  sel->setConnection(conn);
  sel->setCommandText(QStringLiteral("SELECT Name FROM P WHERE Id = ?"));
  qx::com::call(sel->Parameters(), "Append",
                {sel->CreateParameter(QStringLiteral("id"), int(adInteger), int(adParamInput), 0, 12)});
  auto rs2 = qx::com::makePtr<Recordset>();
  // The connection argument is left empty, because the command brings its own. Giving both is
  // refused below, even when it is the same connection.
  rs2->Open(qx::com::toVariant(sel), QVariant(), adOpenStatic);
  EXPECT_EQ(rs2->RecordCount(), 1);
  EXPECT_EQ(rs2->Source().toString(), sel->CommandText());
  auto rs3 = qx::com::makePtr<Recordset>();
  EXPECT_EQ(errorOf([&] { rs3->Open(qx::com::toVariant(sel), qx::com::toVariant(conn)); }).number(),
            adErrBoundToCommand);
}

// ---- late binding ---------------------------------------------------------------------------------------

TEST_P(ProviderTest, ObjectsAnswerByMemberNameThroughTheClassRegistry) {
  exec(QStringLiteral("CREATE TABLE QXProperties (Name VARCHAR(40), Value VARCHAR(40))"));
  exec(QStringLiteral("INSERT INTO QXProperties VALUES ('Professional', '1')"));
  // The class name is given in lower case and still has to be found, as COM class names ignore
  // case.
  Ptr<qx::com::Object> cn = qx::com::createObject(QStringLiteral("adodb.connection"));
  qx::com::put(cn, "ConnectionString", db->connectionString());
  qx::com::call(cn, "Open", {QString(), QString(), QString(), -1});
  EXPECT_EQ(qx::com::get(cn, "State").toInt(), adStateOpen);

  Ptr<qx::com::Object> rs = qx::com::createObject(QStringLiteral("ADODB.Recordset"));
  qx::com::call(rs, "Open", {QStringLiteral("SELECT * FROM QXProperties WHERE Name = 'Professional'"),
                             qx::com::toVariant(cn), int(adOpenForwardOnly), int(adLockReadOnly), int(adCmdText)});
  EXPECT_FALSE(qx::com::get(rs, "EOF").toBool());
  EXPECT_FALSE(qx::com::get(rs, "BOF").toBool());
  // rs("Value") is rs.Fields("Value"); the field's default member is its Value.
  const QVariant field = qx::com::call(rs, {}, {QStringLiteral("VALUE")});
  EXPECT_EQ(qx::com::get(field, {}).toString(), QStringLiteral("1"));
  // Lower-cased for the comparison because PostgreSQL reports the unquoted column as name and
  // SQLite as Name.
  EXPECT_EQ(qx::com::get(qx::com::call(qx::com::get(rs, "Fields"), "Item", {0}), "Name").toString().toLower(),
            QStringLiteral("name"));
  EXPECT_EQ(errorOf([&] { qx::com::call(rs, "Fields", {QStringLiteral("Nope")}); }).number(), adErrItemNotFound);
  qx::com::call(rs, "MoveNext");
  EXPECT_TRUE(qx::com::get(rs, "EOF").toBool());
  qx::com::call(rs, "Close");

  QVariant affected;
  QVariant none = qx::com::call(cn, "Execute", {QStringLiteral("UPDATE QXProperties SET Value = '0'"),
                                                qx::com::byRef(affected), int(adExecuteNoRecords)});
  // With adExecuteNoRecords the call gives Nothing instead of a closed recordset, but the affected
  // count is still filled in.
  EXPECT_TRUE(qx::com::isNothing(none));
  EXPECT_EQ(affected.toInt(), 1);
  qx::com::call(cn, "Close");
}

// Members ADO has and this layer does not offer answer as VB expects of a missing member.
TEST_P(ProviderTest, MembersNotOfferedRaise438) {
  const QVariant cn = qx::com::toVariant(conn);
  // The recordset is open and has a row, so an error can only come from the missing member and not
  // from a closed object.
  const QVariant rs = qx::com::toVariant(conn->execute(QStringLiteral("SELECT 1 AS n")));
  const struct {
    const char* what;
    std::function<void()> use;
  } cases[] = {
      {"Find", [&] { qx::com::call(rs, "Find", {QStringLiteral("n = 1")}); }},
      {"Filter get", [&] { qx::com::get(rs, "Filter"); }},
      {"Filter put", [&] { qx::com::put(rs, "Filter", QStringLiteral("n = 1")); }},
      {"Sort put", [&] { qx::com::put(rs, "Sort", QStringLiteral("n")); }},
      {"GetRows", [&] { qx::com::call(rs, "GetRows"); }},
      {"GetString", [&] { qx::com::call(rs, "GetString"); }},
      {"GetString with its arguments",
       [&] { qx::com::call(rs, "GetString", {2, -1, QStringLiteral(","), QStringLiteral("|"), QString()}); }},
      {"Seek", [&] { qx::com::call(rs, "Seek", {1, 1}); }},
      {"Save", [&] { qx::com::call(rs, "Save", {QStringLiteral("rows.xml"), 1}); }},
      {"Supports", [&] { qx::com::call(rs, "Supports", {0x1000000}); }},
      {"OpenSchema", [&] { qx::com::call(cn, "OpenSchema", {20}); }},
  };
  // Reading, assigning and calling must all give the same number and text, with or without
  // arguments. The label names the case that failed.
  for (const auto& c : cases) {
    const ComError e = errorOf(c.use);
    EXPECT_EQ(e.number(), qx::com::ObjectDoesntSupport) << c.what;
    EXPECT_EQ(e.description(), QStringLiteral("Object doesn't support this property or method")) << c.what;
  }
}

TEST_P(ProviderTest, PasswordIsNotShownBackAfterOpen) {
  auto cn = qx::com::makePtr<Connection>();
  // The value is quoted because it contains a semicolon and an equals sign, which would otherwise
  // split it.
  const QString with = db->connectionString() + QStringLiteral(";Password=\"s;e=c\"");
  cn->Open(with);  // integrated security (PostgreSQL) and SQLite files do not use the password
  EXPECT_FALSE(cn->ConnectionString().contains(QLatin1String("s;e=c")));
  EXPECT_FALSE(cn->ConnectionString().contains(QLatin1String("Password"), Qt::CaseInsensitive));
  cn->Close();
  // Only the open connection hides the password. After Close the string is again exactly the one
  // given, so the same object can be opened once more.
  EXPECT_EQ(cn->ConnectionString(), with);
}

#ifdef QX_ADO_PG_TESTS
// The test bodies above run only for the engines instantiated here; without one of these lines
// GoogleTest would have no ProviderTest cases to run.
INSTANTIATE_TEST_SUITE_P(PostgreSQL, ProviderTest, ::testing::Values(Engine::PostgreSQL));
#else
INSTANTIATE_TEST_SUITE_P(SQLite, ProviderTest, ::testing::Values(Engine::SQLite));
#endif

}  // namespace
