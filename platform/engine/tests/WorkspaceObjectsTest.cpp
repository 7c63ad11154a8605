// The workspace functions and file procedures of the repository database, as the shell's own SQL
// reaches them through the ado layer: one table of cases on an encyclopedia file and on a server
// encyclopedia (the ado layer's private PostgreSQL test cluster), and the workspace components.
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Parameter.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/tests/PgTestSupport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/sql/FileWorkspaceObjects.h"

#include "testsupport/TestEnvironment.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds this overload through the namespace of QString, the global one, so it has to
// stay outside the namespaces below. Without it a failed comparison would print a string as a list
// of characters instead of readable text, also for the items of a QStringList.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qx;
using namespace qx::engine;

namespace {

enum class Engine { File, Server };

// The returned word becomes the suffix of the test's name, so a failing run tells which engine it
// was on.
std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::File ? "File" : "Server";
}

// An encyclopedia with a tree of workspaces (one name needing XML escapes, a baseline and a
// read-only one) and stored files in two of them; ado connections to it as the shell opens them.
class WorkspaceObjectsTest : public ::testing::TestWithParam<Engine> {
 protected:
  // The order matters: the workspaces and files are made through the encyclopedia object, which is
  // then dropped, and only after that is the ado connection opened. The tests start with the
  // fixture's data stored and no encyclopedia of the fixture's own still open.
  void SetUp() override {
    schema::installFileWorkspaceObjects();
    if (GetParam() == Engine::Server) {
      QX_REQUIRE_PG();
      db = std::make_unique<ado::test::PgTestDatabase>();
      ASSERT_TRUE(db->ok()) << db->error().toStdString();
      // Two ways to reach the same database are kept: location for the Encyclopedia functions,
      // adoString with a provider for the ado connection.
      location = db->connectionString();
      adoString = db->connectionString(QStringLiteral("SQLOLEDB"));
    } else {
      // GoogleTest builds a new fixture object for each test, so the number comes from a static
      // counter; a member that started afresh would give two tests the same file.
      location = test::testRoot() + QStringLiteral("/ws-%1.qxe").arg(++counter);
      adoString = QStringLiteral("Provider=SQLite;Data Source=") + location;
    }
    CreateOptions options;
    options.auditId = QStringLiteral("ALICE");
    Error err;
    ency = Encyclopedia::create(location, options, &err);
    ASSERT_TRUE(ency) << err.message.toStdString();
    master = ency->currentWorkspace();
    team = ency->createWorkspace(master, QStringLiteral("Team & \"Co\" <x>'s"), QString(), &err);
    alpha = ency->createWorkspace(team, QStringLiteral("Alpha"), QString(), &err);
    base = ency->createWorkspace(master, QStringLiteral("Base"), QString(), &err);
    frozen = ency->createWorkspace(master, QStringLiteral("Frozen"), QString(), &err);
    ASSERT_GT(frozen, 0) << err.message.toStdString();
    // The baseline number 1 comes back as Baseline="1" in the expected tree, and a workspace with
    // a baseline is what makes the file procedures answer -2.
    ASSERT_TRUE(ency->setWorkspaceBaseline(base, 1, &err)) << err.message.toStdString();
    ASSERT_TRUE(ency->setWorkspaceReadOnly(frozen, true, &err)) << err.message.toStdString();
    // The names are given out of alphabetical order for Alpha, so the ordered queries have
    // something to sort. The file in Base goes in after its baseline is set: the encyclopedia's
    // own write is expected to succeed there, while the procedures are expected to refuse.
    store(master, {QStringLiteral("a.txt"), QStringLiteral("images\\logo.png")});
    store(alpha, {QStringLiteral("beta.txt"), QStringLiteral("alpha.txt")});
    store(base, {QStringLiteral("kept.txt")});
    // Closed before the tests run because an open encyclopedia counts as a session: the connection
    // count test expects 2 after opening two, and this one would add a third.
    ency.reset();
    conn = ado::Connection::open(adoString);
  }

