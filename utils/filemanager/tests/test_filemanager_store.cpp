// The file manager on its databases: the connection state, the workspaces, the list, fetching
// and deleting stored files, on encyclopedia files (SQLite) and on server encyclopedias in the
// ado layer's private PostgreSQL test cluster.
#include "utils/filemanager/tests/FileManagerTestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/tests/PgTestSupport.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/vb/Conversions.h"
#include "utils/filemanager/FileManagerTexts.h"
#include "utils/filemanager/FileStore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace qx::utils;
using namespace qx::utils::test;

namespace {

// Runs every TEST_P below once per engine. The server parameter checks for its PostgreSQL cluster
// before the base fixture is set up.
class StoreTest : public FileManagerTest, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::Server) QX_REQUIRE_PG();
    FileManagerTest::SetUp();
  }
  // Reads the first column of a query as text over a connection of its own, so a test sees what
  // the database holds and not what the window believes. An empty result gives an empty list.
  QStringList column(const QString& cs, const QString& sql, const QVariantList& values = {}) {
    auto c = qx::ado::Connection::open(cs);
    QStringList out;
    for (auto rs = c->execute(sql, values); !rs->isEOF(); rs->MoveNext()) out << qx::vb::CStr(rs->value(0));
    c->Close();
    return out;
  }
};

// Gives the parameter a readable suffix, so a case shows up as Engines/StoreTest.<test>/File or
// /Server instead of /0 or /1. GoogleTest requires these suffixes to be unique.
std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::File ? "File" : "Server";
}

TEST_P(StoreTest, ConnectionStateAndWorkspaces) {
  // The first list fills the Master workspace and the second Team, as the two listings below show.
  const QString cs = encyclopedia(GetParam(), {{QStringLiteral("a.txt"), "A"}}, {{QStringLiteral("t.txt"), "T"}});
  // The main window's call: no connection, workspace 0 means the first.
  auto fm = open(cs, 0);
  frmFileManager* w = fm->window();
  ASSERT_TRUE(w);
  FileStore& s = w->store();
  EXPECT_TRUE(s.ownConnection);
  // Both engines report the SQL Server kind with parameter base 1; an Oracle provider string gives
  // 0 and another settings name, as the Oracle test further down checks.
  EXPECT_EQ(s.databaseKind, kStoreSqlServer);
  EXPECT_EQ(s.parameterBase, 1);
  EXPECT_EQ(s.settingsAppName, QStringLiteral("QXCX"));
  EXPECT_TRUE(s.workspaceMode);
  // The 0 that was passed in does not stay in the store: it has been replaced by the first
  // workspace's real id.
  EXPECT_EQ(s.workspaceId, 1);
  EXPECT_EQ(s.workspaceCount, 3);
  EXPECT_EQ(s.workspaceName, QStringLiteral("Master"));
  EXPECT_EQ(listed(w), QStringList{QStringLiteral("a.txt")});
  EXPECT_TRUE(boxes().isEmpty());

  // The team's files; a connection handed in is used as it is.
  QVariant handed = qx::com::toVariant(qx::ado::Connection::open(cs));
  auto fm2 = qx::com::makePtr<QXFileManager>();
  // The connection string is passed along with the open connection, but the store must then keep
  // neither the string nor a label taken from it.
  fm2->Init(QStringLiteral("Modelhall"), handed, cs, team);
  FileStore& s2 = fm2->window()->store();
  EXPECT_FALSE(s2.ownConnection);
  EXPECT_EQ(s2.connectionString, QString());
  EXPECT_EQ(s2.databaseLabel, QString());
  // Without a label the caption has no dangling separator.
  EXPECT_EQ(fm2->window()->windowTitle(), text(kTextWindowTitle) + " - Team");
  EXPECT_EQ(listed(fm2->window()), QStringList{QStringLiteral("t.txt")});
  // s2 refers into this object's window, so nothing may read it after this point.
  fm2.reset();
  // The window closes only its own connection.
  EXPECT_TRUE(qx::com::toPtr<qx::ado::Connection>(handed)->isOpen());
}

