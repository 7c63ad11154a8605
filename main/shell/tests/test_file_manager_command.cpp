// The main window's file-manager command with the real file manager (QXUtils, by its ProgID) and
// the engine's workspace components: on a copy of the sample encyclopedia and on a server
// encyclopedia in the ado layer's private PostgreSQL test cluster, the stored files are listed,
// a PNG is previewed, the workspace is changed and a text file is opened with the desktop's
// handler (a stand-in that records what it is asked to open). Screenshots of each step.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/ProgramState.h"
#include "platform/ado/Connection.h"
#include "platform/ado/tests/PgTestSupport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "testsupport/TestEnvironment.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QThread>

#include <gtest/gtest.h>

#include QX_MAIN_TEST_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::main;
using namespace qx::main::test;

namespace {

// Drives the file manager command end to end, once on a copied SQLite sample and once on a
// PostgreSQL database. Each test first stores picture.png in the starting workspace and "team
// notes.txt" in a workspace called Team, then lets go of its own encyclopedia. After that driveAll
// hands the connection string to run, which puts two small fakes into the global state, clicks the
// toolbar tool and works the modal dialog from a hook set beforehand. The proof that a file was
// opened comes from outside the process: a shell script on PATH appends the file's path to a log,
// which the test polls.
class FakeEncy : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  qint32 workspace = 1;
  // The number is narrowed to 16 bits here, so a test must choose a workspace that fits in a
  // qint16.
  qint16 GetWorkspaceID() override { return qint16(workspace); }
  bool IsEncyWorkspaceEnabled() override { return true; }
};

// The engine as far as the encyclopedia's connection string goes.
class ConnectImf : public qx::com::Object {
  Q_OBJECT
 public:
  QString connect;
  // Q_INVOKABLE makes the method callable by name through the meta-object. The result goes out
  // through text, the second argument is ignored, and the return value is 0 in every case.
  Q_INVOKABLE qint32 QXGetEncyConnectionString(QString& text, qint32) {
    text = connect;
    return 0;
  }
};

// The workspace chooser's dialog answers with the workspace of that name.
class ChooseByName : public qx::engine::QuietConnectionDialogs {
 public:
  explicit ChooseByName(QString name) : m_name(std::move(name)) {}
  // The answer is true even when no workspace has the name, and id then keeps the value it came in
  // with. A missing "Team" therefore shows up only later, in driveAll's checks of the listing and
  // the title. If two workspaces shared the name, the last one would win.
  bool chooseWorkspace(const QString&, const QList<qx::engine::Workspace>& ws, qint32* id) override {
    for (const auto& w : ws)
      if (w.name == m_name) *id = w.id;
    return true;
  }

 private:
  QString m_name;
};

