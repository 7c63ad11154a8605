// Server encyclopedias: what only a database on a server does. The shell reads it itself through
// the ado layer (tables, functions and procedures it names); clients hold their locks in it and
// lose them with their connection; a change the server gave up is never reported as saved.
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/tests/StoreTestSupport.h"

#include "platform/com/ComError.h"
#include "platform/ado/AdoEnums.h"
#include "platform/ado/Command.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Parameter.h"
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;
using qx::com::Ptr;

namespace {

// The part of an encyclopedia's connection string that the shell opens, with another provider.
QString shellConnectionString(const Encyclopedia& ency, const QString& provider) {
  const QString full = ency.connectionString();
  auto cs = qx::ado::ConnectString::parse(full.mid(full.indexOf('|') + 1));
  cs.set("Provider", provider);
  return cs.toString();
}

QStringList column(const Ptr<qx::ado::Recordset>& rs, const char* name) {
  QStringList out;
  for (; !rs->isEOF(); rs->MoveNext()) out << rs->value(QString::fromLatin1(name)).toString();
  return out;
}

// Runs one of the repository's file procedures as the file manager does on a SQL Server
// connection (position 0 is the return value) and answers its result.
int runFileProcedure(const Ptr<qx::ado::Connection>& c, const QString& name, const QString& list, qint32 wid,
                     const QString& reserved) {
  auto cmd = qx::com::makePtr<qx::ado::Command>();
  cmd->setConnection(c);
  cmd->setCommandText("dbo." + name);
  cmd->setCommandType(qx::ado::adCmdStoredProc);
  auto params = qx::com::toPtr<qx::ado::Parameters>(qx::com::toVariant(cmd->Parameters()));
  if (params->Count() != 5) {  // read from the procedure's definition
    ADD_FAILURE() << name.toStdString() << " has " << params->Count() << " parameters";
    return 1;
  }
  params->list()[1]->setValue(list);
  params->list()[2]->setValue(wid);
  params->list()[3]->setValue(reserved);
  cmd->execute();
  return params->list()[4]->Value().toInt();
}

class ServerStoreTest : public ::testing::Test {};

}  // namespace

