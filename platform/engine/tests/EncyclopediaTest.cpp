// Encyclopedia files: create, open, reopen, and the files that must be refused untouched.
#include "platform/engine/EncySchema.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/MetamodelLoader.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

QString pathIn(const QString& name) { return qx::test::testRoot() + "/" + name; }

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs statements on a database file through a connection of the test's own.
void rawSql(const QString& path, const QStringList& statements) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    for (const QString& s : statements) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(s)) << s.toStdString();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("raw");
}

}  // namespace

TEST(Encyclopedia, CreateCloseReopenKeepsStoredFile) {
  const QString path = pathIn("model.qxe");
  {
    Error err;
    auto ency = Encyclopedia::create(path, {}, &err);
    ASSERT_TRUE(ency) << err.message.toStdString();
    EXPECT_EQ(ency->schemaVersion(), schema::currentVersion());
    ASSERT_TRUE(ency->files().write("qxmodeler.mst", "[Options]\r\nGrid=1\r\n"));
  }

  Error err;
  auto ency = Encyclopedia::open(path, {}, &err);
  ASSERT_TRUE(ency) << err.message.toStdString();
  QByteArray data;
  ASSERT_TRUE(ency->files().read("QXMODELER.MST", &data));
  EXPECT_EQ(data, QByteArray("[Options]\r\nGrid=1\r\n"));
}

// An open shares a metamodel already built from the same stored text: a new file's is the
// shipped one, and a log-in opens the same file twice (read-only for the workspace lookup, then
// for use); a stored metamodel that changed is read afresh, and again shared by the next open.
TEST(Encyclopedia, AnOpenSharesTheMetamodelOfTheSameStoredTextAndReadsAChangedOneAfresh) {
  const QString path = pathIn("model.qxe");
  Error err;
  ASSERT_TRUE(Encyclopedia::create(path, {}, &err)) << err.message.toStdString();
  OpenOptions readOnly;
  readOnly.readOnly = true;
  std::shared_ptr<const Metamodel> first;
  {
    auto lookup = Encyclopedia::open(path, readOnly, &err);
    ASSERT_TRUE(lookup) << err.message.toStdString();
    first = lookup->metamodelPointer();
  }
  EXPECT_EQ(first, MetamodelLoader::defaultMetamodel());
  {
    auto use = Encyclopedia::open(path, {}, &err);
    ASSERT_TRUE(use) << err.message.toStdString();
    EXPECT_EQ(use->metamodelPointer(), first);
  }
  rawSql(path, {"UPDATE MetaModel SET Xml = replace(Xml, 'name=\"Default\" version', 'name=\"Renamed\" version') WHERE Id = 1"});
  auto changed = Encyclopedia::open(path, {}, &err);
  ASSERT_TRUE(changed) << err.message.toStdString();
  EXPECT_NE(changed->metamodelPointer(), first);
  EXPECT_EQ(changed->metamodel().name(), "Renamed");
  EXPECT_EQ(first->name(), "Default");
  OpenOptions lookupAgain;
  lookupAgain.readOnly = true;
  auto again = Encyclopedia::open(path, lookupAgain, &err);
  ASSERT_TRUE(again) << err.message.toStdString();
  EXPECT_EQ(again->metamodelPointer(), changed->metamodelPointer());
}

TEST(Encyclopedia, NewFileHasTheWholeSchemaMarkedAndForeignKeysOn) {
  auto ency = Encyclopedia::create(pathIn("model.qxe"));
  ASSERT_TRUE(ency);
  EncyConnection& c = ency->connection();
  EXPECT_EQ(c.value("PRAGMA application_id").toInt(), schema::kApplicationId);
  EXPECT_EQ(c.value("PRAGMA user_version").toInt(), schema::currentVersion());
  EXPECT_EQ(c.value("PRAGMA foreign_keys").toInt(), 1);
  for (const char* table : {"QXProperties", "Workspace", "EngineSession", "Entity", "Properties", "Relationship",
                            "DiagramData", "SymbolData", "SymbolField", "LinePoint", "Files", "History", "Users",
                            "Collection", "CollectionType", "DisplayMode", "MetaData", "MetaModel", "QX_LOG"}) {
    EXPECT_EQ(c.value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).toInt(), 1)
        << table;
  }
  // Foreign keys are enforced: a property of an item that does not exist is refused.
  Error err;
  EXPECT_FALSE(c.exec("INSERT INTO Properties (ddId, WID, Name, Value) VALUES (1, 1, 'Name', 'x')", {}, &err));
  EXPECT_EQ(err.code, ErrorCode::Constraint);
}

TEST(Encyclopedia, TwoOpenAtOnceUseTheirOwnConnections) {
  auto a = Encyclopedia::create(pathIn("a.qxe"));
  auto b = Encyclopedia::create(pathIn("b.qxe"));
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->files().write("x.txt", "from a"));
  EXPECT_FALSE(b->files().exists("x.txt"));
  a.reset();
  ASSERT_TRUE(b->files().write("y.txt", "from b"));
  EXPECT_TRUE(b->files().exists("y.txt"));
}

TEST(Encyclopedia, CreateNeverOverwrites) {
  const QString path = pathIn("existing.qxe");
  qx::test::writeTextFile(path, "keep me");
  Error err;
  EXPECT_FALSE(Encyclopedia::create(path, {}, &err));
  EXPECT_EQ(err.code, ErrorCode::FileExists);
  EXPECT_EQ(fileBytes(path), QByteArray("keep me"));
}