TEST_P(StoreTest, DeletesThroughTheWorkspaceProcedureWithApostrophes) {
  // An apostrophe would end a quoted SQL literal or a single-quoted XML attribute, and the
  // ampersand and angle bracket need escaping in XML, so this one name exercises both the fetch
  // and the delete request.
  const QString odd = QStringLiteral("o'neil & <co>.txt");
  const QString cs = encyclopedia(GetParam(), {{odd, "X"}, {QStringLiteral("keep.txt"), "K"}});
  auto fm = open(cs, master);
  frmFileManager* w = fm->window();
  QStringList statuses;
  qx::com::connectEvent(fm.get(), &QXFileManager::Status, w, [&](const QString& t) { statuses << t; });
  // Fetch by a name with an apostrophe.
  const QString copy = frmFileManager::localCopyPath(odd);
  w->store().fetch(odd, copy);
  QFile f(copy);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("X"));
  // Masks out four permission bits and expects none of them: the copy may not be readable by group
  // or others, nor executable by its owner. Mode 0600 passes, while 0644 fails on both read bits.
  EXPECT_EQ(QFileInfo(copy).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOwner |
                                             QFileDevice::ExeUser),
            QFileDevice::Permissions());
  // The delete command works on the selected rows, so the selection has to come first.
  selectName(w, odd);
  w->dispatch(kCmdDelete);
  EXPECT_EQ(listed(w), QStringList{QStringLiteral("keep.txt")});
  // Asks the table itself, because the row could be missing from the window's list and still be
  // stored.
  EXPECT_EQ(column(cs, QStringLiteral("SELECT Name FROM Files ORDER BY Name")), QStringList{QStringLiteral("keep.txt")});
  EXPECT_TRUE(statuses.contains(text(kTextDeleted)));
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_P(StoreTest, ATreeThatDoesNotParseLeavesWorkspaceModeOnWithoutWorkspaces) {
  if (GetParam() == Engine::File) GTEST_SKIP() << "an encyclopedia file always writes its tree";
  const QString cs = encyclopedia(GetParam(), {{QStringLiteral("a.txt"), "A"}});
  auto c = qx::ado::Connection::open(db->connectionString());
  // The returned text breaks off inside the Name attribute, so no XML parser can accept it. The
  // function has to be replaced after the encyclopedia is built and before the window opens, since
  // opening is what reads the tree.
  c->execute(QStringLiteral("CREATE OR REPLACE FUNCTION qxsf_workspacesretrievetree(p_wid integer) RETURNS text "
                            "LANGUAGE sql AS $$ SELECT '<Workspace ID=\"1\" Name=\"Mas'::text $$"));
  c->Close();
  auto fm = open(cs, 0);
  FileStore& s = fm->window()->store();
  // A failed tree leaves the count at 0 and the name empty but does not switch the store to plain
  // mode, and the files are still listed because the listing does not need the tree.
  EXPECT_TRUE(s.workspaceMode);
  EXPECT_EQ(s.workspaceCount, 0);
  EXPECT_EQ(s.workspaceName, QString());
  EXPECT_FALSE(s.baseline);
  EXPECT_EQ(listed(fm->window()), QStringList{QStringLiteral("a.txt")});
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values(Engine::File, Engine::Server), engineName);

// ---- Oracle connection strings ------------------------------------------------------------------

TEST_F(FileManagerTest, OracleProviderDropsTheCatalogAndSwitchesTheSchema) {
  QX_REQUIRE_PG();
  // Called to build the server database; the returned string is not needed, because the next one
  // is made from the same database with the Oracle provider's name.
  encyclopedia(Engine::Server, {{QStringLiteral("a.txt"), "A"}});
  // The catalog names the schema of an Oracle repository.
  const QString cs = db->connectionString(QStringLiteral("OraOLEDB.Oracle")) + QStringLiteral("Initial Catalog=public;");
  auto fm = open(cs, 0);
  FileStore& s = fm->window()->store();
  EXPECT_EQ(s.databaseKind, kStoreOracle);
  EXPECT_EQ(s.parameterBase, 0);
  EXPECT_EQ(s.settingsAppName, QStringLiteral("QXCXO"));
  EXPECT_EQ(s.databaseLabel, QStringLiteral("public"));
  EXPECT_EQ(s.dateColumn(), QStringLiteral("QXDATE"));
  // The store keeps the string exactly as given, catalog included, although the live connection
  // checked next was opened without it.
  EXPECT_EQ(s.connectionString, cs);
  // The connection was opened without the catalog; the schema is the session's.
  EXPECT_FALSE(s.connection->ConnectionString().contains(QStringLiteral("Initial Catalog"), Qt::CaseInsensitive))
      << s.connection->ConnectionString().toStdString();
  EXPECT_EQ(qx::vb::CStr(s.connection->execute(QStringLiteral("SELECT current_schema()"))->value(0)),
            QStringLiteral("public"));
  EXPECT_TRUE(fm->window()->windowTitle().contains(QStringLiteral("public")));
}

// ---- without workspaces ----------------------------------------------------------------------