TEST_F(ServerStoreTest, TheShellReadsTheEncyclopediaThroughTheAdoLayer) {
  auto ency = newEncyclopedia("shell.qxe");
  ASSERT_TRUE(ency);
  EXPECT_TRUE(ency->isServer());
  EXPECT_TRUE(ency->connectionString().startsWith("512|Provider=PostgreSQL;")) << ency->connectionString().toStdString();
  // Names and texts reach the server only as values: these are stored as they are.
  const QString odd = "O'Brien \"Ltd\"; DROP TABLE Entity; --";
  const qint32 id = define(ency->store(), kEntityDef, odd, {{"Description", "it's; DELETE FROM Properties"}});
  ASSERT_TRUE(id);
  ASSERT_TRUE(ency->files().write("Images\\Logo.png", QByteArray("\x89PNG\0\x01", 6)));
  Error err;
  ItemRecord withNul;  // a text the server cannot hold is refused whole
  ASSERT_TRUE(ency->store().prepareNew(kDefinitionClass, kEntityDef, "Nul", &withNul));
  withNul.properties.set("Description", QString("cut") + QChar(0) + "here");
  EXPECT_FALSE(ency->store().save(withNul, &err));
  EXPECT_EQ(err.code, ErrorCode::InvalidValue) << text(err);
  EXPECT_EQ(ency->store().findByName(kDefinitionClass, kEntityDef, "Nul"), 0);
  const qint32 ws2 = ency->createWorkspace(1, "Second & <Co>", "", &err);
  ASSERT_EQ(ws2, 2) << text(err);

  // The same encyclopedia opened again by its connection string (and the kind before it).
  {
    auto again = Encyclopedia::open(ency->connectionString(), {}, &err);
    ASSERT_TRUE(again) << text(err);
    EXPECT_EQ(again->store().findByName(kDefinitionClass, kEntityDef, odd.toUpper()), id);
    EXPECT_EQ(again->property("DISPLAYNAME"), "shell") << "property names ignore case";
    EXPECT_EQ(again->property("Kind"), "512");
  }
  {
    // A password given to the open is not handed on to the shell.
    auto withPassword = Encyclopedia::open(pathIn("shell.qxe") + ";Password=secret", {}, &err);
    ASSERT_TRUE(withPassword) << text(err);
    EXPECT_FALSE(withPassword->connectionString().contains("secret")) << withPassword->connectionString().toStdString();
  }

  // The shell with its SQL Server statements: tables, the tree, the file views, the path.
  auto shell = qx::ado::Connection::open(shellConnectionString(*ency, "SQLOLEDB"));
  EXPECT_EQ(shell->execute("SELECT Value FROM QXProperties WHERE Name = 'professional'")->value(0).toString(), "1");
  EXPECT_EQ(shell->execute("SELECT Name FROM Entity WHERE ddId = ?", {id})->value(0).toString(), odd);
  EXPECT_EQ(shell->execute("SELECT Value FROM Properties WHERE ddId = ? AND Name = 'description'", {id})->value(0).toString(),
            "it's; DELETE FROM Properties");
  EXPECT_EQ(shell->execute("select dbo.QXSF_WorkspacesRetrieveTree(0) as xml")->value(u"xml").toString(),
            "<Workspace ID=\"1\" Name=\"Master\" Path=\"Master\" Baseline=\"0\">"
            "<Workspace ID=\"2\" Name=\"Second &amp; &lt;Co&gt;\" Path=\"Master\\Second &amp; &lt;Co&gt;\" Baseline=\"0\"/>"
            "</Workspace>");
  const QString view =
      shell->execute("SELECT ViewName From dbo.QXSF_WorkspacesRetrieveViewNames(2) WHERE TableName='Files'")->value(u"ViewName").toString();
  ASSERT_FALSE(view.isEmpty());
  const auto files = shell->execute("SELECT Name, Date, Type, WID FROM " + view + " ORDER BY Name");
  EXPECT_EQ(files->value(u"WID").toInt(), 2);
  EXPECT_EQ(column(files, "Name"), QStringList{"Images\\Logo.png"});
  EXPECT_EQ(column(shell->execute("SELECT * FROM dbo.qxsf_wspathastable(2)"), "Name"), (QStringList{"Master", "Second & <Co>"}));
  EXPECT_EQ(shell->execute("SELECT Data FROM Files WHERE Name = 'images\\logo.png' AND WID = 2")->value(0).toByteArray(),
            QByteArray("\x89PNG\0\x01", 6))
      << "stored names ignore case";

  // The Oracle forms of the tree and the view names reach the same functions.
  auto ora = qx::ado::ConnectString::parse(shellConnectionString(*ency, "OraOLEDB.Oracle"));
  ora.set("Database", ora.value(u"Initial Catalog"));
  ora.set("Initial Catalog", "public");
  auto oracle = qx::ado::Connection::open(ora.toString());
  EXPECT_TRUE(oracle->execute("select QXSF_WorkspacesRetrieveTree(0) as xml FROM DUAL")->value(u"xml").toString().contains("ID=\"2\""));
  EXPECT_EQ(oracle->execute("SELECT ViewName From TABLE(QXSF_WSRetrieveViewNames(2)) WHERE TableName='Files'")->value(u"ViewName").toString(),
            view);
}