  // GoogleTest calls this even when SetUp stopped at a failed ASSERT, so the connection may still
  // be null. Closing it here also comes before the test database goes away with the fixture.
  void TearDown() override {
    if (conn && conn->isOpen()) conn->Close();
    conn.reset();
  }

  // The file store writes to the current workspace, so that is switched first. Each file's content
  // is its own name. A failed ASSERT returns from this helper only; SetUp goes on, but the
  // recorded failure keeps the test body from running.
  void store(qint32 workspace, const QStringList& names) {
    Error err;
    ASSERT_TRUE(ency->setCurrentWorkspace(workspace, &err)) << err.message.toStdString();
    for (const QString& name : names) ASSERT_TRUE(ency->files().write(name, name.toUtf8(), &err)) << err.message.toStdString();
  }

  // The first column of every row of a statement.
  QStringList column(const QString& sql, const QVariantList& values = {}) {
    // A row with a null or empty value still adds an empty string, so an expected {QString()}
    // means one row without text and an expected {} means no row.
    QStringList out;
    for (auto rs = conn->execute(sql, values); !rs->isEOF(); rs->MoveNext()) out << rs->value(0).toString();
    return out;
  }

  // Every stored file as "WID:Name", to compare before and after.
  QStringList allFiles() {
    return column(QStringLiteral("SELECT CAST(WID AS varchar(8)) || ':' || Name FROM Files ORDER BY WID, Name"));
  }
  QStringList filesOf(qint32 workspace) {
    return column(QStringLiteral("SELECT Name FROM Files WHERE WID = ? ORDER BY Name"), {workspace});
  }

  // Runs a file procedure as the file manager does (parameters from the procedure's
  // description, the inputs from position 1); its result parameter.
  QVariant runProcedure(const QString& name, const QVariant& list, const QVariant& workspace, const QVariant& reserved) {
    // Connection, text and type must be set before Refresh, which fills the parameter list from
    // them. The five parameters are then the return value, the file list, the workspace, the
    // reserved list and the output.
    auto cmd = com::makePtr<ado::Command>();
    cmd->setConnection(conn);
    cmd->setCommandText(name);
    cmd->setCommandType(ado::adCmdStoredProc);
    const com::Ptr<ado::Parameters> params = cmd->Parameters().ptr<ado::Parameters>();
    params->Refresh();
    const auto& list_ = params->list();
    EXPECT_EQ(list_.size(), 5);
    // The check above does not stop the function, so this return keeps the indexes up to 4 below
    // within the list.
    if (list_.size() != 5) return {};
    EXPECT_EQ(list_[0]->Direction(), ado::adParamReturnValue);
    EXPECT_EQ(list_[4]->Direction(), ado::adParamOutput);
    list_[1]->setValue(list);
    list_[2]->setValue(workspace);
    list_[3]->setValue(reserved);
    cmd->execute({}, nullptr, ado::adExecuteNoRecords);
    // The return value is expected to be 0 even when the procedure refuses; a refusal such as -2
    // is found in the output parameter only.
    EXPECT_EQ(list_[0]->Value().toInt(), 0);
    return list_[4]->Value();
  }

  inline static int counter = 0;
  // Members are destroyed in reverse order, so the server database, declared ahead of the
  // encyclopedia and the connection, outlives both, also when SetUp ends early.
  std::unique_ptr<ado::test::PgTestDatabase> db;
  QString location, adoString;
  std::unique_ptr<Encyclopedia> ency;
  com::Ptr<ado::Connection> conn;
  qint32 master = 0, team = 0, alpha = 0, base = 0, frozen = 0;
};

