// QX_File_Utils temporary files and folders: names, collisions, defaults, and the two
// deletion roads (the object's own lists, the native library's lists).
#include "utils/files/FileGlobals.h"
#include "utils/files/tests/FileUtilsTestSupport.h"
#include "utils/files/QX_File_Utils.h"

#include "platform/com/Dispatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

using TempTest = FileUtilsTest;

QString productTemp() { return dataHome() + QStringLiteral("/Vantorin/Modelhall/Temp/"); }

TEST_F(TempTest, TempFileInTheProductTemporaryFolder) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  const QString name = files->QX_File_GetTempFile(QString(), QStringLiteral("prefix"), 0);
  EXPECT_TRUE(name.startsWith(productTemp() + QStringLiteral("pre"))) << name.toStdString();
  EXPECT_TRUE(name.endsWith(QStringLiteral(".tmp")));
  EXPECT_TRUE(QFileInfo(name).isFile());
  EXPECT_NE(files->QX_File_GetTempFile(QString(), QStringLiteral("prefix"), 0), name);

  // A unique number forms the name only: the same each time, nothing created.
  const QString fixed = files->QX_File_GetTempFile(under(QStringLiteral("T")), QStringLiteral("ab"), 0x1234);
  EXPECT_EQ(fixed, under(QStringLiteral("T/ab1234.tmp")));
  EXPECT_EQ(files->QX_File_GetTempFile(under(QStringLiteral("T")), QStringLiteral("ab"), 0x1234), fixed);
  EXPECT_FALSE(QFileInfo::exists(fixed));
  // A folder that does not exist or a network share gives no name.
  EXPECT_EQ(files->QX_File_GetTempFile(under(QStringLiteral("missing")), QStringLiteral("x"), 0), QString());
  EXPECT_EQ(files->QX_File_GetTempFile(QStringLiteral("\\\\server\\share"), QStringLiteral("x"), 0), QString());
}

TEST_F(TempTest, TempFileExtNames) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  const struct {
    QString path;
    qint32 unique;
    QString expected;
  } cases[] = {
      {backslashed(under(QStringLiteral("T"))), 255, under(QStringLiteral("T/imgFF.png"))},
      {under(QStringLiteral("T/")), -1, under(QStringLiteral("T/imgFFFFFFFF.png"))},
      // No path: the product's temporary folder, never the disk's root.
      {QString(), 0x1A, productTemp() + QStringLiteral("img1A.png")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files->QX_File_GetTempFileExt(c.path, QStringLiteral("img"), c.unique, QStringLiteral("png")), c.expected);
    EXPECT_FALSE(QFileInfo::exists(c.expected));
  }
}

TEST_F(TempTest, TempFileExtCreatesAFreeNameAndGivesUpWhenAllAreTaken) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  const QString folder = under(QStringLiteral("X"));
  QDir().mkpath(folder);
  const QString name = files->QX_File_GetTempFileExt(folder, QStringLiteral("q"), 0, QStringLiteral("xml"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^q[0-9A-F]{1,3}\\.xml$"))
                  .match(QFileInfo(name).fileName())
                  .hasMatch())
      << name.toStdString();
  EXPECT_TRUE(QFileInfo(name).isFile());
  EXPECT_EQ(QFileInfo(name).size(), 0);

  // Every one of the 4096 names exists (one in another letter case): no name, nothing changed.
  for (int n = 0; n < 4096; ++n) {
    const QString file = folder + QStringLiteral("/q") + QString::number(n, 16).toUpper() + QStringLiteral(".xml");
    if (!QFileInfo::exists(file)) makeFile(n == 7 ? folder + QStringLiteral("/Q7.XML") : file, "keep");
  }
  EXPECT_EQ(files->QX_File_GetTempFileExt(folder, QStringLiteral("q"), 0, QStringLiteral("xml")), QString());
  EXPECT_EQ(fileContent(folder + QStringLiteral("/Q7.XML")), QByteArray("keep"));

  // A folder that does not exist is an error of the call.
  EXPECT_EQ(errorOf([&] {
              files->QX_File_GetTempFileExt(under(QStringLiteral("missing")), QStringLiteral("q"), 0,
                                            QStringLiteral("xml"));
            }),
            76);
}