TEST_F(ServerStoreTest, FileProceduresRegisterAndDeleteTheFilesOfOneWorkspace) {
  auto ency = newEncyclopedia("files.qxe");
  ASSERT_TRUE(ency);
  Error err;
  const qint32 ws2 = ency->createWorkspace(1, "Second", "", &err);
  const qint32 baseline = ency->createWorkspace(1, "Released", "", &err);
  ASSERT_TRUE(ency->setWorkspaceBaseline(baseline, 1, &err)) << text(err);
  ASSERT_TRUE(ency->files().write("master.txt", "m"));
  auto shell = qx::ado::Connection::open(shellConnectionString(*ency, "SQLOLEDB"));
  auto fileRows = [&] { return count(*ency, "SELECT count(*) FROM Files"); };
  const QString insert = "QXSP_WorkspacesInsertFileInto", remove = "QXSP_WorkspacesDeleteFile";
  const QString reserved = "<ReservedFiles><ReservedFile Name='*.cfg'/><ReservedFile Name='Tab?.xml'/></ReservedFiles>";

  // Registering makes one empty row per new name, in that workspace only.
  EXPECT_EQ(runFileProcedure(shell, insert, "<Root><File Name='Docs\\Spec&apos;s &amp; notes.txt'/><File Name='a.txt'/>"
                                            "<File Name='Settings.CFG'/></Root>", ws2, reserved), 0);
  EXPECT_EQ(runFileProcedure(shell, insert, "<Root><File Name='A.TXT'/></Root>", ws2, reserved), 0) << "known names stay";
  ASSERT_TRUE(ency->setCurrentWorkspace(ws2));
  EXPECT_TRUE(ency->files().exists("docs\\spec's & notes.txt"));
  const auto a = ency->files().info("a.txt");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->version, 0);
  EXPECT_EQ(a->activity, "A");
  EXPECT_EQ(a->size, 0);
  const qint64 registered = fileRows();
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM Files WHERE WID = 1"), 1);

  // Refusals change nothing.
  const struct {
    const char* what;
    QString procedure, list;
    qint32 wid;
    int result;
  } refusals[] = {
      {"no such workspace", insert, "<Root><File Name='b.txt'/></Root>", 99, -1},
      {"a baseline", insert, "<Root><File Name='b.txt'/></Root>", baseline, -2},
      {"an unreadable list", insert, "<Root><File Name='b.txt'></Root>", ws2, -3},
      {"a path out of the store", insert, "<Root><File Name='b.txt'/><File Name='..\\b.txt'/></Root>", ws2, -4},
      {"an empty name", insert, "<Root><File Name='b.txt'/><File Name=''/></Root>", ws2, -4},
      {"a drive", insert, "<Root><File Name='C:\\b.txt'/></Root>", ws2, -4},
      {"a reserved file", remove, "<Root><File Name='a.txt'/><File Name='settings.cfg'/></Root>", ws2, -4},
      {"a reserved pattern", remove, "<Root><File Name='a.txt'/><File Name='TAB1.XML'/></Root>", ws2, -4},
      {"deleting in a baseline", remove, "<Root><File Name='a.txt'/></Root>", baseline, -2},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(runFileProcedure(shell, r.procedure, r.list, r.wid, reserved), r.result) << r.what;
    EXPECT_EQ(fileRows(), registered) << r.what;
  }

  // Deleting takes the listed files of that workspace, ignoring case.
  EXPECT_EQ(runFileProcedure(shell, remove, "<Root><File Name='A.txt'/><File Name='docs/spec&apos;s &amp; notes.txt'/></Root>",
                             ws2, reserved), 0);
  EXPECT_FALSE(ency->files().exists("a.txt"));
  EXPECT_FALSE(ency->files().exists("docs\\spec's & notes.txt"));
  EXPECT_TRUE(ency->files().exists("settings.cfg"));
  EXPECT_EQ(fileRows(), registered - 2);
}

TEST_F(ServerStoreTest, AClientsLocksGoWithItsConnection) {
  auto alice = newEncyclopedia("crash.qxe", "ALICE");
  ASSERT_TRUE(alice);
  const qint32 id = define(alice->store(), kEntityDef, "Customer");
  auto bob = openEncyclopedia("crash.qxe", "BOB");
  ASSERT_TRUE(bob);
  Error err;
  ASSERT_TRUE(alice->store().lock(id, &err)) << text(err);
  EXPECT_FALSE(bob->store().lock(id, &err));
  EXPECT_EQ(imfResult(err, IME_DIAGFINDFAILED, IME_DIAGSAVEFAILED), IME_DEFOPENFAILED);
  EXPECT_TRUE(err.message.contains("ALICE")) << text(err);

  // Alice's client goes away without closing (its process on another machine, say): the
  // server ends its connection, and with it her lock.
  const qint64 aliceConnection = alice->connection().backend()->sessionKey();
  ASSERT_GT(aliceConnection, 0);
  auto admin = qx::ado::Connection::open(shellConnectionString(*bob, "PostgreSQL"));
  ASSERT_TRUE(admin->execute("SELECT pg_terminate_backend(?, 10000)", {aliceConnection})->value(0).toBool());
  EXPECT_EQ(bob->store().lockHolder(id), "");
  EXPECT_TRUE(bob->store().lock(id, &err)) << text(err);
  EXPECT_EQ(bob->store().lockHolder(id), "BOB");

  // Alice's encyclopedia fails clearly from now on, and closes quietly.
  EXPECT_FALSE(alice->store().unlock(id, &err));
  EXPECT_FALSE(err.message.isEmpty());
  alice.reset();
  EXPECT_EQ(bob->store().lockHolder(id), "BOB");
}