// A tree element as the server writes it (the path: the names from the top, "\" between).
QString element(qint32 id, const QString& name, const QString& path, qint32 baseline, const QString& children) {
  // The name and path go in as they are, so the caller must pass them already escaped. The
  // attributes have a fixed order because the tree is compared as plain text.
  const QString open = QStringLiteral("<Workspace ID=\"%1\" Name=\"%2\" Path=\"%3\" Baseline=\"%4\"")
                           .arg(id)
                           .arg(name, path)
                           .arg(baseline);
  return children.isEmpty() ? open + QStringLiteral("/>") : open + QStringLiteral(">") + children + QStringLiteral("</Workspace>");
}

TEST_P(WorkspaceObjectsTest, TreeViewNamesAndPathAnswerAsTheServerFunctions) {
  // The ampersand, the double quotes and the angle brackets are expected as entities, but the
  // apostrophe stays as it is, since the attributes are in double quotes.
  const QString teamName = QStringLiteral("Team &amp; &quot;Co&quot; &lt;x&gt;'s");
  const QString alphaNode = element(alpha, QStringLiteral("Alpha"), "Master\\" + teamName + "\\Alpha", 0, {});
  const QString teamNode = element(team, teamName, "Master\\" + teamName, 0, alphaNode);
  // The children are expected in the order of their creation: the team comes first although Base
  // sorts ahead of it by name.
  const QString whole = element(master, QStringLiteral("Master"), QStringLiteral("Master"), 0,
                                teamNode + element(base, QStringLiteral("Base"), QStringLiteral("Master\\Base"), 1, {}) +
                                    element(frozen, QStringLiteral("Frozen"), QStringLiteral("Master\\Frozen"), 0, {}));
  struct Case {
    QString sql;
    QVariantList values;
    QStringList rows;
  };
  // The view name is a function call with the workspace's number written into it; for a workspace
  // 3 it would be qxsf_workspacefiles(3). Callers put that text straight after FROM.
  const QString viewName = QStringLiteral("qxsf_workspacefiles(%1)").arg(alpha);
  // Id 0 asks for the whole tree; another id gives that branch, whose paths still begin at Master.
  // For the unknown 999 the tree is one row without text, but the view names are no row. In the
  // case with OR, a.txt belongs to Master: if the workspace condition were joined to the caller's
  // without brackets, that row would slip into Alpha's list. Where the workspace is itself a
  // marker, its value comes first in the list.
  const Case cases[] = {
      {QStringLiteral("select dbo.QXSF_WorkspacesRetrieveTree(0) as xml"), {}, {whole}},
      {QStringLiteral("select QXSF_WorkspacesRetrieveTree(?) as xml"), {team}, {teamNode}},
      {QStringLiteral("select QXSF_WorkspacesRetrieveTree(0) as xml FROM DUAL"), {}, {whole}},
      {QStringLiteral("select dbo.QXSF_WorkspacesRetrieveTree(999) as xml"), {}, {QString()}},
      {QStringLiteral("SELECT ViewName From dbo.QXSF_WorkspacesRetrieveViewNames(%1) WHERE TableName='Files'").arg(alpha),
       {}, {viewName}},
      {QStringLiteral("SELECT ViewName From TABLE(QXSF_WSRetrieveViewNames(%1)) WHERE TableName='Files'").arg(alpha),
       {}, {viewName}},
      {QStringLiteral("SELECT ViewName From dbo.QXSF_WorkspacesRetrieveViewNames(999) WHERE TableName='Files'"), {}, {}},
      {QStringLiteral("SELECT * FROM dbo.qxsf_wspathastable(?)"),
       {alpha},
       {QStringLiteral("Master"), QStringLiteral("Team & \"Co\" <x>'s"), QStringLiteral("Alpha")}},
      {QStringLiteral("SELECT * FROM dbo.qxsf_wspathastable(%1)").arg(master), {}, {QStringLiteral("Master")}},
      {QStringLiteral("SELECT * FROM dbo.qxsf_wspathastable(-5)"), {}, {}},
      // The list through the view: only that workspace's rows, a condition of the caller's kept.
      {QStringLiteral("SELECT Name FROM %1 ORDER BY Name").arg(viewName),
       {},
       {QStringLiteral("alpha.txt"), QStringLiteral("beta.txt")}},
      {QStringLiteral("SELECT Name FROM %1 WHERE Name = ? OR Name = 'a.txt' ORDER BY Name").arg(viewName),
       {QStringLiteral("beta.txt")},
       {QStringLiteral("beta.txt")}},
      {QStringLiteral("SELECT Name FROM qxsf_workspacefiles(?) WHERE Name <> ? ORDER BY Name"),
       {alpha, QStringLiteral("alpha.txt")},
       {QStringLiteral("beta.txt")}},
      // Names inside literals and markers of the caller's own stay as they are.
      {QStringLiteral("SELECT 'dbo.qxsf_workspacefiles(1)' || ? AS t"), {QStringLiteral("?")},
       {QStringLiteral("dbo.qxsf_workspacefiles(1)?")}},
      {QStringLiteral("SELECT f.Name FROM dbo.qxsf_workspacefiles(%1) f ORDER BY 1").arg(master),
       {},
       {QStringLiteral("a.txt"), QStringLiteral("images\\logo.png")}},
  };
  // A failed EXPECT does not end the loop, so the remaining statements are still tried; the SQL
  // text names the one that failed.
  for (const Case& c : cases) EXPECT_EQ(column(c.sql, c.values), c.rows) << c.sql.toStdString();
}

