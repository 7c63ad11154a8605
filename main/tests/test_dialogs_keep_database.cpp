// Every file and folder dialog of the program, shown on the folder of the open encyclopedia
// while another process writes to it: the dialog lists the folder (the database and its -wal
// and -shm files among its entries) and is cancelled; then both processes write in turn, each
// of the other process's sessions ending with its close. Every row either wrote is there
// afterwards and the database passes its integrity check.
//
// A listing that opened and closed those files took away this process's SQLite locks, so the
// other process's close took the database for unused: it checkpointed it and removed the WAL
// and shared-memory files this process still wrote to, and its own later writes were lost or
// overwritten page by page.
#include "main/browser/FBrowserTabConfig.h"
#include "main/startup/tests/EncyTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/WindowedConnectionDialogs.h"
#include "platform/engine/imf/WindowedDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/vba/Host.h"
#include "platform/vba/MacroEditor.h"

#include "testsupport/TestEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace qx::main::test;
using qx::engine::EngineState;

namespace {

constexpr int kWaitMs = 20000;
constexpr qint32 kEntityType = 30;  // the default metamodel's entity
const QString kWriterAuditId = QStringLiteral("WRITER");

// A definition stored through the engine's model store; its id, 0 (with a failure) when refused.
qint32 define(qx::engine::ModelStore& store, const QString& name) {
  qx::engine::ItemRecord record;
  qx::engine::Error err;
  if (!store.prepareNew(qx::engine::kDefinitionClass, kEntityType, name, &record, &err) || !store.save(record, &err)) {
    ADD_FAILURE() << "storing " << name.toStdString() << ": " << err.message.toStdString();
    return 0;
  }
  return record.item.ddId;
}

}  // namespace

// The other process, run by the test below (disabled when run on its own): for each line
// "<encyclopedia>\t<name>" on its input it opens the encyclopedia, stores a definition of that
// name, closes the encyclopedia and answers the definition's id (0 when it could not).
TEST(DialogsKeepDatabaseWriter, DISABLED_Writer) {
  QFile input;
  ASSERT_TRUE(input.open(stdin, QIODevice::ReadOnly));
  for (QByteArray line = input.readLine(); !line.isEmpty(); line = input.readLine()) {
    const QStringList parts = QString::fromUtf8(line.trimmed()).split(u'\t');
    qint32 id = 0;
    if (parts.size() == 2) {
      qx::engine::OpenOptions options;
      options.auditId = kWriterAuditId;
      qx::engine::Error err;
      auto ency = qx::engine::Encyclopedia::open(parts[0], options, &err);
      EXPECT_TRUE(ency) << err.message.toStdString();
      if (ency) id = define(ency->store(), parts[1]);
    }
    std::printf("%d\n", id);
    std::fflush(stdout);
  }
}

namespace {

// Shows the folder in the dialog as a user who goes there does (a file dialog goes to it, a
// folder tree opens it) and waits until the dialog has listed it; false when it never did.
bool listFolder(QDialog* d, const QString& folder) {
  auto* model = d->findChild<QFileSystemModel*>();
  if (!model) {
    ADD_FAILURE() << d->objectName().toStdString() << " lists no folder";
    return false;
  }
  QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
  if (auto* files = qobject_cast<QFileDialog*>(d)) {
    // By way of the folder above, so that it is listed anew also where the dialog started in it.
    files->setDirectory(QFileInfo(folder).path());
    files->setDirectory(folder);
  } else {
    auto* tree = d->findChild<QTreeView*>();
    if (!tree) {
      ADD_FAILURE() << d->objectName().toStdString() << " has no folder tree";
      return false;
    }
    const QModelIndex index = model->index(folder);
    tree->setCurrentIndex(index);
    tree->expand(index);
  }
  // The listing's entries reach the model before the end of the listing does.
  return QTest::qWaitFor(
      [&] {
        for (const QList<QVariant>& args : std::as_const(loaded))
          if (args.value(0).toString() == folder) return true;
        return false;
      },
      kWaitMs);
}

class DialogsKeepDatabase : public EncyTest {
 protected:
  void SetUp() override {
    EncyTest::SetUp();
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=DialogsKeepDatabaseWriter.DISABLED_Writer", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(writer.waitForStarted());
  }
  void TearDown() override {
    EngineState::instance().closeEncyclopedia();
    writer.closeWriteChannel();
    writer.waitForFinished(kWaitMs);
    EncyTest::TearDown();
  }

  // The other process stores a definition in its own session; its id, 0 when it could not.
  qint32 writeElsewhere(const QString& path, const QString& name) {
    writer.write((path + u'\t' + name + u'\n').toUtf8());
    // The answer is the first line that is a number (the writer's test output comes first).
    for (;;) {
      while (!writer.canReadLine()) {
        if (!writer.waitForReadyRead(kWaitMs)) {
          ADD_FAILURE() << "the other process did not answer for " << name.toStdString();
          return 0;
        }
      }
      bool number = false;
      const qint32 id = writer.readLine().trimmed().toInt(&number);
      if (!number) continue;
      EXPECT_NE(id, 0) << "the other process did not store " << name.toStdString();
      return id;
    }
  }