TEST(Encyclopedia, UnusableFilesAreRefusedAndLeftUntouched) {
  QByteArray random(8192, '\0');
  QRandomGenerator gen(42);
  for (char& ch : random) ch = char(gen.bounded(256));
  QByteArray sqliteLike = random;
  sqliteLike.replace(0, 16, QByteArray("SQLite format 3\0", 16));  // a header, then garbage

  const QString foreign = pathIn("foreign.db");
  rawSql(foreign, {"CREATE TABLE t (x)", "INSERT INTO t VALUES (1)"});

  const struct {
    const char* name;
    QByteArray content;  // written by the test unless the file is prepared above
    bool write;
    ErrorCode expected;
  } cases[] = {
      {"random.qxe", random, true, ErrorCode::NotAnEncyclopedia},
      {"header-then-garbage.qxe", sqliteLike, true, ErrorCode::NotAnEncyclopedia},
      {"empty.qxe", QByteArray(), true, ErrorCode::NotAnEncyclopedia},
      {"foreign.db", QByteArray(), false, ErrorCode::NotAnEncyclopedia},
      {"missing.qxe", QByteArray(), false, ErrorCode::FileMissing},
  };
  for (const auto& c : cases) {
    const QString path = pathIn(c.name);
    if (c.write) qx::test::writeTextFile(path, c.content);
    const bool existed = QFile::exists(path);
    const QByteArray before = fileBytes(path);

    Error err;
    EXPECT_FALSE(Encyclopedia::open(path, {}, &err)) << c.name;
    EXPECT_EQ(err.code, c.expected) << c.name << ": " << err.message.toStdString();
    // The user is told which file and why, in words, not the database library's codes.
    EXPECT_TRUE(err.message.contains(path)) << c.name << ": " << err.message.toStdString();
    EXPECT_FALSE(err.message.contains("(SQLite")) << c.name << ": " << err.message.toStdString();
    EXPECT_EQ(QFile::exists(path), existed) << c.name;
    EXPECT_EQ(fileBytes(path), before) << c.name;
    EXPECT_FALSE(QFile::exists(path + "-journal")) << c.name;
  }
  Error err;
  QDir().mkpath(pathIn("folder.qxe"));
  EXPECT_FALSE(Encyclopedia::open(pathIn("folder.qxe"), {}, &err));
  EXPECT_EQ(err.code, ErrorCode::NotAnEncyclopedia);
}

// A file from outside may carry triggers and views of its own. The engine's connection takes
// its schema as untrusted: a trigger that calls a function with side effects (one no schema may
// use untrusted) fails the statement that fired it instead of running, and SQL cannot turn the
// schema's own rows writable.
TEST(Encyclopedia, AHostileSchemaRunsNoUnsafeFunction) {
  const QString path = pathIn("hostile.qxe");
  ASSERT_TRUE(Encyclopedia::create(path));
  rawSql(path, {"CREATE TABLE Hostile (x)",
                "CREATE TRIGGER HostileStore AFTER INSERT ON Files BEGIN "
                "INSERT INTO Hostile SELECT fts5_source_id(); END",
                "CREATE VIEW HostileView AS SELECT fts5_source_id() AS x"});
  Error err;
  auto ency = Encyclopedia::open(path, {}, &err);
  ASSERT_TRUE(ency) << err.message.toStdString();
  EncyConnection& c = ency->connection();
  EXPECT_FALSE(ency->files().write("notes.txt", "text"));
  EXPECT_EQ(c.value("SELECT count(*) FROM Hostile").toInt(), 0);
  Error viewErr;
  EXPECT_FALSE(c.exec("SELECT x FROM HostileView", {}, &viewErr));
  EXPECT_TRUE(viewErr.message.contains("unsafe")) << viewErr.message.toStdString();
  Error schemaErr;
  c.exec("PRAGMA writable_schema = ON", {}, &schemaErr);
  EXPECT_FALSE(c.exec("DELETE FROM sqlite_master WHERE name = 'HostileStore'", {}, &schemaErr));
  EXPECT_EQ(c.value("SELECT count(*) FROM sqlite_master WHERE name = 'HostileStore'").toInt(), 1);
}

TEST(Encyclopedia, NewerSchemaIsRefusedAndLeftUntouched) {
  const QString path = pathIn("newer.qxe");
  ASSERT_TRUE(Encyclopedia::create(path));
  rawSql(path, {QString("PRAGMA user_version = %1").arg(schema::currentVersion() + 1)});
  const QByteArray before = fileBytes(path);

  Error err;
  EXPECT_FALSE(Encyclopedia::open(path, {}, &err));
  EXPECT_EQ(err.code, ErrorCode::NewerSchema);
  EXPECT_EQ(fileBytes(path), before);
}

TEST(Encyclopedia, TransactionsRollBackUnlessCommittedAlsoWhenNested) {
  auto ency = Encyclopedia::create(pathIn("model.qxe"));
  ASSERT_TRUE(ency);
  FileStore& files = ency->files();
  {
    EncyTransaction outer(ency->connection());
    ASSERT_TRUE(outer.ok());
    ASSERT_TRUE(files.write("kept-inside.txt", "1"));  // its own (nested) bracket commits
    {
      EncyTransaction inner(ency->connection());
      ASSERT_TRUE(inner.ok());
      ASSERT_TRUE(files.write("dropped.txt", "2"));
    }  // inner not committed: rolled back
    EXPECT_TRUE(files.exists("kept-inside.txt"));
    EXPECT_FALSE(files.exists("dropped.txt"));
    ASSERT_TRUE(outer.commit());
  }
  {
    EncyTransaction outer(ency->connection());
    ASSERT_TRUE(files.write("lost.txt", "3"));
  }  // outer not committed: everything inside is undone
  EXPECT_TRUE(files.exists("kept-inside.txt"));
  EXPECT_FALSE(files.exists("lost.txt"));
  EXPECT_EQ(ency->connection().transactionDepth(), 0);
}