TEST_P(WorkspaceObjectsTest, TheListThroughTheViewIsUpdatable) {
  // The name is fetched as the shell does it rather than built here, so the test also covers that
  // the answer can be used as a table.
  const QString view = column(QStringLiteral("SELECT ViewName From dbo.QXSF_WorkspacesRetrieveViewNames(?) WHERE "
                                             "TableName='Files'"),
                              {alpha})
                           .value(0);
  auto rs = com::makePtr<ado::Recordset>();
  // A client cursor holds the fetched rows, so the record count below is known at once.
  rs->setCursorLocation(ado::adUseClient);
  rs->Open(QStringLiteral("SELECT Name, Date, Type, WID FROM %1 ORDER BY Name").arg(view), com::toVariant(conn),
           ado::adOpenKeyset, ado::adLockOptimistic);
  ASSERT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->value(u"Name").toString(), QStringLiteral("alpha.txt"));
  EXPECT_EQ(rs->value(u"WID").toInt(), alpha);
  // Update changes the current row, alpha.txt, the first by name. After MoveNext the current row
  // is beta.txt, so that is the one Delete removes.
  rs->Update(QStringLiteral("Type"), QStringLiteral("text"));
  rs->MoveNext();
  rs->Delete();
  rs->Close();
  // Read back from the table by a separate statement, so the change is seen to have reached the
  // database and not just the recordset.
  EXPECT_EQ(column(QStringLiteral("SELECT Type FROM Files WHERE WID = ? AND Name = 'alpha.txt'"), {alpha}),
            QStringList{QStringLiteral("text")});
  EXPECT_EQ(filesOf(alpha), QStringList{QStringLiteral("alpha.txt")});
  // Master's files must be untouched: edits through Alpha's view may reach Alpha's rows only.
  EXPECT_EQ(filesOf(master), (QStringList{QStringLiteral("a.txt"), QStringLiteral("images\\logo.png")}));
}

