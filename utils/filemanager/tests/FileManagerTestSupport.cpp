/*
 * Sets up stores for the file manager tests and reads back what its window shows. A test builds a
 * store with encyclopedia or plainStore, passes the returned string to open, then works on the
 * window by grid rows and collects the messages with boxes. The ids in master, team and base hold
 * values once encyclopedia has run. PATH and the message box recorder belong to the whole process,
 * so SetUp and TearDown save or reset them around each test.
 */
#include "utils/filemanager/tests/FileManagerTestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/tests/PgTestSupport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/sql/FileWorkspaceObjects.h"
#include "platform/ui/grid/Grid.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"
#include "utils/filemanager/FileManagerTexts.h"
#include "utils/files/FileGlobals.h"
#include "utils/files/QX_File_Utils.h"
#include "utils/general/QXEnums.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QImage>
#include <QListWidget>

#include <cstdlib>

namespace qx::utils::test {

void FileManagerTest::SetUp() {
  UiTest::SetUp();
  qx::engine::schema::installFileWorkspaceObjects();
  qx::win::MessageBoxService::reset();
  root = qx::test::testRoot();
  path = qgetenv("PATH");
}

void FileManagerTest::TearDown() {
  qx::win::MessageBoxService::reset();
  qputenv("PATH", path);
  setFileManagerNewMode(false);
  // For a file store db is empty and this does nothing; a server database goes before the base
  // fixture is torn down.
  db.reset();
  UiTest::TearDown();
}

QString FileManagerTest::encyclopedia(Engine engine, const QList<QPair<QString, QByteArray>>& masterFiles,
                                      const QList<QPair<QString, QByteArray>>& teamFiles) {
  QString location;
  if (engine == Engine::Server) {
    db = std::make_unique<qx::ado::test::PgTestDatabase>();
    EXPECT_TRUE(db->ok()) << db->error().toStdString();
    location = db->connectionString();
  } else {
    // The counter outlives the test, so several stores made in one run get names of their own,
    // such as ency-1.qxe and ency-2.qxe.
    static int counter = 0;
    location = root + QStringLiteral("/ency-%1.qxe").arg(++counter);
  }
  qx::engine::CreateOptions options;
  options.auditId = QStringLiteral("ALICE");
  qx::engine::Error err;
  auto ency = qx::engine::Encyclopedia::create(location, options, &err);
  EXPECT_TRUE(ency) << err.message.toStdString();
  // EXPECT_TRUE does not leave the function, so this return keeps the lines below from using a
  // null encyclopedia. The caller then gets an empty string.
  if (!ency) return {};
  master = ency->currentWorkspace();
  team = ency->createWorkspace(master, QStringLiteral("Team"), QString(), &err);
  base = ency->createWorkspace(master, QStringLiteral("Base"), QString(), &err);
  EXPECT_TRUE(ency->setWorkspaceBaseline(base, 1, &err)) << err.message.toStdString();
  // write takes no workspace, so the workspace has to be made current before its files are
  // written.
  auto store = [&](qint32 ws, const QList<QPair<QString, QByteArray>>& files) {
    EXPECT_TRUE(ency->setCurrentWorkspace(ws, &err)) << err.message.toStdString();
    for (const auto& f : files) EXPECT_TRUE(ency->files().write(f.first, f.second, &err)) << err.message.toStdString();
  };
  store(master, masterFiles);
  store(team, teamFiles);
  // Lets go of the creating object before the test opens the same store through the returned
  // string.
  ency.reset();
  return engine == Engine::Server ? location : QStringLiteral("Provider=SQLite;Data Source=") + location;
}

QString FileManagerTest::plainStore(const QList<StoredFile>& files) {
  static int counter = 0;
  const QString file = root + QStringLiteral("/plain-%1.db").arg(++counter);
  // Create=True makes the new file; the string returned at the end leaves it out, as the file
  // exists by then.
  auto c = qx::ado::Connection::open(QStringLiteral("Provider=SQLite;Create=True;Data Source=") + file);
  c->execute(QStringLiteral("CREATE TABLE Files (Name TEXT, Date TEXT, Type TEXT, Data BLOB, WID INTEGER, "
                               "Version INTEGER, Activity TEXT, PRIMARY KEY (Name, Type))"));
  c->BeginTrans();
  // The key takes the type as well, which differs per row, so that rows without a name differ.
  int n = 0;
  for (const StoredFile& f : files)
    c->execute(QStringLiteral("INSERT INTO Files (Name, Date, Type, Data, WID) VALUES (?, '2026-12-01 10:00:00', ?, ?, 1)"),
               {f.name, QString::number(++n), f.data});
  c->CommitTrans();
  c->Close();
  return QStringLiteral("Provider=SQLite;Data Source=") + file;
}

qx::com::Ptr<QXFileManager> FileManagerTest::open(const QString& connectString, qint32 workspaceId, bool newMode) {
  auto fm = qx::com::createObject<QXFileManager>(QStringLiteral("QXUtils.QXFileManager"));
  EXPECT_TRUE(fm);
  // As the main window's command calls it: by name, no connection (a plain Empty, not a reference).
  qx::com::call(qx::com::ObjectRef(fm.get()), newMode ? "Init_New" : "Init",
                {QStringLiteral("Modelhall"), QVariant(), connectString, workspaceId});
  return fm;
}

// Row 0 of the grid is the heading, so the name at index i of the result stands in grid row i + 1.
QStringList FileManagerTest::listed(frmFileManager* w) {
  QStringList names;
  for (int r = 1; r < w->grid()->Rows(); ++r) names << w->grid()->TextMatrix(r, 0);
  return names;
}

QStringList FileManagerTest::extensions(frmFileManager* w, bool checkedOnly) {
  QStringList out;
  for (int i = 0; i < w->extensionList()->count(); ++i) {
    auto* item = w->extensionList()->item(i);
    if (!checkedOnly || item->checkState() == Qt::Checked) out << item->text();
  }
  return out;
}

// Sets the flag on each data row, so an earlier selection is cleared as well. The first of the
// given rows also becomes the current row; with an empty list the current row stays where it was.
void FileManagerTest::selectRows(frmFileManager* w, const QList<int>& rows) {
  auto* g = w->grid();
  for (int r = 1; r < g->Rows(); ++r) g->put_IsSelected(r, rows.contains(r));
  if (!rows.isEmpty()) {
    g->setRow(rows.first());
    g->setRowSel(rows.first());
  }
}

void FileManagerTest::selectName(frmFileManager* w, const QString& name) {
  // A name that is not listed gives -1 + 1 = 0, the heading row, which the assertion catches. The
  // assertion leaves this helper but not the calling test.
  const int row = int(listed(w).indexOf(name)) + 1;
  ASSERT_GE(row, 1) << name.toStdString();
  selectRows(w, {row});
}

// Reading empties the record, so each call gives the boxes since the one before. A call whose
// result is dropped just discards earlier boxes.
QStringList FileManagerTest::boxes() {
  QStringList texts;
  for (const auto& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
  qx::win::MessageBoxService::reset();
  return texts;
}

void FileManagerTest::installHandler(bool record) {
  // PATH is replaced by this one folder, not extended. With record false the folder gets no
  // xdg-open, so a search along PATH does not find one installed on the machine.
  const QString bin = root + (record ? QStringLiteral("/handler-bin") : QStringLiteral("/no-handler-bin"));
  QDir().mkpath(bin);
  if (record) {
    QFile script(bin + QStringLiteral("/xdg-open"));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // Appends its first argument as one line to opened.log, which opened() reads. The shell is
    // named by its full path because PATH no longer leads to it.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1/opened.log'\n").arg(root).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  qputenv("PATH", bin.toUtf8());
}

QStringList FileManagerTest::opened(int expected) const {
  // The handler runs on its own: wait (at most 10 s) until it has logged what is expected.
  QStringList lines;
  // The timer is still invalid on the first pass, so the log is read at least once. With expected
  // 0 that first read ends the loop; after the time limit the lines read so far are returned and
  // the caller's comparison fails.
  for (QElapsedTimer t; !t.isValid() || t.elapsed() < 10000;) {
    if (!t.isValid()) t.start();
    QFile log(root + QStringLiteral("/opened.log"));
    if (log.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() >= expected) break;
    QThread::msleep(20);
  }
  return lines;
}

QString FileManagerTest::temporaryFolder() const {
  return g_objFileUtils()->QX_File_GetFolderLocation(0, QXEnums::QXSF_TemporaryFolder, false);
}

QString FileManagerTest::text(qint32 id) { return fileManagerString(id); }

QByteArray FileManagerTest::png(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray FileManagerTest::gif() {
  // A 1x1 GIF.
  return QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
}

QByteArray FileManagerTest::svg() {
  return QByteArrayLiteral(
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' fill='blue'/></svg>");
}

}  // namespace qx::utils::test