TEST_F(FileManagerTest, PlainStoreDeletesRowByRowRequeryingEveryHundredRows) {
  QList<StoredFile> files;
  QStringList names;
  // Zero-padded numbers run from f000.txt to f249.txt, so name order equals number order, and 250
  // rows cross the hundred-row mark twice.
  for (int i = 0; i < 250; ++i) {
    names << QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
    files << StoredFile{names.last(), "x"};
  }
  const QString cs = plainStore(files);
  auto fm = open(cs);
  frmFileManager* w = fm->window();
  // Stops here if the store is in workspace mode, since everything below describes deletion row by
  // row.
  ASSERT_FALSE(w->store().workspaceMode);
  QList<int> steps, requeriedAt;
  qint32 initMin = -1, initMax = -1, resets = 0;
  QStringList statuses;
  qx::com::connectEvent(fm.get(), &QXFileManager::ProgressBarInit, w, [&](qint32 a, qint32 b) {
    initMin = a;
    initMax = b;
  });
  qx::com::connectEvent(fm.get(), &QXFileManager::ProgressBar, w, [&](qint32 v) { steps << v; });
  qx::com::connectEvent(fm.get(), &QXFileManager::ResetProgressBar, w, [&] { ++resets; });
  qx::com::connectEvent(fm.get(), &QXFileManager::Status, w, [&](const QString& t) { statuses << t; });
  // Records the row in progress each time the store pumps events. A progress step is sent after
  // each row, so the steps seen so far plus one is the current row: no steps give 1, a hundred
  // steps give 101.
  w->store().pumpEvents = [&] { requeriedAt << int(steps.size()) + 1; };
  QList<int> all;
  // Grid rows count from 1, as row 0 is the header.
  for (int r = 1; r <= 250; ++r) all << r;
  selectRows(w, all);
  w->dispatch(kCmdDelete);
  // value(0) gives an empty string when no status arrived, so the check fails cleanly where an
  // index would run past the end.
  EXPECT_EQ(statuses.value(0), text(kTextDeleted));
  EXPECT_EQ(requeriedAt, (QList<int>{1, 101, 201}));  // while deleting rows 1, 101 and 201
  EXPECT_EQ(initMin, 0);
  // The range ends at the number of selected rows, and with one step per row the last step reaches
  // it exactly. The bar is then reset once for the whole run, not once per hundred rows.
  EXPECT_EQ(initMax, 250);
  ASSERT_EQ(steps.size(), 250);
  EXPECT_EQ(steps.first(), 1);
  EXPECT_EQ(steps.last(), 250);
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(statuses.contains(text(kTextDeleted)));
  EXPECT_TRUE(listed(w).isEmpty());
  auto c = qx::ado::Connection::open(cs);
  EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM Files"))->value(0).toInt(), 0);
}

TEST_F(FileManagerTest, PlainStoreFetchesAndDeletesNamesWithApostrophes) {
  // The second name differs only by the apostrophe, so a store that dropped the character would
  // fetch or delete the wrong file and be caught.
  const QString cs = plainStore({{QStringLiteral("it's.txt"), "apostrophe"}, {QStringLiteral("its.txt"), "plain"}});
  auto fm = open(cs);
  frmFileManager* w = fm->window();
  const QString copy = frmFileManager::localCopyPath(QStringLiteral("it's.txt"));
  w->store().fetch(QStringLiteral("it's.txt"), copy);
  QFile f(copy);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("apostrophe"));
  selectName(w, QStringLiteral("it's.txt"));
  QStringList statuses;
  // Connected after the row is selected, so the first recorded status belongs to the delete and
  // not to the selection.
  qx::com::connectEvent(fm.get(), &QXFileManager::Status, w, [&](const QString& t) { statuses << t; });
  w->dispatch(kCmdDelete);
  EXPECT_EQ(statuses.value(0), text(kTextDeleted));
  EXPECT_EQ(listed(w), QStringList{QStringLiteral("its.txt")});
}