// Encodes a real 60 x 40 image, so that the preview has to decode a valid PNG instead of merely
// finding a file with the right extension.
QByteArray png() {
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class FileManagerCommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    const QString bin = QString::fromUtf8(QX_BIN_DIR);
    qx::com::registerServer(QStringLiteral("QXUtils.QXFileManager"), bin + QStringLiteral("/libQXUtils.so"));
    for (const char* c : {"QXWorkspaces.WorkspaceSupportProbe", "QXWorkspaces.WorkspaceChooser"})
      qx::com::registerServer(QLatin1String(c), bin + QStringLiteral("/libqxengine.so"));
    loadWindow();
    state().gStartupDone = true;
    state().gHoldBackUI = false;
    root = qx::test::testRoot();
    // Saved before anything below can fail: TearDown also runs after a failed ASSERT in SetUp, and
    // would otherwise restore an empty PATH.
    path = qgetenv("PATH");
    // The desktop's handler: records each file it is asked to open.
    const QString handlers = root + QStringLiteral("/handlers");
    QDir().mkpath(handlers);
    QFile script(handlers + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script appends its first argument as one line to opened.log. "$1" is quoted, so a path
    // with a space, such as the one ending in "/team notes.txt", stays a single argument. The root
    // is pasted between single quotes and so must not contain one itself.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1/opened.log'\n").arg(root).toUtf8());
    script.close();
    // Without the execute bit the lookup through PATH would pass over the script.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // PATH is replaced, not extended, so a desktop handler installed on the machine cannot be
    // found and started instead. The script itself still runs, because its interpreter is named by
    // an absolute path.
    qputenv("PATH", handlers.toUtf8());
  }
  void TearDown() override {
    qputenv("PATH", path);
    qx::engine::setConnectionDialogs(nullptr);
    MainWindowTest::TearDown();
  }

  // The handler runs as a process of its own, so its log may appear only after the command has
  // returned. The log is read again every 20 ms until it has the expected number of lines, for at
  // most 10 seconds. On a timeout the lines found so far are returned, and the caller has to check
  // the count.
  QStringList opened(int expected) const {
    QStringList lines;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
      QFile log(root + QStringLiteral("/opened.log"));
      if (log.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
      if (lines.size() >= expected) break;
      QThread::msleep(20);
    }
    return lines;
  }

  static void shot(QWidget* w, const QString& name) {
    const QString extra = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    EXPECT_TRUE(qx::ui::saveScreenshot(w, qx::test::testRoot() + u'/' + name + QStringLiteral(".png")));
    // The additional copy is a convenience for whoever sets the variable. Unlike the one in the
    // test root, its failure does not fail the test.
    if (!extra.isEmpty()) qx::ui::saveScreenshot(w, extra + u'/' + name + QStringLiteral(".png"));
  }

  // Row 0 is the heading, so the names start at row 1. An index in this list is therefore one less
  // than the grid row, which clickRow makes up for.
  static QStringList names(qx::ui::Grid* g) {
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) out << g->TextMatrix(r, 0);
    return out;
  }
  // A click on the row, as the grid's view turns a mouse press into the grid's events.
  static void clickRow(qx::ui::Grid* g, const QString& name, bool twice = false) {
    // An unknown name gives index -1 and so row 0, which the next line rejects; the second name
    // has index 1 and gives row 2. The ASSERT leaves only clickRow, and the caller carries on.
    const int row = int(names(g).indexOf(name)) + 1;
    ASSERT_GE(row, 1) << name.toStdString();
    // The mouse cell and the current cell are moved before the events are raised, so a handler
    // that asks for either finds the clicked row. A double click follows an ordinary click, as it
    // does with a real mouse.
    g->setMouseCell(row, 0);
    g->userMoveTo(row, 0, false, false);
    g->raiseClick();
    if (twice) g->raiseDblClick();
  }

  // Runs the command on the encyclopedia; drive works the modal window, then closes it.
  void run(const QString& connect, qint32 workspace, const std::function<void(QDialog*, qx::ui::Grid*)>& drive) {
    auto ency = qx::com::makePtr<FakeEncy>();
    ency->workspace = workspace;
    objectModelState().gEncyclopedia = ency;
    auto imf = qx::com::makePtr<ConnectImf>();
    imf->connect = QStringLiteral("514|") + connect;
    state().gImfEngine = imf;
    bool ran = false;
    // The hook must be in place before ATB_Click, which does not return until the modal dialog is
    // closed. Capturing locals by reference works for the same reason: the dialog lives entirely
    // within this call.
    qx::ui::onNextModalDialog([&](QDialog* d) {
      ran = true;
      auto* view = d->findChild<qx::ui::GridView*>(QStringLiteral("fg"));
      EXPECT_TRUE(view);
      if (view) drive(d, view->grid());
      // Reached on every path: a failed ASSERT inside drive returns from drive only. If the dialog
      // stayed open, the click below would never return.
      d->close();
    });
    qx::com::Ptr<QXToolbarTool> t = form->ATB()->Tools()->item(QStringLiteral("QXIDM_352"));
    if (!t) t = form->ATB()->Tools()->add(61352, QStringLiteral("QXIDM_352"));
    form->ATB_Click(t.get());
    EXPECT_TRUE(ran);
    // Together with ran this shows that exactly the expected dialog used up the hook, and that
    // none is left over to seize a dialog of a later step.
    EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
    objectModelState().gEncyclopedia = nullptr;
    state().gImfEngine.reset();
  }

  // Lists, previews, changes to the workspace "Team" and opens its text file.
  void driveAll(const QString& connect, qint32 workspace, const QString& prefix) {
    qx::engine::setConnectionDialogs(std::make_shared<ChooseByName>(QStringLiteral("Team")));
    run(connect, workspace, [&](QDialog* d, qx::ui::Grid* g) {
      EXPECT_TRUE(names(g).contains(QStringLiteral("picture.png"))) << names(g).join(u',').toStdString();
      clickRow(g, QStringLiteral("picture.png"));
      auto* preview = d->findChild<QLabel*>(QStringLiteral("imgPreview"));
      ASSERT_TRUE(preview);
      EXPECT_FALSE(preview->pixmap().isNull());
      shot(d, prefix + QStringLiteral("-listed-and-previewed"));
      // The dialog lives in this thread, so the call by name runs directly. The chooser has
      // answered and the list has been refilled by the time the next line looks at it.
      QMetaObject::invokeMethod(d, "dispatch", Q_ARG(qint32, 2202));
      EXPECT_TRUE(names(g).contains(QStringLiteral("team notes.txt"))) << names(g).join(u',').toStdString();
      // The old name has to be gone as well: the new workspace's files replace the list and are
      // not added to it.
      EXPECT_FALSE(names(g).contains(QStringLiteral("picture.png")));
      EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral(": Team"))) << d->windowTitle().toStdString();
      clickRow(g, QStringLiteral("team notes.txt"), true);
      shot(d, prefix + QStringLiteral("-team-workspace"));
    });
    // Read after run has closed the dialog, so the file handed to the desktop must still exist,
    // with its full content, once the file manager is gone.
    const QStringList files = opened(1);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("/team notes.txt"))) << files[0].toStdString();
    QFile copy(files[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("notes of the team"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
  }

  QString root;
  QByteArray path;
};

TEST_F(FileManagerCommandTest, OnTheSampleEncyclopedia) {
  const QString sample = root + QStringLiteral("/Sample.qxe");
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_BIN_DIR) + QStringLiteral("/data/sample/Sample.qxe"), sample));
  // QFile::copy carries the permissions over, so a copy of a read-only sample could not be written
  // to without this.
  QFile::setPermissions(sample, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  {
    qx::engine::Error err;
    auto ency = qx::engine::Encyclopedia::open(sample, {}, &err);
    ASSERT_TRUE(ency) << err.message.toStdString();
    qint32 master = 0;
    // The master workspace is recognised by having no parent. If none were found, master would
    // stay 0.
    for (const auto& w : ency->workspaces(&err)) if (w.parentId == 0) master = w.id;
    const qint32 team = ency->createWorkspace(master, QStringLiteral("Team"), QString(), &err);
    ASSERT_GT(team, 0) << err.message.toStdString();
    // A file is written into the current workspace, hence the switch before each write. Master is
    // made current again at the end, because driveAll expects picture.png in the first listing.
    ASSERT_TRUE(ency->setCurrentWorkspace(master, &err));
    ASSERT_TRUE(ency->files().write(QStringLiteral("picture.png"), png(), &err)) << err.message.toStdString();
    ASSERT_TRUE(ency->setCurrentWorkspace(team, &err));
    ASSERT_TRUE(ency->files().write(QStringLiteral("team notes.txt"), "notes of the team", &err));
    ASSERT_TRUE(ency->setCurrentWorkspace(master, &err));
  }
  driveAll(QStringLiteral("Provider=SQLite;Data Source=") + sample, 0, QStringLiteral("filemanager-sample"));
}

TEST_F(FileManagerCommandTest, OnAServerEncyclopedia) {
  QX_REQUIRE_PG();
  qx::ado::test::PgTestDatabase db;
  ASSERT_TRUE(db.ok()) << db.error().toStdString();
  const QString location = db.connectionString();
  {
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("ALICE");
    qx::engine::Error err;
    auto ency = qx::engine::Encyclopedia::create(location, options, &err);
    ASSERT_TRUE(ency) << err.message.toStdString();
    const qint32 master = ency->currentWorkspace();
    const qint32 team = ency->createWorkspace(master, QStringLiteral("Team"), QString(), &err);
    ASSERT_TRUE(ency->files().write(QStringLiteral("picture.png"), png(), &err)) << err.message.toStdString();
    ASSERT_TRUE(ency->setCurrentWorkspace(team, &err));
    ASSERT_TRUE(ency->files().write(QStringLiteral("team notes.txt"), "notes of the team", &err));
  }
  // Team was the last workspace made current above, yet the first listing must show picture.png.
  // The database object lives until the end of the test, so the command can still connect to it.
  driveAll(location, 1, QStringLiteral("filemanager-server"));
}

}  // namespace

#include "test_file_manager_command.moc"