  QProcess writer;
};

// How each dialog is reached, and what shows it; the handler queued for it lists the folder.
struct DialogRoad {
  const char* name;
  std::function<void(const QString& folder, const qx::ui::ModalHandler& lister)> show;
};

const DialogRoad kRoads[] = {
    {"open-file dialog of the common dialogs",
     [](const QString&, const qx::ui::ModalHandler& lister) {
       qx::ui::onNextModalDialog(lister);
       qx::com::call(qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg")), "ShowOpen", {0});
     }},
    {"save-file dialog of the common dialogs",
     [](const QString&, const qx::ui::ModalHandler& lister) {
       qx::ui::onNextModalDialog(lister);
       qx::com::call(qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg")), "ShowSave", {0});
     }},
    {"folder picker",
     [](const QString& folder, const qx::ui::ModalHandler& lister) {
       qx::ui::onNextModalDialog(lister);
       qx::com::call(qx::com::createObject(QStringLiteral("QXUtils.QX_File_Utils")), "QX_File_FolderBrowser",
                     {0, QStringLiteral("Choose a folder"), QStringLiteral("Folder"), folder});
     }},
    {"engine's encyclopedia browser",
     [](const QString&, const qx::ui::ModalHandler& lister) {
       qx::ui::onNextModalDialog(lister);
       QString path;
       qx::engine::WindowedEngineDialogs().browseEncyclopedia(&path);
     }},
    {"engine's save-file dialog",
     [](const QString&, const qx::ui::ModalHandler& lister) {
       qx::ui::onNextModalDialog(lister);
       QString path;
       qx::engine::WindowedEngineDialogs().saveFile(QStringLiteral("Save Picture"), QStringLiteral("Pictures (*.png)"),
                                                    QStringLiteral("png"), &path);
     }},
    {"open-encyclopedia dialog's file browser",
     [](const QString& folder, const qx::ui::ModalHandler& lister) {
       qx::ui::onNextModalDialog([](QDialog* d) {
         auto* browse = d->findChild<QPushButton*>(QStringLiteral("cmdBrowse"));
         if (browse) browse->click();
         else ADD_FAILURE() << "the open dialog has no Browse button";
         d->reject();
       });
       qx::ui::onNextModalDialog(lister);
       qx::engine::OpenEncyDialogRequest request;
       request.initialLocation = folder;
       qx::engine::WindowedConnectionDialogs().openEncyclopedia(request);
     }},
    {"macro editor's module import",
     [](const QString&, const qx::ui::ModalHandler& lister) {
       auto host = qx::com::makePtr<qx::vba::Host>();
       host->projects()->add(0, QStringLiteral("Tools"));
       qx::vba::MacroEditor* editor = host->editor();
       editor->refresh();
       qx::ui::onNextModalDialog(lister);
       editor->findChild<QAction*>(QStringLiteral("actionImport"))->trigger();
       host->End();
     }},
    {"macro editor's module export",
     [](const QString&, const qx::ui::ModalHandler& lister) {
       auto host = qx::com::makePtr<qx::vba::Host>();
       qx::vba::VBProject* project = host->projects()->add(0, QStringLiteral("Tools"));
       const qx::com::ObjectRef module =
           qx::com::toObjectRef(qx::com::call(project->Items(), "Add", {0, QStringLiteral("Module1")}));
       qx::vba::MacroEditor* editor = host->editor();
       editor->refresh();
       editor->openModule(module.ptr<qx::vba::ProjectItem>().get());
       qx::ui::onNextModalDialog(lister);
       editor->findChild<QAction*>(QStringLiteral("actionExport"))->trigger();
       host->End();
     }},
    {"browser tab configuration's file dialog",
     [](const QString&, const qx::ui::ModalHandler& lister) {
       qx::ui::onNextModalDialog(lister);
       qx::main::FBrowserTabConfig form;
       form.cmdOpen_Click();
     }},
};

TEST_F(DialogsKeepDatabase, EveryFileAndFolderDialogLeavesTheOpenEncyclopediasFilesAlone) {
  int n = 0;
  for (const DialogRoad& road : kRoads) {
    SCOPED_TRACE(road.name);
    // A folder of its own for each dialog: the encyclopedia, with a folder beside it.
    const QString made = qx::test::testRoot() + QStringLiteral("/models%1").arg(++n);
    ASSERT_TRUE(QDir().mkpath(made + QStringLiteral("/exports")));
    const QString folder = QFileInfo(made).canonicalFilePath();
    const QString path = folder + QStringLiteral("/Model.qxe");
    ASSERT_TRUE(QFile::copy(sample, path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("ALICE");
    qx::engine::Error err;
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(path, options, &err)) << err.message.toStdString();
    qx::engine::ModelStore& store = EngineState::instance().encyclopedia()->store();
    QList<qint32> rows{define(store, QStringLiteral("Before the dialog"))};
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")) && QFile::exists(path + QStringLiteral("-shm")));

    bool listed = false;
    road.show(folder, [&](QDialog* d) {
      listed = listFolder(d, folder);
      d->reject();
    });
    EXPECT_TRUE(listed) << "the dialog did not list the encyclopedia's folder";
    EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
    qx::ui::clearModalHandlers();

    rows << writeElsewhere(path, QStringLiteral("Elsewhere after the dialog"));
    rows << define(store, QStringLiteral("Here after the other's first session"));
    rows << writeElsewhere(path, QStringLiteral("Elsewhere once more"));
    rows << define(store, QStringLiteral("Here after the other's second session"));
    EngineState::instance().closeEncyclopedia();

    options.auditId = QStringLiteral("CHECKER");
    auto ency = qx::engine::Encyclopedia::open(path, options, &err);
    ASSERT_TRUE(ency) << err.message.toStdString();
    for (qint32 id : std::as_const(rows)) EXPECT_TRUE(id != 0 && ency->store().exists(id)) << "row " << id << " is lost";
    EXPECT_EQ(ency->connection().value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  }
}

}  // namespace