// The workspace procedure's result codes and their reports: the server encyclopedia's delete
// procedure replaced by one that records its inputs and answers a given code; reached through
// the SQL Server provider (return value first) and the native PostgreSQL provider (none).
TEST_F(FileManagerTest, WorkspaceDeleteResultCodesOnBothProviders) {
  QX_REQUIRE_PG();
  const QString native = encyclopedia(Engine::Server, {{QStringLiteral("a.txt"), "A"}});
  auto c = qx::ado::Connection::open(native);
  c->execute(QStringLiteral("CREATE TABLE fm_answer (code integer, xml text, wid integer)"));
  c->execute(QStringLiteral("INSERT INTO fm_answer VALUES (0, NULL, NULL)"));
  c->execute(QStringLiteral(
      "CREATE OR REPLACE FUNCTION qxsp_workspacesdeletefile(p_xml text, p_wid integer, p_reserved text, "
      "OUT p_result integer) LANGUAGE plpgsql AS $$ BEGIN UPDATE fm_answer SET xml = p_xml, wid = p_wid; "
      "SELECT code INTO p_result FROM fm_answer; END $$"));
  struct Case {
    qint32 result;
    qint32 text;  // 0: no report
  };
  // The four negative codes each have a message of their own and 0 reports success. A positive
  // code such as 3 must produce no report at all.
  const Case cases[] = {{-4, kTextDeleteBadName}, {-3, kTextDeleteBadList}, {-2, kTextDeleteReadOnly},
                        {-1, kTextDeleteNoWorkspace}, {0, kTextDeleted}, {3, 0}};
  // Both strings lead to the same database; only the provider differs, and with it the way the
  // result code comes back.
  for (const QString& cs : {native, db->connectionString(QStringLiteral("SQLOLEDB"))}) {
    for (const Case& k : cases) {
      // Clearing the recorded inputs keeps a case from passing on what the previous one left
      // behind.
      c->execute(QStringLiteral("UPDATE fm_answer SET code = ?, xml = NULL, wid = NULL"), {k.result});
      auto fm = open(cs, master);
      frmFileManager* w = fm->window();
      QStringList statuses;
      qx::com::connectEvent(fm.get(), &QXFileManager::Status, w, [&](const QString& t) { statuses << t; });
      selectName(w, QStringLiteral("a.txt"));
      w->dispatch(kCmdDelete);
      const auto rs = c->execute(QStringLiteral("SELECT xml, wid FROM fm_answer"));
      // The names travel as one XML text with a File element inside Root, and the workspace id
      // goes separately.
      EXPECT_EQ(qx::vb::CStr(rs->value(0)), QStringLiteral("<Root><File Name='a.txt'/></Root>")) << k.result;
      EXPECT_EQ(rs->value(1).toInt(), master) << k.result;
      // Drops the empty statuses and compares the rest as a whole list, so a report sent twice
      // fails as well as a missing one.
      QStringList reports = statuses.filter(QRegularExpression(QStringLiteral(".+")));
      if (k.text) EXPECT_EQ(reports, QStringList{text(k.text)}) << k.result << " " << cs.toStdString();
      else EXPECT_EQ(reports, QStringList()) << k.result << " " << cs.toStdString();
      EXPECT_TRUE(boxes().isEmpty()) << k.result;  // hidden: events only
    }
  }
  c->Close();
  // Apostrophe, ampersand and less-than become numeric references. The greater-than sign and the
  // double quote may stay, because the attribute is delimited by single quotes.
  EXPECT_EQ(FileStore::deleteRequestXml({QStringLiteral("a'b&c<d>\"e")}),
            QStringLiteral("<Root><File Name='a&#39;b&#38;c&#60;d>\"e'/></Root>"));
}

TEST_F(FileManagerTest, ViewNamesAreCheckedBeforeUse) {
  struct Case {
    const char* name;
    bool ok;
  };
  // Accepted are a plain name, one schema prefix, bracketed parts that may hold a space, and a
  // call with an argument. Refused are the empty name, three-part names and anything that goes on
  // after a complete name or call.
  const Case cases[] = {{"qxsf_workspacefiles(12)", true}, {"QXV_Files_3", true}, {"dbo.QXV_Files", true},
                        {"[dbo].[QX Files]", true},      {"Files; DROP TABLE Files", false},
                        {"x) UNION SELECT", false},      {"", false},
                        {"a.b.c", false},                {"f(1) f2", false}};
  for (const Case& c : cases)
    EXPECT_EQ(FileStore::isViewName(QString::fromLatin1(c.name)), c.ok) << c.name;
}

TEST_F(FileManagerTest, AnUnreachableDatabaseIsReportedAndTheWindowStays) {
  auto fm = qx::com::makePtr<QXFileManager>();
  QStringList statuses;
  // Serves as the receiver because the window does not exist yet, and the handler must be
  // connected before Init to catch what Init reports.
  QObject context;
  qx::com::connectEvent(fm.get(), &QXFileManager::Status, &context, [&](const QString& t) { statuses << t; });
  QVariant none;
  // The folder does not exist and SQLite creates no folders, so opening has to fail; the check
  // below makes sure no file was made either.
  fm->Init(QStringLiteral("Modelhall"), none, QStringLiteral("Provider=SQLite;Data Source=") + root +
                                                  QStringLiteral("/no/such/folder/x.qxe"),
           0);
  ASSERT_TRUE(fm->window());
  // Init must return normally and report the failure once, with the window already made.
  ASSERT_EQ(statuses.size(), 1);
  EXPECT_TRUE(statuses[0].contains(text(kTextErrorNumber))) << statuses[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/no/such/folder/x.qxe")));
  // The window can still be shown and closed.
  fm->Show(false);
  EXPECT_TRUE(fm->window()->isVisible());
  fm->window()->Unload();
  EXPECT_FALSE(fm->window()->isVisible());
}

}  // namespace