// The results the table expects are 0 for done, -1 for an unknown or null workspace, -2 for one
// with a baseline or read-only, -3 for a list that cannot be read as XML and -4 for a name that is
// refused.
TEST_P(WorkspaceObjectsTest, FileProceduresAnswerWithTheServersResults) {
  const QString insert = QStringLiteral("dbo.QXSP_WorkspacesInsertFileInto");
  const QString remove = QStringLiteral("QXSP_WORKSPACESDELETEFILE");
  // The reserved names are patterns. The cases expect them to ignore case, so x.QXR falls under
  // *.qxr, and to treat both slashes alike, so images\keep1.png falls under images/keep?.png.
  const QString reserved = QStringLiteral("<ReservedFiles><ReservedFile Name='*.qxr'/><ReservedFile "
                                          "Name='images/keep?.png'/></ReservedFiles>");
  struct Case {
    const char* what;
    QString procedure;
    QString list;
    qint32 workspace;
    QString reserved;
    qint32 result;
    QStringList after;  // the workspace's files afterwards (empty: as before)
  };
  const qint32 none = 999;
  // A refused name refuses the whole list: n.txt beside ..\x.txt is not added, and beta.txt beside
  // a reserved name is not deleted. Names match without regard to case, so ALPHA.txt adds no
  // second row and alpha.txt keeps its spelling. A forward slash is stored as a backslash:
  // sub/x.txt becomes sub\x.txt. A list under another root element is read but names no files, so
  // it gives 0 and changes nothing.
  const Case cases[] = {
      {"insert two", insert, "<Root><File Name='new.txt'/><File Name='sub/x.txt'/></Root>", alpha, reserved, 0,
       {"alpha.txt", "beta.txt", "new.txt", "sub\\x.txt"}},
      {"insert an existing name", insert, "<Root><File Name='ALPHA.txt'/></Root>", alpha, {}, 0, {"alpha.txt", "beta.txt"}},
      {"quotes and ampersands", insert, "<Root><File Name='it&apos;s &amp; &quot;q&quot; &lt;1&gt;.txt'/></Root>", alpha,
       {}, 0, {"alpha.txt", "beta.txt", "it's & \"q\" <1>.txt"}},
      {"insert, no workspace", insert, "<Root><File Name='n.txt'/></Root>", none, {}, -1, {}},
      {"insert, baseline", insert, "<Root><File Name='n.txt'/></Root>", base, {}, -2, {}},
      {"insert, read-only", insert, "<Root><File Name='n.txt'/></Root>", frozen, {}, -2, {}},
      {"insert, unreadable list", insert, "<Root><File Name='n.txt'></Root>", alpha, {}, -3, {}},
      {"insert, empty list text", insert, "", alpha, {}, -3, {}},
      {"insert, a bad name among good", insert, "<Root><File Name='n.txt'/><File Name='..\\x.txt'/></Root>", alpha, {},
       -4, {}},
      {"insert, drive", insert, "<Root><File Name='C:x.txt'/></Root>", alpha, {}, -4, {}},
      {"insert, absolute", insert, "<Root><File Name='/x.txt'/></Root>", alpha, {}, -4, {}},
      {"insert, folder", insert, "<Root><File Name='sub\\'/></Root>", alpha, {}, -4, {}},
      {"insert, empty name", insert, "<Root><File Name=''/></Root>", alpha, {}, -4, {}},
      {"insert, no name", insert, "<Root><File/></Root>", alpha, {}, -4, {}},
      {"insert, another root", insert, "<Files><File Name='n.txt'/></Files>", alpha, {}, 0, {}},
      {"delete", remove, "<Root><File Name='Beta.TXT'/></Root>", alpha, reserved, 0, {"alpha.txt"}},
      {"delete a missing name", remove, "<Root><File Name='zzz.txt'/></Root>", alpha, reserved, 0, {}},
      {"delete, reserved", remove, "<Root><File Name='beta.txt'/><File Name='x.QXR'/></Root>", alpha, reserved, -4, {}},
      {"delete, reserved with a folder", remove, "<Root><File Name='images\\keep1.png'/></Root>", alpha, reserved, -4, {}},
      {"delete, unreadable reserved list", remove, "<Root><File Name='beta.txt'/></Root>", alpha, "<ReservedFiles>", -3,
       {}},
      {"delete, unreadable list", remove, "<Root", alpha, reserved, -3, {}},
      {"delete, bad name", remove, "<Root><File Name='a\\..\\beta.txt'/></Root>", alpha, reserved, -4, {}},
      {"delete, no workspace", remove, "<Root><File Name='beta.txt'/></Root>", none, reserved, -1, {}},
      {"delete, baseline", remove, "<Root><File Name='kept.txt'/></Root>", base, reserved, -2, {}},
      {"delete, read-only", remove, "<Root><File Name='beta.txt'/></Root>", frozen, reserved, -2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each case, as both the reference for a refusal and the source for restoring
    // the rows afterwards.
    const QStringList before = allFiles();
    EXPECT_EQ(runProcedure(c.procedure, c.list, c.workspace, c.reserved).toInt(), c.result);
    if (c.after.isEmpty()) {
      EXPECT_EQ(allFiles(), before);
    } else {
      EXPECT_EQ(filesOf(c.workspace), c.after);
      // Nothing of another workspace changed; then back to the fixture's files.
      QStringList others = allFiles(), kept = before;
      // The colon belongs to the prefix: without it, workspace 1 would also match the rows of
      // workspace 12.
      const QString prefix = QString::number(c.workspace) + QLatin1Char(':');
      others.removeIf([&](const QString& s) { return s.startsWith(prefix); });
      kept.removeIf([&](const QString& s) { return s.startsWith(prefix); });
      EXPECT_EQ(others, kept);
      // The clean-up deletes and inserts under Alpha's id, not the case's own, so a case that
      // lists files in its last column must work on Alpha, as the present ones do.
      conn->execute(QStringLiteral("DELETE FROM Files WHERE WID = ?"), {alpha});
      // A name is what follows the prefix, so "3:beta.txt" gives back beta.txt. Only the names are
      // restored faithfully; data and version are fillers, which the cases do not look at.
      for (const QString& s : before)
        if (s.startsWith(prefix))
          conn->execute(QStringLiteral("INSERT INTO Files (Name, WID, Data, Version, Time32) VALUES (?, ?, ?, 1, 0)"),
                        {s.mid(prefix.size()), alpha, QByteArray("x")});
    }
  }
  // A new row is empty, version 0, activity "A" and dated, as the server makes it.
  EXPECT_EQ(runProcedure(insert, QStringLiteral("<Root><File Name='fresh.bin'/></Root>"), alpha, QString()).toInt(), 0);
  auto rs = conn->execute(QStringLiteral("SELECT Data, Version, Activity, Date FROM Files WHERE WID = ? AND Name = ?"),
                          {alpha, QStringLiteral("fresh.bin")});
  ASSERT_FALSE(rs->isEOF());
  EXPECT_EQ(rs->value(0).toByteArray(), QByteArray());
  // Needed beside the check above, because a null value would also convert to an empty byte array
  // and pass there.
  EXPECT_FALSE(com::isNull(rs->value(0)));
  EXPECT_EQ(rs->value(1).toInt(), 0);
  EXPECT_EQ(rs->value(2).toString(), QStringLiteral("A"));
  // The moment of the insert cannot be known beforehand, so only the length of the text is
  // checked.
  EXPECT_EQ(rs->value(3).toString().size(), 19);
  // A null list lists nothing; a null workspace is none.
  EXPECT_EQ(runProcedure(insert, com::null(), alpha, QString()).toInt(), 0);
  // The list is readable and empty, so nothing but the missing workspace can be the cause of the
  // -1.
  EXPECT_EQ(runProcedure(remove, QStringLiteral("<Root/>"), com::null(), QString()).toInt(), -1);
}

// The first name is an unknown procedure in the usual schema, the second a known one under another
// schema, so the schema must count in the lookup and not just be cut off.
TEST_P(WorkspaceObjectsTest, AnUnknownProcedureIsNotFound) {
  for (const QString& name : {QStringLiteral("dbo.QXSP_WorkspacesRenameFile"), QStringLiteral("other.QXSP_WorkspacesDeleteFile")}) {
    auto cmd = com::makePtr<ado::Command>();
    cmd->setConnection(conn);
    cmd->setCommandText(name);
    cmd->setCommandType(ado::adCmdStoredProc);
    try {
      cmd->execute();
      // Reached only when the call did not throw. It records a failure without leaving the loop,
      // so the second name is still tried.
      ADD_FAILURE() << "no error for " << name.toStdString();
    } catch (const com::ComError& e) {
      // Only a part of the message is compared, which lets both engines word the rest in their own
      // way.
      EXPECT_TRUE(e.description().contains(QStringLiteral("Could not find"))) << e.description().toStdString();
    }
  }
}

// Picks the workspace given (or cancels when none), recording what was offered.
class PickingDialogs : public QuietConnectionDialogs {
 public:
  // 0 stands for cancelling, so it cannot be used as a workspace to pick.
  qint32 pick = 0;
  // Stays at -1 when the dialog is never asked, which the chooser test relies on.
  qint32 offered = -1;
  bool chooseWorkspace(const QString&, const QList<Workspace>&, qint32* id) override {
    // The same variable brings in the workspace offered and takes out the one picked, so it must
    // be read before it is overwritten.
    offered = *id;
    if (pick == 0) return false;
    *id = pick;
    return true;
  }
};

// The probe must tell an encyclopedia from another database, and the chooser must hand the dialog
// the right starting workspace and pass its answer back by reference.
TEST_P(WorkspaceObjectsTest, ProbeAndChooser) {
  // A database without the workspace objects: a plain file, an empty server database.
  QString plain;
  // Declared outside the branch so that the empty server database lives until the end of the test,
  // where plain is still in use.
  std::unique_ptr<ado::test::PgTestDatabase> empty;
  if (GetParam() == Engine::Server) {
    empty = std::make_unique<ado::test::PgTestDatabase>();
    ASSERT_TRUE(empty->ok());
    plain = empty->connectionString(QStringLiteral("SQLOLEDB"));
  } else {
    const QString file = test::testRoot() + QStringLiteral("/plain-%1.db").arg(++counter);
    {
      // The inner block ends the life of this handle before removeDatabase is called; Qt warns
      // that the connection is still in use when a copy of it remains.
      QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
      sql.setDatabaseName(file);
      ASSERT_TRUE(sql.open());
      // The plain file has a table called Files with Name and WID, so that table alone must not be
      // enough for the probe to say yes.
      QSqlQuery(sql).exec(QStringLiteral("CREATE TABLE Files (Name TEXT, WID INTEGER)"));
      sql.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    plain = QStringLiteral("Provider=SQLite;Data Source=") + file;
  }

  struct ProbeCase {
    QString connection;
    bool supported;
  };
  const ProbeCase probes[] = {{adoString, true}, {QStringLiteral("512|") + adoString, true}, {plain, false}};
  // The component must be reachable both by its program name and by its class id, so the same
  // probes run on each.
  for (const QString& name : {QStringLiteral("QXWorkspaces.WorkspaceSupportProbe"),
                              QStringLiteral("{408B9967-3C5B-42F1-BDAC-6CCF9101D9ED}")}) {
    const com::ObjectRef probe = com::createObject(name);
    ASSERT_TRUE(probe) << name.toStdString();
    for (const ProbeCase& c : probes) {
      // The flag starts as the opposite of what is expected, so a call that never sets it fails.
      // The connection starts at 7 to show that the probe leaves that argument alone.
      QVariant supported = !c.supported, connection = 7;
      const QVariant rc = com::call(probe, "CheckWorkspaceSupport",
                                    {c.connection, com::byRef(supported), com::byRef(connection)});
      EXPECT_EQ(supported.toBool(), c.supported) << c.connection.toStdString();
      EXPECT_EQ(rc.toInt() == 0, c.supported) << c.connection.toStdString();
      EXPECT_EQ(connection.toInt(), 7);
    }
  }

  auto dialogs = std::make_shared<PickingDialogs>();
  // The dialogs are shared beyond this test, so the previous ones are kept and put back at the
  // end.
  const auto previous = setConnectionDialogs(dialogs);
  const com::ObjectRef chooser = com::createObject(QStringLiteral("QXWorkspaces.WorkspaceChooser"));
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(com::createObject(QStringLiteral("{2CD7F8B9-7579-4A1C-8F59-B6AC4365C011}")));
  // The expected flags are 0 when a workspace was chosen, 1 when the user cancelled and 2 when
  // there was nothing to choose from.
  struct ChooserCase {
    QString connection;
    qint32 given, pick;
    qint32 flags, id, offered;
  };
  // Alpha is given and offered as it is; 0 and the unknown 999 both fall back to Master as the
  // offer. In the last row the pick is set, but the dialog must not be asked, so offered stays -1
  // and the given id 1 remains.
  const ChooserCase choices[] = {
      {location, alpha, base, 0, base, alpha},     // chosen
      {location, 0, 0, 1, 0, master},              // cancelled: the top one was offered
      {QStringLiteral("512|") + adoString, 999, team, 0, team, master},
      {plain, 1, team, 2, 1, -1},                  // nothing to choose: not an encyclopedia
  };
  for (const ChooserCase& c : choices) {
    dialogs->pick = c.pick;
    // Reset for each case; otherwise the offer of the case before would hide that the dialog was
    // not called.
    dialogs->offered = -1;
    QVariant id = c.given, flags = -1;
    com::call(chooser, "ChooseWorkspace", {QString(), c.connection, 0, com::byRef(id), com::byRef(flags)});
    EXPECT_EQ(flags.toInt(), c.flags) << c.connection.toStdString();
    // The id may change only when the flags are 0; after a cancel or a failure the caller's own
    // value must still be there.
    EXPECT_EQ(id.toInt(), c.flags == 0 ? c.id : c.given);
    EXPECT_EQ(dialogs->offered, c.offered);
  }
  setConnectionDialogs(previous);
}

// The exclusive-access check's connection count: on a file, the sessions working on it (the
// server answers its own session list).
TEST_P(WorkspaceObjectsTest, TheConnectionCountOfAFileIsItsSessions) {
  if (GetParam() == Engine::Server) GTEST_SKIP() << "the server counts its own sessions";
  // The statement is written for the server's system tables, which a file does not have, so on a
  // file the count has to come from the sessions instead.
  const QString sql = QStringLiteral(
      "SELECT COUNT(dbid) as 'Connections' FROM(SELECT dbid FROM master.dbo.sysprocesses WITH (nolock) WHERE dbid > 0 "
      "AND DB_NAME(dbid) = (SELECT DB_NAME()) AND (NOT hostname = '')) innerquery");
  EXPECT_EQ(column(sql), QStringList{"1"}) << "no session: the check's own connection";
  Error err;
  auto first = Encyclopedia::open(location, {}, &err);
  ASSERT_TRUE(first) << err.message.toStdString();
  auto second = Encyclopedia::open(location, {}, &err);
  ASSERT_TRUE(second) << err.message.toStdString();
  // Two openings of one file within the same process count as two. The connection that asks is not
  // added on top, or this would be 3.
  EXPECT_EQ(column(sql), QStringList{"2"});
  second.reset();
  // A closed session must leave the count at once. The 1 here is the first session, whereas the 1
  // at the start stood for the asking connection alone.
  EXPECT_EQ(column(sql), QStringList{"1"});
}

// Runs each TEST_P once per engine, under names such as
// Engines/WorkspaceObjectsTest.ProbeAndChooser/File.
INSTANTIATE_TEST_SUITE_P(Engines, WorkspaceObjectsTest, ::testing::Values(Engine::File, Engine::Server), engineName);

}  // namespace