TEST_F(ServerStoreTest, AChangeTheServerGaveUpIsNeverReportedAsSaved) {
  auto ency = newEncyclopedia("spoilt.qxe");
  ASSERT_TRUE(ency);
  EncyConnection& c = ency->connection();
  Error err;
  {
    EncyTransaction tx(c);
    ASSERT_TRUE(c.exec("INSERT INTO QXProperties (Name, Value) VALUES ('Extra', '1')", {}, &err)) << text(err);
    EXPECT_FALSE(c.exec("INSERT INTO QXProperties (Name, Value) VALUES ('EXTRA', '2')", {}, &err)) << "names ignore case";
    EXPECT_EQ(err.code, ErrorCode::Constraint);
    EXPECT_FALSE(c.exec("INSERT INTO QXProperties (Name, Value) VALUES ('Other', '3')", {}, &err));
    EXPECT_EQ(err.code, ErrorCode::Constraint) << "later statements report the failure that spoilt the change";
    EXPECT_FALSE(tx.commit(&err));
    EXPECT_EQ(err.code, ErrorCode::Constraint);
    EXPECT_TRUE(err.message.contains("not saved")) << text(err);
  }
  EXPECT_TRUE(ency->property("Extra").isNull());
  EXPECT_TRUE(ency->property("Other").isNull());

  // A failure inside an inner bracket is undone with it; the outer change goes on.
  {
    EncyTransaction outer(c);
    ASSERT_TRUE(c.exec("INSERT INTO QXProperties (Name, Value) VALUES ('Kept', '1')"));
    {
      EncyTransaction inner(c);
      ASSERT_TRUE(c.exec("INSERT INTO QXProperties (Name, Value) VALUES ('Dropped', '1')"));
      EXPECT_FALSE(c.exec("INSERT INTO QXProperties (Name, Value) VALUES ('kept', '2')"));
    }
    ASSERT_TRUE(c.exec("INSERT INTO QXProperties (Name, Value) VALUES ('Also kept', '1')", {}, &err)) << text(err);
    ASSERT_TRUE(outer.commit(&err)) << text(err);
  }
  EXPECT_EQ(ency->property("kept"), "1");
  EXPECT_EQ(ency->property("also KEPT"), "1");
  EXPECT_TRUE(ency->property("Dropped").isNull());

  // The store tells a name taken inside the same change from other refusals, as a file does.
  QList<ItemRecord> batch(2);
  ASSERT_TRUE(ency->store().prepareNew(kDefinitionClass, kEntityDef, "Twin", &batch[0]));
  ASSERT_TRUE(ency->store().prepareNew(kDefinitionClass, kEntityDef, "TWIN", &batch[1]));
  EXPECT_FALSE(ency->store().saveAll(batch, &err));
  EXPECT_EQ(err.code, ErrorCode::Duplicate) << text(err);
  EXPECT_EQ(ency->store().findByName(kDefinitionClass, kEntityDef, "twin"), 0);
}

TEST_F(ServerStoreTest, CreatingNeedsADatabaseWithoutAnEncyclopediaAndLeavesNothingHalfMade) {
  Error err;
  ASSERT_TRUE(newEncyclopedia("twice.qxe"));
  EXPECT_FALSE(Encyclopedia::create(pathIn("twice.qxe"), {}, &err));
  EXPECT_EQ(err.code, ErrorCode::FileExists) << text(err);

  // A database holding a table of the same name as one of ours: the schema fails half-way and
  // nothing of it stays.
  QString why;
  ASSERT_TRUE(makeServerDatabase("taken.qxe", &why)) << why.toStdString();
  auto admin = qx::ado::Connection::open(qx::ado::ConnectString::parse(pathIn("taken.qxe")).toString());
  admin->execute("CREATE TABLE history (note text)");
  EXPECT_FALSE(Encyclopedia::create(pathIn("taken.qxe"), {}, &err));
  EXPECT_EQ(err.code, ErrorCode::Database) << text(err);
  EXPECT_EQ(admin->execute("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()")
                ->value(0).toInt(), 1);
  EXPECT_FALSE(Encyclopedia::open(pathIn("taken.qxe"), {}, &err));
  EXPECT_EQ(err.code, ErrorCode::NotAnEncyclopedia) << text(err);

  const struct {
    const char* what;
    QString location;
    ErrorCode code;
  } bad[] = {
      {"no such database", pathIn("never-made.qxe"), ErrorCode::FileMissing},
      {"an unknown provider", "Provider=Nonesuch;Data Source=x;Initial Catalog=y", ErrorCode::InvalidValue},
      {"a malformed string", "512|Provider=PostgreSQL;Data Source=\"x", ErrorCode::InvalidValue},
  };
  for (const auto& b : bad) {
    err = {};
    EXPECT_FALSE(Encyclopedia::open(b.location, {}, &err)) << b.what;
    EXPECT_EQ(err.code, b.code) << b.what << ": " << text(err);
  }
}
