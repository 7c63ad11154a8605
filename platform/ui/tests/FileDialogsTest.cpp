// A folder listed by the program's file dialogs and folder trees keeps the locks this process
// holds on its files: every entry gets its type, and no file is opened for it (closing any
// descriptor of a file drops all of the process's POSIX locks on that file, SQLite's among them).
#include "platform/ui/FileDialogs.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Whether another process finds the whole file write-locked (by this one).
bool lockedForOthers(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(name.constData(), O_RDONLY);
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    _exit(fd >= 0 && fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_WRLCK ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Listing {
  const char* name;
  // Sets up a listing of the program's kind, starts it on the folder and gives its model.
  std::function<QFileSystemModel*(const QString& folder, std::unique_ptr<QObject>& owner)> start;
};

const Listing kListings[] = {
    {"file dialog",
     [](const QString& folder, std::unique_ptr<QObject>& owner) {
       auto* dialog = new QFileDialog;
       owner.reset(dialog);
       qx::ui::setUpFileDialog(dialog);
       dialog->setDirectory(folder);
       return dialog->findChild<QFileSystemModel*>();
     }},
    {"folder tree",
     [](const QString& folder, std::unique_ptr<QObject>& owner) {
       auto* model = new QFileSystemModel;
       owner.reset(model);
       qx::ui::setUpFileSystemModel(model);
       model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
       model->setRootPath(folder);
       return model;
     }},
};

TEST(FileDialogs, AListedFolderKeepsTheLocksOnItsFiles) {
  // A database and the files beside it, of types no name tells, and a text file.
  const QStringList names{"model.qxe", "model.qxe-wal", "model.qxe-shm", "notes.txt"};
  int n = 0;
  for (const Listing& listing : kListings) {
    SCOPED_TRACE(listing.name);
    const QString made = QDir(qx::test::testRoot()).filePath(QStringLiteral("listed%1").arg(++n));
    ASSERT_TRUE(QDir().mkpath(made));
    const QString folder = QFileInfo(made).canonicalFilePath();
    std::vector<std::unique_ptr<QFile>> held;
    for (const QString& name : names) {
      auto file = std::make_unique<QFile>(QDir(folder).filePath(name));
      ASSERT_TRUE(file->open(QIODevice::ReadWrite));
      ASSERT_TRUE(file->write(QByteArray("SQLite format 3").append(4096, '\0')) > 0 && file->flush());
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      ASSERT_EQ(fcntl(file->handle(), F_SETLK, &lock), 0);
      ASSERT_TRUE(lockedForOthers(file->fileName()));
      held.push_back(std::move(file));
    }

    std::unique_ptr<QObject> owner;
    QFileSystemModel* model = listing.start(folder, owner);
    ASSERT_NE(model, nullptr);
    // The listing's entries, each typed, reach the model before the end of the listing does.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return std::any_of(loaded.cbegin(), loaded.cend(),
                             [&](const QList<QVariant>& args) { return args.value(0).toString() == folder; });
        },
        20000));
    for (const auto& file : held) EXPECT_TRUE(lockedForOthers(file->fileName())) << file->fileName().toStdString();
  }
}

}  // namespace