TEST_F(TempTest, TempFolders) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  const QString made = files->QX_File_CreateTempFolder(QStringLiteral("work"));
  EXPECT_EQ(made, productTemp() + QStringLiteral("work"));
  EXPECT_TRUE(QFileInfo(made).isDir());
  // The existing folder is taken as it is without EnsureUnique.
  EXPECT_EQ(files->QX_File_CreateTempFolder(QStringLiteral("work")), made);
  const QString unique = files->QX_File_CreateTempFolder(QStringLiteral("work"), QString(), true);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^work_[0-9A-F]{1,4}$")).match(QFileInfo(unique).fileName()).hasMatch())
      << unique.toStdString();
  EXPECT_TRUE(QFileInfo(unique).isDir());
  // In a folder of the caller's (missing levels made), without a trailing separator.
  EXPECT_EQ(files->QX_File_CreateTempFolder(QStringLiteral("w"), backslashed(under(QStringLiteral("a/b\\")))),
            under(QStringLiteral("a/b/w")));
  EXPECT_TRUE(QFileInfo(under(QStringLiteral("a/b/w"))).isDir());
  EXPECT_EQ(files->QX_File_CreateTempFolder(QStringLiteral("x\\y"), under(QStringLiteral("a"))), under(QStringLiteral("a/x/y")));
  EXPECT_EQ(files->QX_File_CreateTempFolder(QStringLiteral("w"), QStringLiteral("\\\\server\\share")), QString());
}

TEST_F(TempTest, ObjectListsDeleteWhenTheObjectEnds) {
  const QString folder = under(QStringLiteral("T"));
  QDir().mkpath(folder + QStringLiteral("/existing/inner"));
  makeFile(folder + QStringLiteral("/existing/inner/ro.txt"));
  QFile::setPermissions(folder + QStringLiteral("/existing/inner/ro.txt"), QFileDevice::ReadOwner);
  QString file, tempFolder, existing, kept;
  {
    const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
    file = files->QX_File_GetTempFile(folder, QStringLiteral("own"), 0, false, true);
    tempFolder = files->QX_File_CreateTempFolder(QStringLiteral("new"), folder, false, true);
    makeFile(tempFolder + QStringLiteral("/content.txt"));
    // An existing folder, taken as it is, goes with its contents (read-only ones too).
    existing = files->QX_File_CreateTempFolder(QStringLiteral("existing"), folder, false, true);
    // The delay flag (default of the members ending in 2) hands the file to the native library.
    kept = files->QX_File_GetTempFile2(folder, QStringLiteral("nat"), 0, false, true);
    ASSERT_TRUE(QFileInfo(file).isFile());
    ASSERT_TRUE(QFileInfo(tempFolder).isDir());
    EXPECT_TRUE(FakeFileNative::filesToDelete.contains(kept));
    EXPECT_FALSE(FakeFileNative::filesToDelete.contains(file));
    EXPECT_TRUE(FakeFileNative::foldersToDelete.isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(QFileInfo::exists(tempFolder));
  EXPECT_FALSE(QFileInfo::exists(existing));
  EXPECT_TRUE(QFileInfo(kept).isFile());
  EXPECT_EQ(existing, folder + QStringLiteral("/existing"));
}

TEST_F(TempTest, SharedInstanceHandsEverythingToTheNativeLibrary) {
  const QString folder = under(QStringLiteral("S"));
  QDir().mkpath(folder);
  const QString file = g_objFileUtils()->QX_File_GetTempFile(folder, QStringLiteral("s"), 0, false, true);
  const QString ext =
      g_objFileUtils()->QX_File_GetTempFileExt(folder, QStringLiteral("s"), 0, QStringLiteral("txt"), false, true);
  const QString sub = g_objFileUtils()->QX_File_CreateTempFolder(QStringLiteral("sub"), folder, false, true);
  EXPECT_EQ(FakeFileNative::filesToDelete, (QStringList{file, ext}));
  EXPECT_EQ(FakeFileNative::foldersToDelete, QStringList{sub});
  // Without the auto-delete flag nothing is registered anywhere.
  g_objFileUtils()->QX_File_GetTempFile2(folder, QStringLiteral("s"), 0);
  EXPECT_EQ(FakeFileNative::filesToDelete.size(), 2);
}

}  // namespace
